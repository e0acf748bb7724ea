/*
 * Builds the fuel record dialog and moves a TFuelRecord in and out of its ten edits. Bind fills
 * the edits with locale-formatted numbers, sets their read-only state and clears the changed flag.
 * Record starts from the record last bound and overwrites every field but N with the parsed edit
 * texts, so Bind must come before Record. Each time the dialog is shown, it applies the language
 * and then grows its fixed size if the translated labels need more room.
 */
#include "tables/fuel_dialog.h"
#include "ui/handler_guard.h"
#include "ui/window_texts.h"
#include "ui/window_geometry_ui.h"
#include "common/text_helpers.h"
#include "common/win1252.h"
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QStyle>
#include <QVBoxLayout>

namespace {
// The designed outer size; showEvent enlarges it when the layout's minimum is larger.
constexpr int kWidth = 290;
constexpr int kHeight = 294;

// Formats a number in the current locale with a fixed number of decimals and no group separator:
// 1234.5 with 2 decimals becomes "1234.50" or "1234,50", never "1,234.50".
QString Fixed(double value, int decimals) {
  QLocale locale;
  locale.setNumberOptions(QLocale::OmitGroupSeparator);
  return locale.toString(value, 'f', decimals);
}

double Real(const QLineEdit *edit) { return ParseFloat(ToCp1252(edit->text())); }
int Whole(const QLineEdit *edit) { return ParseInt(ToCp1252(edit->text())); }
} // namespace

TFormBrennstoffdialog::TFormBrennstoffdialog(QWidget *parent) : QDialog(parent) {
  setObjectName("FormBrennstoffdialog");
  setWindowTitle("Fuel Data");
  setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                 Qt::WindowCloseButtonHint);
  auto *layout = new QVBoxLayout(this);
  int labelNumber = 0;
  // Adds one framed box. Rows go two to a grid line, label then edit, so row i sits at grid row i
  // / 2, column (i % 2) * 2. For example, B (i = 2) in GroupBox2 lands at row 1, column 0. Each
  // new edit is written back through its pointer, and labels are numbered across all boxes as
  // Label1, Label2 and so on.
  const auto box = [&](const QString &name, const QList<QPair<QByteArray, QLineEdit **>> &rows,
                       const QList<QString> &editNames) {
    auto *group = new QGroupBox(this);
    group->setObjectName(name);
    auto *grid = new QGridLayout(group);
    grid->setContentsMargins(6, 4, 6, 4);
    grid->setVerticalSpacing(2);
    for (int i = 0; i < rows.size(); ++i) {
      auto *label = new QLabel(FromCp1252(rows[i].first), group);
      label->setObjectName("Label" + QString::number(++labelNumber));
      auto *edit = new QLineEdit(group);
      edit->setObjectName(editNames[i]);
      *rows[i].second = edit;
      grid->addWidget(label, i / 2, (i % 2) * 2);
      grid->addWidget(edit, i / 2, (i % 2) * 2 + 1);
    }
    layout->addWidget(group);
  };
  // editNames is indexed by row, so it needs at least as many entries as rows.
  box("GroupBox1", {{"ID", &dbEditId}, {"Description", &DBEdit1}}, {"dbEditId", "DBEdit1"});
  box("GroupBox2", {{"Co2Max", &DBEdit2}, {"A2", &DBEdit3}, {"B", &DBEdit4}},
      {"DBEdit2", "DBEdit3", "DBEdit4"});
  box("GroupBox3", {{"RefO2", &DBEdit5}}, {"DBEdit5"});
  box("GroupBox4", {{"Vatr", &DBEdit7}, {"Vaf", &DBEdit8}, {"Hu", &DBEdit6}, {"Special", &DBEdit9}},
      {"DBEdit7", "DBEdit8", "DBEdit6", "DBEdit9"});
  // A ";" would shift every later field when the table is read back; a line break would
  // split the record.
  DBEdit1->setMaxLength(30);
  DBEdit1->setMinimumWidth(DBEdit1->fontMetrics().averageCharWidth() * 18); // most of a description in sight
  DBEdit1->setValidator(new QRegularExpressionValidator(QRegularExpression("[^;\\r\\n]{0,30}"), DBEdit1));

  auto *buttons = new QHBoxLayout;
  BtCancel = new QPushButton(style()->standardIcon(QStyle::SP_DialogCancelButton), "Cancel", this);
  BtCancel->setObjectName("BtCancel");
  BtOk = new QPushButton(style()->standardIcon(QStyle::SP_DialogOkButton), "OK", this);
  BtOk->setObjectName("BtOk");
  BtOk->setDefault(true);
  buttons->addStretch();
  buttons->addWidget(BtCancel);
  buttons->addWidget(BtOk);
  layout->addLayout(buttons);
  connect(BtCancel, &QPushButton::clicked, this, &QDialog::reject);
  connect(BtOk, &QPushButton::clicked, this, &QDialog::accept);
  // textEdited fires only on user input, not on setText, so the filling in Bind never counts as a
  // change.
  for (QLineEdit *edit : Edits()) connect(edit, &QLineEdit::textEdited, this, [this] { changed_ = true; });
  KeepOuterSize(this, kWidth, kHeight);
}

