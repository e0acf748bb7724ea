/*
 * Implements the Files window: a toolbar and one item model, shown either by an icon/list view or
 * by a report view that shares its selection model. Refresh fills the list from the instrument's
 * memory directory. A double click downloads one entry into the shared tables and shows it in the
 * data or flow window. Save downloads each selected entry into its own target file, and loading
 * tries a stored file as each table in turn. Every instrument action runs through RunTransfer, and
 * a QPointer to the window guards each callback. The tables sit behind a shared pointer, so a
 * download still has them when the window is deleted meanwhile.
 */
#include "data/files_window.h"
#include "ui/components_ui.h"
#include "ui/handler_guard.h"
#include "ui/info_window.h"
#include "ui/shell.h"
#include "ui/window_registry.h"
#include "common/messages.h"
#include "common/program_error.h"
#include "common/str_holder.h"
#include "common/text_helpers.h"
#include "common/user_dialogs.h"
#include "common/win1252.h"
#include "data/flow_window.h"
#include "data/mdata_window.h"
#include "data/memory_protocol.h"
#include "link/glb.h"
#include "link/settings.h"
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QListView>
#include <QPainter>
#include <QSettings>
#include <QStackedWidget>
#include <QStandardItemModel>
#include <QToolButton>
#include <QTreeView>
#include <QVBoxLayout>

namespace {
// The two kinds' pictures: a curve for continuous measurements, arrows for flow.
QIcon KindPicture(int icon) {
  // Builds a 16 and a 32 pixel version drawn at scale s = size / 16, so the 32 pixel picture is
  // the 16 pixel drawing doubled. Icon 0 gives the curve; any other value gives the arrows.
  QIcon result;
  for (const int size : {16, 32}) {
    QPixmap pixmap(size, size);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    const qreal s = size / 16.0;
    p.setPen(QPen(QColor(40, 40, 40), s));
    p.setBrush(icon == 0 ? QColor(166, 202, 240) : QColor(200, 230, 200));
    p.drawRoundedRect(QRectF(0.5 * s, 0.5 * s, 15 * s, 15 * s), 2 * s, 2 * s);
    p.setPen(QPen(icon == 0 ? QColor(160, 0, 0) : QColor(0, 90, 160), 1.5 * s));
    if (icon == 0) {
      const QPointF curve[] = {
          {2 * s, 12 * s}, {5 * s, 7 * s}, {8 * s, 9 * s}, {11 * s, 4 * s}, {14 * s, 6 * s}};
      p.drawPolyline(curve, 5);
    } else {
      // Three arrows at y 5, 8 and 11 in 16-pixel units: a shaft from x 2 to 13, and a head stroke
      // from (11, y - 1.5) to the tip at (13, y).
      for (const qreal y : {5.0, 8.0, 11.0}) {
        p.drawLine(QPointF(2 * s, y * s), QPointF(13 * s, y * s));
        p.drawLine(QPointF(11 * s, (y - 1.5) * s), QPointF(13 * s, y * s));
      }
    }
    result.addPixmap(pixmap);
  }
  return result;
}

QToolButton *MakeTool(QWidget *parent, const QString &name, const QString &text, const QByteArray &hint,
                      QStyle::StandardPixmap icon = QStyle::SP_CustomBase) {
  auto *button = new QToolButton(parent);
  button->setObjectName(name);
  if (!text.isEmpty()) button->setText(text);
  if (icon != QStyle::SP_CustomBase) button->setIcon(parent->style()->standardIcon(icon));
  button->setToolTip(FromCp1252(hint));
  button->setAutoRaise(true);
  return button;
}

// Dereferences TGlb::Instance() without a check, so every caller relies on the instance existing.
TGlb &Glb() { return *TGlb::Instance(); }

const char kViewStyleKey[] = "Files/ViewStyle";
} // namespace

