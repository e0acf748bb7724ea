#pragma once
// The tool bar the two data windows (measurement table, flow data) share: exit, store, CSV
// export with its decimal-separator menu, chart, the PDF report, and the info picture 20 pixels from the
// right edge. Each window names the buttons as its language-file section expects.
#include <QByteArray>
#include <QString>
#include <functional>

class QToolButton;
class QWidget;
class TImage;

struct TDataToolBarNames {
  QString Exit, Save;
  QByteArray SaveHint, CsvHint, ChartHint;
};

struct TDataToolBar {
  QWidget *Panel = nullptr;
  QToolButton *Exit = nullptr;
  QToolButton *Save = nullptr;
  QToolButton *Csv = nullptr;
  QToolButton *Chart = nullptr;
  QToolButton *Report = nullptr;
  TImage *Info = nullptr;
};

// A tool button with its component name, caption and hint.
QToolButton *MakeToolButton(QWidget *parent, const QString &name, const QString &text,
                            const QByteArray &hint);
// Builds the bar in a new panel "Panel1" of parent; csv(separator) runs for the two entries
// of the CSV menu.
TDataToolBar MakeDataToolBar(QWidget *parent, const TDataToolBarNames &names,
                             const std::function<void(char separator)> &csv);
// The title of the CSV export's file dialog: the CSV button's hint in the window's language.
QString CsvDialogTitle(const QWidget *panel);
