/*
 * Implements the flow measurement window. It shows the first record of a flow table in read-only
 * edits, lists that record's values in a two-column grid, and offers save, CSV export, chart and
 * report. ShowFlowData accepts only a table in Browse: it links the table, fills the view and
 * cascades the window. ForgetFlowTable unlinks the table when its owner gives it up. The caption
 * joins the title and the upper-cased file name with a separator kept in StrCaption, so the texts
 * of the window's language can change it.
 */
#include "data/flow_window.h"
#include "ui/components_ui.h"
#include "ui/handler_guard.h"
#include "ui/info_window.h"
#include "ui/shell.h"
#include "ui/window_registry.h"
#include "common/messages.h"
#include "common/program_error.h"
#include "common/str_holder.h"
#include "common/text_helpers.h"
#include "common/win1252.h"
#include "data/chart_dialog.h"
#include "data/data_schemas.h"
#include "ui/data_toolbar_ui.h"
#include "data/dbase_table.h"
#include "data/report_dialog.h"
#include "data/files_window.h"
#include "data/memory_model.h"
#include <QFileDialog>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QMenu>
#include <QTableWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// Read-only and unfocusable: the edits only display values of the linked table.
QLineEdit *MakeEdit(QWidget *parent, const QString &name) {
  auto *edit = new QLineEdit(parent);
  edit->setObjectName(name);
  edit->setReadOnly(true);
  edit->setFocusPolicy(Qt::NoFocus);
  return edit;
}

QLabel *MakeLabel(QWidget *parent, const QString &name, const QString &text) {
  auto *label = new QLabel(text, parent);
  label->setObjectName(name);
  return label;
}

// A fixed number of decimals with the user's decimal separator; measured values are never
// grouped (a German 1234 would read "1.234").
QString Fixed(double value, int decimals) {
  QLocale locale;
  locale.setNumberOptions(locale.numberOptions() | QLocale::OmitGroupSeparator);
  return locale.toString(value, 'f', decimals);
}
} // namespace

TFormFlowData::TFormFlowData() : TChildWindow("FormFlowData", "FlowData") {
  setWindowTitle("Flow measurement data");
  title_ = windowTitle();
  // What joins the caption and the file's name, in the window's language.
  StrCaption = new TStrHolder("StrCaption", this);
  // The first string is the separator between title and file name; Separator() reads it.
  StrCaption->Strings() = {"/ Filename: "};
  StrInfo = new TStrHolder("StrInfo", this);
  StrInfo->Strings() = {"With this flow data window you see the ", "measurements in m/sec with ",
                        "timestamp, measurement count", "Gas temperature and avarage.",
                        "Store the file with the Store button."};
  QWidget *body = Body();
  auto *layout = new QVBoxLayout(body);
  layout->setContentsMargins(0, 0, 0, 0);
  const TDataToolBar bar =
      MakeDataToolBar(body,
                      {"RxSpeedButton1", "BtSave", "Store in .dbf file", "Export the flow values as CSV file",
                       "Show the flow values as chart"},
                      [this](char separator) { BtCsvClick(separator); });
  Panel1 = bar.Panel;
  RxSpeedButton1 = bar.Exit;
  BtSave = bar.Save;
  BtCsv = bar.Csv;
  BtChart = bar.Chart;
  BtReport = bar.Report;
  ImageInfo = bar.Info;
  layout->addWidget(Panel1);

  auto *content = new QHBoxLayout;
  auto *values = new QWidget(body);
  values->setObjectName("Panel2");
  auto *grid = new QGridLayout(values);
  EditZeit = MakeEdit(values, "EditZeit");
  EditCount = MakeEdit(values, "EditCount");
  EditTgas = MakeEdit(values, "EditTgas");
  EditAvarage = MakeEdit(values, "EditAvarage");
  grid->addWidget(MakeLabel(values, "Label2", "Time"), 0, 0);
  grid->addWidget(EditZeit, 1, 0);
  grid->addWidget(MakeLabel(values, "Label3", "Count"), 2, 0);
  grid->addWidget(EditCount, 3, 0);
  grid->addWidget(MakeLabel(values, "Label4", "TGas"), 4, 0);
  grid->addWidget(EditTgas, 5, 0);
  grid->addWidget(MakeLabel(values, "Label5", "Averrage"), 6, 0);
  grid->addWidget(EditAvarage, 7, 0);
  grid->setRowStretch(8, 1);
  content->addWidget(values);

  auto *list = new QVBoxLayout;
  Label6 = MakeLabel(body, "Label6", "List of Measurements");
  Gridflow = new QTableWidget(0, 2, body);
  Gridflow->setObjectName("Gridflow");
  Gridflow->setHorizontalHeaderLabels({QString(), QString()});
  Gridflow->verticalHeader()->hide();
  Gridflow->verticalHeader()->setDefaultSectionSize(18);
  KeepColumnsFitted(Gridflow, Gridflow->horizontalHeader(), {64, 76});
  Gridflow->setEditTriggers(QAbstractItemView::NoEditTriggers);
  list->addWidget(Label6);
  list->addWidget(Gridflow, 1);
  content->addLayout(list, 1);
  layout->addLayout(content, 1);

  connect(RxSpeedButton1, &QToolButton::clicked, this, [this] { RxSpeedButton1Click(); });
  connect(BtSave, &QToolButton::clicked, this, [this] { Guarded([this] { BtSaveClick(); }); });
  connect(BtChart, &QToolButton::clicked, this, [this] { Guarded([this] { BtChartClick(); }); });
  connect(BtReport, &QToolButton::clicked, this, [this] { Guarded([this] { WriteReport(this, table_); }); });
  connect(ImageInfo, &TImage::Clicked, this, [this] { ImageInfoClick(); });
  setMinimumSize(ScaleToScreen(400), ScaleToScreen(350));
  resize(400, 400);
}