TFormFiles::TFormFiles() : TChildWindow("FormFiles", "Files"), tables_(std::make_shared<TDataTables>()) {
  setWindowTitle("Files");
  title_ = windowTitle();
  StrInfo = new TStrHolder("StrInfo", this);
  QWidget *body = Body();
  auto *layout = new QVBoxLayout(body);
  layout->setContentsMargins(0, 0, 0, 0);
  Panel1 = new QWidget(body);
  Panel1->setObjectName("Panel1");
  auto *tools = new QHBoxLayout(Panel1);
  tools->setContentsMargins(4, 4, 20, 4); // the info picture stays 20 pixels from the right edge
  BtExit = MakeTool(Panel1, "BtExit", "EXIT", "Close files window");
  BtRefresh = MakeTool(Panel1, "BtRefresh", "Refresh", "Reload tables from Vantor");
  BtSymgross = MakeTool(Panel1, "BtSymgross", {}, "Large Symbol", QStyle::SP_FileDialogContentsView);
  BtSymKlein = MakeTool(Panel1, "BtSymKlein", {}, "Small symbol ", QStyle::SP_FileDialogListView);
  BtSymDetail = MakeTool(Panel1, "BtSymDetail", {}, "Detailed view", QStyle::SP_FileDialogDetailedView);
  BtAlle = MakeTool(Panel1, "BtAlle", {}, "select all", QStyle::SP_DialogApplyButton);
  BtKeiner = MakeTool(Panel1, "BtKeiner", {}, "unselect all", QStyle::SP_DialogResetButton);
  BtSave = MakeTool(Panel1, "BtSave", {}, "Save File(s)", QStyle::SP_DialogSaveButton);
  BtClear = MakeTool(Panel1, "BtClear", {}, "Clear complete memory in QMR Vantor", QStyle::SP_TrashIcon);
  // Auto-exclusive checkable buttons act as radio buttons; SetViewStyle checks the one that
  // matches the style.
  for (QToolButton *b : {BtSymgross, BtSymKlein, BtSymDetail}) {
    b->setCheckable(true);
    b->setAutoExclusive(true);
  }
  BtSymgross->setChecked(true);
  for (QToolButton *b :
       {BtExit, BtRefresh, BtSymgross, BtSymKlein, BtSymDetail, BtAlle, BtKeiner, BtSave, BtClear})
    tools->addWidget(b);
  tools->addStretch(1);
  ImageInfo = new TImage("ImageInfo", Panel1);
  ImageInfo->setPixmap(InfoSignPixmap(24, 24));
  ImageInfo->setFixedSize(24, 24);
  ImageInfo->setToolTip("Info");
  tools->addWidget(ImageInfo);
  layout->addWidget(Panel1);

  // One model with ColumnCount columns feeds both views; the list view shows its column 0 (type),
  // and the report view shows all five columns.
  Items = new QStandardItemModel(0, ColumnCount, this);
  Items->setHorizontalHeaderLabels({"Type", "No.", "Records", "Date", "File"});
  ListView = new QStackedWidget(body);
  ListView->setObjectName("ListView");
  ListView->setToolTip("Get more Info by double click Icon");
  IconView = new QListView(ListView);
  IconView->setObjectName("IconView");
  IconView->setModel(Items);
  IconView->setSelectionMode(QAbstractItemView::ExtendedSelection);
  IconView->setEditTriggers(QAbstractItemView::NoEditTriggers);
  IconView->setResizeMode(QListView::Adjust);
  ReportView = new QTreeView(ListView);
  ReportView->setObjectName("ReportView");
  ReportView->setModel(Items);
  // Sharing the icon view's selection model makes SelectedRows, SelectRow and BtKeinerClick, which
  // use only IconView's selection, hold for the report view too.
  ReportView->setSelectionModel(IconView->selectionModel());
  ReportView->setRootIsDecorated(false);
  ReportView->setSelectionMode(QAbstractItemView::ExtendedSelection);
  ReportView->setSelectionBehavior(QAbstractItemView::SelectRows);
  ReportView->setEditTriggers(QAbstractItemView::NoEditTriggers);
  // Initial widths in column order: Type, No., Records, Date, File.
  const int widths[] = {150, 30, 100, 120, 100};
  KeepColumnsFitted(ReportView, ReportView->header(), QList<int>(std::begin(widths), std::end(widths)));
  ListView->addWidget(IconView);
  ListView->addWidget(ReportView);
  layout->addWidget(ListView, 1);
  // The view the user chose last time (kept with the window's placement).
  const int stored = OpenSettingsStore()->value(kViewStyleKey, int(LargeIcons)).toInt();
  // A stored value outside LargeIcons..Report falls back to LargeIcons instead of producing an
  // invalid enum.
  SetViewStyle(stored >= LargeIcons && stored <= Report ? TViewStyle(stored) : LargeIcons);

  connect(BtExit, &QToolButton::clicked, this, [this] { BtExitClick(); });
  connect(BtRefresh, &QToolButton::clicked, this, [this] { btrefreshClick(); });
  connect(BtSymgross, &QToolButton::clicked, this, [this] { BtSymgrossClick(); });
  connect(BtSymKlein, &QToolButton::clicked, this, [this] { BtSymKleinClick(); });
  connect(BtSymDetail, &QToolButton::clicked, this, [this] { BtSymDetailsClick(); });
  connect(BtAlle, &QToolButton::clicked, this, [this] { BtAlleClick(); });
  connect(BtKeiner, &QToolButton::clicked, this, [this] { BtKeinerClick(); });
  // Of the toolbar buttons, only Save is run through Guarded.
  connect(BtSave, &QToolButton::clicked, this, [this] { Guarded([this] { BtSaveClick(); }); });
  connect(BtClear, &QToolButton::clicked, this, [this] { BtClearClick(); });
  connect(ImageInfo, &TImage::Clicked, this, [this] { ImageInfoClick(); });
  // Both views call the same handler, which acts on the current selection rather than on the
  // clicked index.
  for (QAbstractItemView *view :
       {static_cast<QAbstractItemView *>(IconView), static_cast<QAbstractItemView *>(ReportView)})
    connect(view, &QAbstractItemView::doubleClicked, this, [this] { ListViewDblClick(); });

  setMinimumSize(ScaleToScreen(590), ScaleToScreen(120));
  resize(592, 356);
}

