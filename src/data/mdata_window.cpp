/*
 * Shows a measurement table as a read-only grid, one row per record, under the shared data
 * toolbar. LinkTable hands the table to the grid model and rebuilds the caption from the bare
 * title, the StrCaption joiner and the file name. FormShow takes the bare title back from the
 * current caption and, on the first show only, restores the saved column layout. FormClose unlinks
 * the table and saves that layout. The CSV export and the chart refuse a table that is missing or
 * not in Browse state.
 */
#include "data/mdata_window.h"
#include "ui/components_ui.h"
#include "ui/handler_guard.h"
#include "ui/info_window.h"
#include "ui/shell.h"
#include "ui/window_registry.h"
#include "common/messages.h"
#include "common/str_holder.h"
#include "common/text_helpers.h"
#include "common/win1252.h"
#include "data/chart_dialog.h"
#include "ui/data_toolbar_ui.h"
#include "data/dbase_table.h"
#include "data/report_dialog.h"
#include "data/dbf_grid_model_ui.h"
#include "data/files_window.h"
#include "data/memory_model.h"
#include "link/settings.h"
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QMenu>
#include <QSettings>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>

namespace {
// Names the window's settings section and also prefixes the key "DataTable/Columns" under which
// the header state is kept.
const char kSection[] = "DataTable";

struct TGridColumn {
  const char *name;
  int width; // 0: the grid's default
};
// The array order is the grid's column order; the names go to the model and the widths to
// KeepColumnsFitted.
const TGridColumn kColumns[] = {{"TIME", 105}, {"TG", 47},  {"TR", 42},     {"O2", 37},     {"CO", 41},
                                {"NO", 43},    {"P", 39},   {"CO2", 44},    {"SO2", 47},    {"NO2", 49},
                                {"HC", 0},     {"NOX", 47}, {"FUELID", 45}, {"CO2MAX", 57}, {"O2REF", 56},
                                {"A2", 59},    {"B", 57}};

} // namespace

TFormMData::TFormMData() : TChildWindow("FormMData", kSection) {
  setWindowTitle("Data Table");
  title_ = windowTitle();
  // What joins the caption and the file's name, in the window's language.
  StrCaption = new TStrHolder("StrCaption", this);
  StrCaption->Strings() = {"/ Filename: "};
  StrInfo = new TStrHolder("StrInfo", this);
  StrInfo->Strings() = {"Data Table show's you the measured data",
                        "With the store button you can store this table ", "as a  dbf  File."};
  QWidget *body = Body();
  auto *layout = new QVBoxLayout(body);
  layout->setContentsMargins(0, 0, 0, 0);
  const TDataToolBar bar =
      MakeDataToolBar(body,
                      {"BtExit", "BTSave", "Store the table as dbf file", "Export the table as CSV file",
                       "Show the measured values as chart"},
                      [this](char separator) { BtCsvClick(separator); });
  Panel1 = bar.Panel;
  BtExit = bar.Exit;
  BTSave = bar.Save;
  BtCsv = bar.Csv;
  BtChart = bar.Chart;
  BtReport = bar.Report;
  ImageInfo = bar.Info;
  layout->addWidget(Panel1);

  QByteArrayList names;
  for (const auto &c : kColumns) names << c.name;
  Model = new TDbfGridModel(names, this);
  dbGrid = new QTableView(body);
  dbGrid->setObjectName("dbGrid");
  dbGrid->setModel(Model);
  dbGrid->setSelectionBehavior(QAbstractItemView::SelectRows);
  dbGrid->setEditTriggers(QAbstractItemView::NoEditTriggers);
  dbGrid->setShowGrid(true);
  dbGrid->horizontalHeader()->setSectionsMovable(false);
  dbGrid->verticalHeader()->setDefaultSectionSize(18);
  QList<int> widths;
  // widths.size() is the index of the column being sized, because each pass appends one entry; HC,
  // the eleventh entry, takes columnWidth(10).
  for (const auto &c : kColumns) widths << (c.width > 0 ? c.width : dbGrid->columnWidth(int(widths.size())));
  KeepColumnsFitted(dbGrid, dbGrid->horizontalHeader(), widths);
  layout->addWidget(dbGrid, 1);

  connect(BtExit, &QToolButton::clicked, this, [this] { BtExitClick(); });
  connect(BTSave, &QToolButton::clicked, this, [this] { Guarded([this] { BTSaveClick(); }); });
  connect(BtChart, &QToolButton::clicked, this, [this] { Guarded([this] { BtChartClick(); }); });
  connect(BtReport, &QToolButton::clicked, this, [this] { Guarded([this] { WriteReport(this, Table()); }); });
  connect(ImageInfo, &TImage::Clicked, this, [this] { ImageInfoClick(); });
  setMinimumSize(ScaleToScreen(485), ScaleToScreen(120));
  resize(480, 298);
}