QList<QLineEdit *> TFormBrennstoffdialog::Edits() const {
  // The order follows the boxes, not the numbers in the names: DBEdit6 (HU) comes after DBEdit8.
  return {dbEditId, DBEdit1, DBEdit2, DBEdit3, DBEdit4, DBEdit5, DBEdit7, DBEdit8, DBEdit6, DBEdit9};
}

void TFormBrennstoffdialog::Bind(const TFuelRecord &record, bool readOnly) {
  // The whole record is kept, so fields that have no edit, such as N, carry over into Record.
  record_ = record;
  changed_ = false;
  dbEditId->setText(QString::number(record.ID));
  DBEdit1->setText(FromCp1252(record.Description));
  DBEdit2->setText(Fixed(record.Co2Max, 1));
  DBEdit3->setText(Fixed(record.A2, 2));
  DBEdit4->setText(Fixed(record.B, 3));
  DBEdit5->setText(Fixed(record.RefO2, 1));
  DBEdit7->setText(Fixed(record.Vatr, 2));
  DBEdit8->setText(Fixed(record.Vaf, 2));
  DBEdit6->setText(Fixed(record.HU, 2));
  DBEdit9->setText(QString::number(record.Special));
  for (QLineEdit *edit : Edits()) {
    edit->setReadOnly(readOnly);
    QPalette palette = edit->palette();
    // Read-only edits take the palette's button colour as their background. Editable ones get the
    // application's default base colour back, which undoes an earlier read-only Bind.
    palette.setColor(QPalette::Base,
                     readOnly ? palette.color(QPalette::Button) : QPalette().color(QPalette::Base));
    edit->setPalette(palette);
  }
}

TFuelRecord TFormBrennstoffdialog::Record() const {
  TFuelRecord fuel = record_;
  fuel.ID = Whole(dbEditId);
  // The validator keeps typing and pasting clean; text set otherwise is cleaned here.
  QByteArray description = ToCp1252(DBEdit1->text());
  description.replace(';', "").replace('\r', "").replace('\n', "");
  fuel.Description = CutDescription(description);
  fuel.Co2Max = Real(DBEdit2);
  fuel.A2 = Real(DBEdit3);
  fuel.B = Real(DBEdit4);
  fuel.RefO2 = Real(DBEdit5);
  fuel.Vatr = Real(DBEdit7);
  fuel.Vaf = Real(DBEdit8);
  fuel.HU = Real(DBEdit6);
  // Special is held to the 16-bit signed range: typing 40000 stores 32767, and -40000 stores
  // -32768.
  fuel.Special = Clamp(Whole(DBEdit9), -32768, 32767);
  return fuel;
}

void TFormBrennstoffdialog::showEvent(QShowEvent *event) {
  QDialog::showEvent(event);
  // The language is applied on every show, inside Guarded, before the size check, so the check
  // sees the widths of the translated labels.
  Guarded([this] { ApplyLanguage(this); });
  KeepOuterSize(this, kWidth, kHeight);
  // The designed size, or what the labels of the language and the description need.
  const QSize least = layout()->totalMinimumSize();
  // expandedTo takes the larger value in each dimension: a size of 290 by 294 with a layout
  // minimum of 320 by 280 becomes 320 by 294.
  if (width() < least.width() || height() < least.height()) setFixedSize(size().expandedTo(least));
  CentreOnScreen(this);
}