TFormFiles::~TFormFiles() {
  // Detaches the tables from the data windows before the window goes.
  ForgetTables();
  // Deleted with its parent while a download waits: let the download unwind at once.
  if (InTransfer())
    if (TGlb *glb = TGlb::Instance()) glb->Abort = true;
}

void TFormFiles::ForgetTables() {
  if (!tables_) return;
  // Each table is offered to both kinds of window, because LoadTableFile can show any of the three
  // tables; a window lets go only of a table it is actually showing.
  for (TDbfTable *table : {&tables_->Measurement, &tables_->OlderMeasurement, &tables_->Flow}) {
    ForgetDataTable(table);
    ForgetFlowTable(table);
  }
}

// Keeps the base title without a " (done / total)" suffix left by ShowProgress; for example "Files
// (3 / 10)" becomes "Files".
void TFormFiles::FormShow() { title_ = windowTitle().section(" (", 0, 0); }

// The tables go with the window: the data windows show empty grids from now on.
void TFormFiles::FormClose() {
  ForgetTables();
  // Stores the view style for the constructor to restore next time.
  OpenSettingsStore()->setValue(kViewStyleKey, int(style_));
}

void TFormFiles::resizeEvent(QResizeEvent *event) { TChildWindow::resizeEvent(event); }

void TFormFiles::ImageInfoClick() { ShowInfoNear(ImageInfo->mapToGlobal(QPoint(0, 0)), StrInfo->Text()); }