void TFormFlowData::FillFlowView(TDbfTable &table) {
  // A table that is closed or appending is refused before any widget changes.
  if (table.State() != TDbfState::Browse) throw ProgramError("The flow table is not open");
  // The view always shows the first live record of the table.
  table.First();
  EditZeit->setText(FromCp1252(table.FieldByName("Time").AsText()));
  // The whole date and time in sight.
  EditZeit->setMinimumWidth(EditZeit->fontMetrics().horizontalAdvance(EditZeit->text()) + 16);
  const int64_t count = table.FieldByName("Count").AsInteger();
  EditCount->setText(QString::number(count));
  // Gas temperature is shown with no decimals, the average with one.
  EditTgas->setText(Fixed(table.FieldByName("TG").AsFloat(), 0) + QString::fromUtf8(" °C"));
  EditAvarage->setText(Fixed(table.FieldByName("Average").AsFloat(), 1) + " m/s");
  // Rows = Count, clamped to 0..kFlowValueColumns: a negative count gives no rows, and a larger
  // one shows only kFlowValueColumns values.
  const int rows = int(std::clamp<int64_t>(count, 0, kFlowValueColumns));
  Gridflow->clearContents();
  Gridflow->setRowCount(rows);
  for (int r = 1; r <= rows; ++r) {
    // The value columns are named by FlowValueColumn for r counted from 1, so grid row r - 1 holds
    // value r.
    const double value = table.FieldByName(FlowValueColumn(r)).AsFloat();
    auto *number = new QTableWidgetItem(QString::number(r));
    // The number column gets the button colour so that it reads as a row header.
    number->setBackground(palette().button());
    Gridflow->setItem(r - 1, 0, number);
    Gridflow->setItem(r - 1, 1, new QTableWidgetItem(FromCp1252(FloatToStrFixed(value, 0, 0)) + " m/s"));
  }
}

void TFormFlowData::LinkTable(TDbfTable *table) {
  table_ = table;
  // A null table keeps the earlier file name in the caption; only the table link is dropped.
  if (table) fileName_ = QString::fromLocal8Bit(UpperFold(table->FileName().toLocal8Bit()));
  UpdateCaption();
}

QString TFormFlowData::Separator() const {
  // Falls back to "/ " when the first string is missing or empty.
  const QByteArray separator = StrCaption->Strings().value(0);
  return FromCp1252(separator.isEmpty() ? QByteArray("/ ") : separator);
}

void TFormFlowData::UpdateCaption() {
  setWindowTitle(fileName_.isEmpty() ? title_ : title_ + Separator() + fileName_);
}

void TFormFlowData::FormShow() {
  // Cuts everything from the separator on, for example "Flow measurement data/ Filename: X.DBF"
  // becomes "Flow measurement data", and then adds the current file name back.
  title_ = windowTitle().section(Separator(), 0, 0);
  UpdateCaption();
}

void TFormFlowData::ImageInfoClick() { ShowInfoNear(ImageInfo->mapToGlobal(QPoint(0, 0)), StrInfo->Text()); }

void TFormFlowData::BtSaveClick() {
  // Storing happens in the Files window, which holds the selection of entries; without that window
  // the user only gets a hint.
  if (TFormFiles *files = InstanceSlot<TFormFiles>())
    files->BtSaveClick();
  else
    ShowInfo("Open the Files window and select the entries to store.");
}

bool TFormFlowData::ExportCsvTo(const QString &path, char decimalSeparator) {
  // No linked table, or a table not in Browse, is reported as no file selected.
  if (!table_ || table_->State() != TDbfState::Browse) {
    ShowError(StrError(Err::NoFileSelected));
    return false;
  }
  const QByteArray error = ExportCsv(*table_, path, decimalSeparator);
  if (!error.isEmpty()) ShowError(error);
  // True only when ExportCsv returned no message.
  return error.isEmpty();
}

void TFormFlowData::BtCsvClick(char decimalSeparator) {
  Guarded([&] {
    const QString path = QFileDialog::getSaveFileName(this, CsvDialogTitle(Panel1), {}, "CSV (*.csv)");
    if (!path.isEmpty()) ExportCsvTo(path, decimalSeparator);
  });
}

void TFormFlowData::BtChartClick() {
  // The same Browse check as the CSV export guards the chart.
  if (!table_ || table_->State() != TDbfState::Browse) {
    ShowError(StrError(Err::NoFileSelected));
    return;
  }
  TFormChart::ForFlow(*table_, this)->show();
}

void ShowFlowData(TDbfTable *table) {
  // Checked before the window is created, so a table in the wrong state opens no window.
  if (!table || table->State() != TDbfState::Browse) throw ProgramError("The flow table is not open");
  TFormFlowData *window = CreateOrShow<TFormFlowData>();
  // Links before filling, so the caption already names the file that is shown.
  window->LinkTable(table);
  window->FillFlowView(*table);
  CascadeWindows(window);
}

void ForgetFlowTable(const TDbfTable *table) {
  // Unlinks only when the window shows exactly this table; any other table stays linked.
  if (TFormFlowData *window = InstanceSlot<TFormFlowData>(); window && window->Table() == table)
    window->LinkTable(nullptr);
}

namespace {
// Opened by the Files window only; registered for its texts.
TWindowEntry FlowDataEntry() {
  TWindowEntry entry;
  entry.ClassName = "TFormFlowData";
  // No Open entry is set; the window is reached only through ShowFlowData.
  entry.Collect = [] { CollectChildWindow<TFormFlowData>(); };
  return entry;
}
const TWindowRegistration registration(FlowDataEntry());
} // namespace
