/*
 * Builds the toolbar panel shared by data windows and returns the created widgets in a
 * TDataToolBar. The caller connects most of the buttons, but the two CSV menu entries are wired
 * here to the given csv callback with their decimal separator. CsvDialogTitle finds the CSV button
 * again by name and returns its tool tip.
 */
#include "ui/data_toolbar_ui.h"
#include "ui/components_ui.h"
#include "ui/info_window.h"
#include "common/win1252.h"
#include <QAction>
#include <QHBoxLayout>
#include <QMenu>
#include <QStyle>
#include <QToolButton>
#include <tuple>

QToolButton *MakeToolButton(QWidget *parent, const QString &name, const QString &text,
                            const QByteArray &hint) {
  auto *button = new QToolButton(parent);
  button->setObjectName(name);
  button->setText(text);
  // An empty hint leaves the button without a tool tip.
  if (!hint.isEmpty()) button->setToolTip(FromCp1252(hint));
  return button;
}

TDataToolBar MakeDataToolBar(QWidget *parent, const TDataToolBarNames &names,
                             const std::function<void(char separator)> &csv) {
  TDataToolBar bar;
  bar.Panel = new QWidget(parent);
  bar.Panel->setObjectName("Panel1");
  auto *tools = new QHBoxLayout(bar.Panel);
  // The right margin of 20 keeps the info picture 20 pixels from the panel's edge.
  tools->setContentsMargins(4, 4, 20, 4); // the info picture stays 20 pixels from the right edge
  bar.Exit = MakeToolButton(bar.Panel, names.Exit, "EXIT", "Close window");
  bar.Save = MakeToolButton(bar.Panel, names.Save, {}, names.SaveHint);
  bar.Save->setIcon(bar.Panel->style()->standardIcon(QStyle::SP_DialogSaveButton));
  // The name "BtCsv" is fixed, and CsvDialogTitle finds the button by that name.
  bar.Csv = MakeToolButton(bar.Panel, "BtCsv", "CSV", names.CsvHint);
  bar.Csv->setPopupMode(QToolButton::InstantPopup);
  auto *csvMenu = new QMenu(bar.Csv);
  // Children of the panel, named: the language files reach them there.
  for (const auto &[name, caption, separator] : {std::tuple {"MnDecimalComma", "Decimal comma", ','},
                                                 std::tuple {"MnDecimalPoint", "Decimal point", '.'}}) {
    auto *item = new QAction(caption, bar.Panel);
    item->setObjectName(name);
    // The init-capture copies the separator char into the lambda. The loop's binding refers into a
    // temporary list that is gone by the time the action fires.
    QObject::connect(item, &QAction::triggered, bar.Panel, [csv, separator = separator] { csv(separator); });
    csvMenu->addAction(item);
  }
  bar.Csv->setMenu(csvMenu);
  bar.Chart = MakeToolButton(bar.Panel, "BtChart", "Chart", names.ChartHint);
  bar.Report = MakeToolButton(bar.Panel, "BtReport", QString::fromUtf8("Report…"),
                              "Write the measurement report as PDF file");
  for (QToolButton *b : {bar.Exit, bar.Save, bar.Csv, bar.Chart, bar.Report}) tools->addWidget(b);
  tools->addStretch(1);
  bar.Info = new TImage("ImageInfo", bar.Panel);
  // The pixmap and the fixed size are both 24 x 24, so the sign is never scaled.
  bar.Info->setPixmap(InfoSignPixmap(24, 24));
  bar.Info->setFixedSize(24, 24);
  bar.Info->setToolTip("Info");
  tools->addWidget(bar.Info);
  return bar;
}

QString CsvDialogTitle(const QWidget *panel) {
  // With no panel or no button of that name, the title is empty. Otherwise it is the CSV button's
  // current tool tip, which starts as names.CsvHint.
  const auto *csv = panel ? panel->findChild<QToolButton *>("BtCsv") : nullptr;
  return csv ? csv->toolTip() : QString();
}