void TFormFiles::SetViewStyle(TViewStyle style) {
  style_ = style;
  if (style == Report) {
    ListView->setCurrentWidget(ReportView);
    BtSymDetail->setChecked(true);
    return;
  }
  ListView->setCurrentWidget(IconView);
  if (style == LargeIcons) {
    IconView->setViewMode(QListView::IconMode);
    IconView->setIconSize(QSize(32, 32));
    IconView->setFlow(QListView::LeftToRight);
    IconView->setWrapping(true);
    BtSymgross->setChecked(true);
  } else {
    // List style: small icons with their names in columns.
    IconView->setViewMode(QListView::ListMode);
    IconView->setIconSize(QSize(16, 16));
    IconView->setFlow(QListView::TopToBottom);
    IconView->setWrapping(true);
    BtSymKlein->setChecked(true);
  }
}

int TFormFiles::RowCount() const { return Items->rowCount(); }

QList<int> TFormFiles::SelectedRows() const {
  QList<int> rows;
  for (const QModelIndex &index : IconView->selectionModel()->selectedRows(ColType)) rows << index.row();
  // Sorted ascending, so rows pair with the target names in list order when several entries are
  // saved.
  std::sort(rows.begin(), rows.end());
  return rows;
}

void TFormFiles::SelectRow(int row, bool selected) {
  IconView->selectionModel()->select(
      Items->index(row, 0),
      (selected ? QItemSelectionModel::Select : QItemSelectionModel::Deselect) | QItemSelectionModel::Rows);
}

QString TFormFiles::Cell(int row, TColumn column) const {
  const QStandardItem *item = Items->item(row, column);
  return item ? item->text() : QString();
}

void TFormFiles::BtAlleClick() {
  // Both views stay in MultiSelection from now on, where a click toggles an item instead of
  // replacing the selection.
  IconView->setSelectionMode(QAbstractItemView::MultiSelection);
  ReportView->setSelectionMode(QAbstractItemView::MultiSelection);
  IconView->selectAll();
}

void TFormFiles::BtKeinerClick() { IconView->clearSelection(); }

void TFormFiles::EmptyList() { Items->removeRows(0, Items->rowCount()); }

void TFormFiles::AddDirectoryItem(int index, const TDirEntry &entry) {
  // Built once, on the first call, and shared by every row afterwards.
  static const QIcon icons[] = {KindPicture(0), KindPicture(1)};
  QList<QStandardItem *> row;
  row << new QStandardItem(icons[KindIcon(entry.Kind)], FromCp1252(KindCaption(entry.Kind)));
  // The No. column holds the 1-based entry index; downloads subtract 1 to get the entry back.
  row << new QStandardItem(QString::number(index + 1));
  row << new QStandardItem(QString::number(ListedRecords(entry)) + FromCp1252(StrTable(Label::Records)));
  row << new QStandardItem(FromCp1252(StampText(entry.Stamp)));
  // The File column stays empty until SaveSelectedEntries names a target for the row.
  row << new QStandardItem(QString());
  Items->appendRow(row);
}

void TFormFiles::btrefreshClick() {
  // The transfer can outlive the window: self turns null if the window is deleted, and each
  // callback checks it (and Closed()) before touching any widget.
  QPointer<TFormFiles> self(this);
  bool empty = false;
  // Records whether the instrument answered with a count at all; this decides below whether a
  // failure closes the window.
  bool sizeAnswered = false;
  const bool open = RunTransfer(Panel1, [&] {
    const TTransferOutcome outcome = ReadDirectory(
        Glb(),
        [&](int count) {
          sizeAnswered = true;
          if (!self || Closed()) return;
          // The earlier rows are cleared only once the count arrives, so a refresh that gets no
          // answer keeps the earlier listing.
          EmptyList();
          empty = count == 0;
        },
        [&](int index, const TDirEntry &entry) {
          if (self && !Closed()) AddDirectoryItem(index, entry);
        });
    if (!self || Closed() || outcome == TTransferOutcome::Done) return;
    const QByteArray error = Glb().ErrorText;
    if (error.isEmpty()) return; // stopped from outside
    ShowInfo(error);
    // Only a directory that never started closes the window (the rows of an earlier
    // listing do not count); a later entry that fails keeps the rows read so far.
    if (!sizeAnswered && BreakAtNoAnswer()) close();
  });
  // The empty-memory notice appears only when the window is still open after the transfer and the
  // instrument reported 0 entries.
  if (open && empty) ShowInfo(StrMessage(Msg::MemoryEmpty));
}