// The model drops its link to the table, which the window does not own.
TFormMData::~TFormMData() { Model->SetTable(nullptr); }

TDbfTable *TFormMData::Table() const { return Model->Table(); }

void TFormMData::LinkTable(TDbfTable *table) {
  Model->SetTable(table);
  UpdateCaption();
}

QString TFormMData::Separator() const {
  const QByteArray separator = StrCaption->Strings().value(0);
  // An empty or missing first string falls back to "/ ".
  return FromCp1252(separator.isEmpty() ? QByteArray("/ ") : separator);
}

void TFormMData::UpdateCaption() {
  const TDbfTable *table = Table();
  // The file name is upper-folded as local 8-bit bytes and then read back as CP1252; with no
  // table, only the bare title shows.
  setWindowTitle(table ? title_ + Separator() + FromCp1252(UpperFold(table->FileName().toLocal8Bit()))
                       : title_);
}

void TFormMData::FormShow() {
  // Everything before the first separator is kept, so a caption that already holds a name is cut
  // back ("Data Table/ Filename: TEMP.DBF" gives "Data Table") before UpdateCaption adds the
  // current one.
  title_ = windowTitle().section(Separator(), 0, 0);
  UpdateCaption();
  // Restored once per window object, so later shows keep the layout the user has now.
  if (!columnsRestored_) {
    columnsRestored_ = true;
    const QByteArray columns = OpenSettingsStore()->value(QString(kSection) + "/Columns").toByteArray();
    if (!columns.isEmpty()) dbGrid->horizontalHeader()->restoreState(columns);
  }
}

// The grid's column layout is kept with the window's placement.
void TFormMData::FormClose() {
  // Unlinking here empties the grid as soon as the window closes, before its layout is saved.
  Model->SetTable(nullptr);
  OpenSettingsStore()->setValue(QString(kSection) + "/Columns", dbGrid->horizontalHeader()->saveState());
}

void TFormMData::resizeEvent(QResizeEvent *event) { TChildWindow::resizeEvent(event); }

void TFormMData::ImageInfoClick() { ShowInfoNear(ImageInfo->mapToGlobal(QPoint(0, 0)), StrInfo->Text()); }

void TFormMData::BTSaveClick() {
  // The store action saves the Files window's selected entries; without it there is
  // nothing selected to store.
  if (TFormFiles *files = InstanceSlot<TFormFiles>())
    files->BtSaveClick();
  else
    ShowInfo("Open the Files window and select the entries to store.");
}

bool TFormMData::ExportCsvTo(const QString &path, char decimalSeparator) {
  TDbfTable *table = Table();
  // Both the export and the chart step through the table's records, which needs an open table in
  // Browse state.
  if (!table || table->State() != TDbfState::Browse) {
    ShowError(StrError(Err::NoFileSelected));
    return false;
  }
  const QByteArray error = ExportCsv(*table, path, decimalSeparator);
  if (!error.isEmpty()) ShowError(error);
  return error.isEmpty();
}

void TFormMData::BtCsvClick(char decimalSeparator) {
  Guarded([&] {
    // An empty path means the dialog was cancelled, and nothing is written.
    const QString path = QFileDialog::getSaveFileName(this, CsvDialogTitle(Panel1), {}, "CSV (*.csv)");
    if (!path.isEmpty()) ExportCsvTo(path, decimalSeparator);
  });
}

void TFormMData::BtChartClick() {
  TDbfTable *table = Table();
  if (!table || table->State() != TDbfState::Browse) {
    ShowError(StrError(Err::NoFileSelected));
    return;
  }
  // The chart is created with this window as its parent and is shown without waiting for it.
  TFormChart *chart = TFormChart::ForMeasurements(*table, this);
  chart->show();
}

void ShowDataTable(TDbfTable *table) {
  TFormMData *window = CreateOrShow<TFormMData>();
  // Linking after creation gives the caption its file name even when the window already existed.
  window->LinkTable(table);
  CascadeWindows(window);
}

void ForgetDataTable(const TDbfTable *table) {
  // The link is dropped only when this window shows that very table; a window showing another
  // table keeps it.
  if (TFormMData *window = InstanceSlot<TFormMData>(); window && window->Table() == table)
    window->LinkTable(nullptr);
}

namespace {
// Opened by the Files window only; registered for its texts.
TWindowEntry MDataEntry() {
  TWindowEntry entry;
  entry.ClassName = "TFormMData";
  // Collects the texts of this window and of the chart windows it opens.
  entry.Collect = [] {
    CollectChildWindow<TFormMData>();
    TFormChart::CollectTexts();
  };
  return entry;
}
const TWindowRegistration registration(MDataEntry());
} // namespace