void TFormFiles::ShowProgress(int done, int total) {
  // For example, "Files (3 / 10)"; FormShow and the end of DownloadEntry restore the plain title.
  setWindowTitle(title_ + QString(" (%1 / %2)").arg(done).arg(total));
}

bool TFormFiles::DownloadEntry(int index, const QString &target) {
  QPointer<TFormFiles> self(this);
  TDownloadResult result;
  TDownloadOptions options;
  options.ProgramFolder = Glb().Settings.ProgramFolder;
  options.Target = target;
  options.ReadFacts = true; // identity, serial number and fuel names for the report
  options.Progress = [&](int done, int total) {
    if (self && !Closed()) ShowProgress(done, total);
  };
  bool ran = false;
  // The lambda uses a copy of the shared pointer, so the tables stay valid even if this window is
  // deleted during the transfer.
  std::shared_ptr<TDataTables> tables = tables_;
  const bool open = RunTransfer(Panel1, [&] {
    result = ::DownloadEntry(Glb(), *tables, index, options);
    ran = true;
  });
  // Stopped from outside (this window closed, quitting) after records came: the file that
  // holds them is named, whatever became of the window.
  if (ran && result.Outcome == TDownloadOutcome::Stopped && result.Expected > 0) {
    // Target chosen in this order: the explicit save target, then the flow table's path for a flow
    // entry, then the measurement table's path.
    const QString file = !target.isEmpty() ? target
                         : result.Kind == MemoryProtocol::kKindFlow ? tables->Flow.Path()
                                                                    : tables->Measurement.Path();
    ShowInfo(StoppedText(result, file));
  }
  // When RunTransfer reports the window gone, no widget of it is touched any more.
  if (!open) return false;
  setWindowTitle(title_);
  if (!result.Message.isEmpty()) result.MessageIsError ? ShowError(result.Message) : ShowInfo(result.Message);
  if (!result.Overflows.isEmpty()) ShowError(result.Overflows.join('\r'));
  if (!result.TargetError.isEmpty()) ShowError(result.TargetError);
  // True only when the download actually ran and the window is still alive and open.
  return ran && self && !Closed();
}

void TFormFiles::ListViewDblClick() {
  // Only the first selected row, the lowest one, is downloaded and shown.
  const QList<int> selected = SelectedRows();
  if (selected.isEmpty()) {
    ShowError(StrError(Err::NoFileSelected));
    return;
  }
  QPointer<TFormFiles> self(this);
  // The ColNo text is 1-based, so subtracting 1 gives the entry index; self is checked again
  // because the window may have been deleted during the download.
  if (!DownloadEntry(Cell(selected.first(), ColNo).toInt() - 1) || !self) return;
  try {
    if (tables_->LastKind == MemoryProtocol::kKindContinuous) {
      // This throw ends up, like any ProgramError from showing a table, as the no-file-selected
      // message below.
      if (!tables_->Measurement.Active()) throw ProgramError("no table");
      ShowDataTable(&tables_->Measurement);
    } else if (tables_->LastKind == MemoryProtocol::kKindFlow) {
      ShowFlowData(&tables_->Flow);
    }
  } catch (const ProgramError &) {
    ShowError(StrError(Err::NoFileSelected));
  }
}

void TFormFiles::SaveSelectedEntries(const QString &name) {
  const QList<int> rows = SelectedRows();
  if (rows.isEmpty()) return;
  // The list has one target name per selected row, indexed in the same order as rows.
  const QStringList targets = SaveTargetNames(name, int(rows.size()));
  const bool anyExists =
      std::any_of(targets.begin(), targets.end(), [](const QString &t) { return QFileInfo::exists(t); });
  // Overwriting is asked once for all targets, and only when at least one of them already exists;
  // a No stops the whole save.
  if (anyExists && !AskYesNo(StrQuest(Quest::FilesExist) + '\r' + StrQuest(Quest::Overwrite))) return;
  QPointer<TFormFiles> self(this);
  for (int k = 0; k < rows.size(); ++k) {
    // The row shows its target's name before its download starts.
    Items->item(rows[k], ColFile)->setText(QFileInfo(targets[k]).fileName());
    DownloadEntry(Cell(rows[k], ColNo).toInt() - 1, targets[k]);
    // The remaining entries are skipped once the window is closed or deleted.
    if (!self || Closed()) return;
  }
}

void TFormFiles::BtSaveClick() {
  QFileDialog dialog(this);
  dialog.setAcceptMode(QFileDialog::AcceptSave);
  dialog.setFileMode(QFileDialog::AnyFile);
  dialog.setNameFilter("DBF Files (*.dbf)");
  // A name typed without ".dbf" gets it, as in the File menu's dialog.
  dialog.setDefaultSuffix("dbf");
  dialog.setDirectory(DialogFolder(Glb().Settings.MeasPath));
  // Overwriting is asked once for all the numbered targets by SaveSelectedEntries.
  dialog.setOption(QFileDialog::DontConfirmOverwrite);
  // A cancelled dialog does nothing.
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return;
  SaveSelectedEntries(dialog.selectedFiles().first());
}

void TFormFiles::LoadTableFile(const QString &name) {
  Guarded([&] {
    // The order matters: the file is tried as a measurement table, then as an older measurement
    // table, then as a flow table, and the first one that opens is shown.
    TDbfTable *attempts[] = {&tables_->Measurement, &tables_->OlderMeasurement, &tables_->Flow};
    for (TDbfTable *table : attempts) {
      // Close writes pending records first and throws if that fails; such an error leaves the loop
      // and goes to Guarded.
      table->Close();
      table->SetFileName(name);
      // Opened without an exclusive lock.
      table->Exclusive = false;
      try {
        table->Open();
      } catch (const ProgramError &) {
        if (table == &tables_->Flow) throw; // the last attempt's error is the one reported
        continue;
      }
      if (table == &tables_->Flow)
        ShowFlowData(table);
      else
        ShowDataTable(table);
      return;
    }
  });
}

void TFormFiles::BtClearClick() {
  if (!AskYesNo(StrQuest(Quest::ClearMemory))) return;
  QPointer<TFormFiles> self(this);
  // The list is emptied only when the window is still open after the transfer.
  if (!RunTransfer(Panel1, [&] { ClearMemory(Glb()); })) return;
  EmptyList();
}

void OpenFilesWindow() {
  QPointer<TFormFiles> window = CreateOrShow<TFormFiles>();
  CascadeWindows(window);
  window->EmptyList();
  // The list is emptied before the refresh, so an unanswered refresh shows no rows from an earlier
  // session.
  window->btrefreshClick();
}

namespace {
// The File menu loads stored tables into the Files window and saves its selected entries;
// the memory directory handles existing files itself and its saves start in MeasPath.
TWindowEntry FilesEntry() {
  TWindowEntry entry;
  entry.ClassName = "TFormFiles";
  entry.Components = {"BtData", "MeasuredData1"};
  entry.Open = [] { OpenFilesWindow(); };
  entry.Collect = [] { CollectChildWindow<TFormFiles>(); };
  entry.FilterIndex = 4;
  entry.LoadExtension = ".DBF";
  entry.SaveExtension = ".dbf";
  entry.Load = [](TChildWindow *window, const QString &path) {
    if (auto *w = qobject_cast<TFormFiles *>(window)) w->LoadTableFile(path);
  };
  entry.Save = [](TChildWindow *window, const QString &path) {
    if (auto *w = qobject_cast<TFormFiles *>(window)) w->SaveSelectedEntries(path);
  };
  // SaveSelectedEntries asks once itself whether to overwrite, so the registry does not ask.
  entry.SaveAsksBeforeOverwrite = false;
  entry.SaveStartsInMeasPath = true;
  return entry;
}
// Registers the window with the registry when the program loads.
const TWindowRegistration registration(FilesEntry());
} // namespace
