/*
 * The fuel table window: the left grid shows tableFuel_ with all eleven fields, the right grid
 * shows tableStandard_ (the predefined fuels) with ID and description only. Every edit changes
 * tableFuel_ through the plain functions of the fuel model and then calls Redraw, which resets the
 * grid model and sets the current row. A drop from the predefined grid appends that grid's current
 * row, and a drop on the trash deletes the fuel grid's current row. Reading and sending run as
 * exchanges on Panel1, and files load through ReadFuelFile. After each modal dialog (country
 * selection, record editor) a QPointer and Closed() are checked, because the window may be gone
 * when it returns.
 */
#include "tables/fuel_window.h"
#include "ui/handler_guard.h"
#include "ui/window_texts.h"
#include "ui/window_registry.h"
#include "common/messages.h"
#include "common/str_holder.h"
#include "common/text_helpers.h"
#include "common/user_dialogs.h"
#include "common/win1252.h"
#include "link/glb.h"
#include "tables/fuel_dialog.h"
#include "tables/fuel_grid_widget.h"
#include "tables/fuel_select_window.h"
#include <QAction>
#include <QApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QSplitter>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>

namespace {
constexpr int kWidth = 645;
constexpr int kHeight = 355;
constexpr int kStandardWidth = 185;

// Captions are Windows-1252 bytes, converted for display.
QLabel *MakeLabel(QWidget *parent, const QString &name, const QByteArray &caption) {
  auto *label = new QLabel(FromCp1252(caption), parent);
  label->setObjectName(name);
  return label;
}

QToolButton *MakeArrowButton(QWidget *parent, const QString &name, QStyle::StandardPixmap icon,
                             const QByteArray &hint) {
  auto *button = new QToolButton(parent);
  button->setObjectName(name);
  button->setIcon(parent->style()->standardIcon(icon));
  button->setIconSize(QSize(20, 20));
  button->setFixedSize(32, 32);
  button->setToolTip(FromCp1252(hint));
  return button;
}

// The message: the error text of `item`, followed by the path in Windows-1252.
QByteArray InFile(int item, const QString &path) { return StrError(item) + ToCp1252(path); }
} // namespace

TFormBrennstoffe::TFormBrennstoffe() : TTableWindow("FormBrennstoffe", "FuelTable", "Fuel table") {
  QWidget *body = Body();
  auto *layout = new QVBoxLayout(body);
  layout->setContentsMargins(4, 4, 4, 4);

  Panel1 = new QWidget(body);
  Panel1->setObjectName("Panel1");
  auto *buttons = new QHBoxLayout(Panel1);
  buttons->setContentsMargins(0, 0, 0, 0);
  BtExit = MakeButton(Panel1, "BtExit", "EXIT", "Close fuel table window");
  BtRefresh = MakeButton(Panel1, "BtRefresh", "Refresh", "Reload table from Vantor");
  BtLoadDefaults = MakeButton(Panel1, "BtLoadDefaults", "Default\nTable", "Set default table");
  BtSend = MakeButton(Panel1, "BtSend", "Vantor", "Send table to Vantor");
  for (QPushButton *b : {BtExit, BtRefresh, BtLoadDefaults, BtSend}) {
    b->setMinimumHeight(38);
    buttons->addWidget(b);
  }
  buttons->addStretch();
  buttons->addSpacing(44); // room for the info picture
  layout->addWidget(Panel1);

  Splitter1 = new QSplitter(Qt::Horizontal, body);
  Splitter1->setObjectName("Splitter1");
  Splitter1->setChildrenCollapsible(false);

  auto *left = new QWidget(Splitter1);
  auto *leftLayout = new QGridLayout(left);
  leftLayout->setContentsMargins(0, 0, 0, 0);
  Label1 = MakeLabel(left, "Label1", "Fuel table in Vantor");
  dbGridFuel = new TFuelGrid("dbGridFuel", left);
  // The model keeps a reference to tableFuel_, so the table must be changed in place and the model
  // reset afterwards; Redraw does the reset.
  fuelModel_ = new TFuelGridModel(tableFuel_, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}, dbGridFuel);
  dbGridFuel->setModel(fuelModel_);
  // Called after setModel, as SetColumnWidths requires; one width per field 1..11.
  dbGridFuel->SetColumnWidths({30, 31, 115, 54, 46, 38, 44, 40, 37, 36, 48});
  leftLayout->addWidget(Label1, 0, 0);
  leftLayout->addWidget(dbGridFuel, 1, 0);

  // The narrow column between the grids: up, down and the trash can.
  auto *middle = new QVBoxLayout;
  Btoben = MakeArrowButton(left, "Btoben", QStyle::SP_ArrowUp, "Move entry one step up");
  Btunten = MakeArrowButton(left, "Btunten", QStyle::SP_ArrowDown, "Move entry one step down");
  // The trash takes rows dragged from dbGridFuel only.
  Image1 = new TTrashImage("Image1", dbGridFuel, left);
  Image1->setToolTip("Drag an entry from table to this trash");
  middle->addStretch();
  middle->addWidget(Btoben);
  middle->addWidget(Btunten);
  middle->addSpacing(12);
  middle->addWidget(Image1);
  middle->addStretch();
  leftLayout->addLayout(middle, 1, 1);

  auto *right = new QWidget(Splitter1);
  auto *rightLayout = new QVBoxLayout(right);
  rightLayout->setContentsMargins(0, 0, 0, 0);
  Label2 = MakeLabel(right, "Label2", "Predefined  fuels");
  dbGridStandard = new TFuelGrid("dbGridStandard", right);
  // Fields 2 and 3 only: ID and description.
  standardModel_ = new TFuelGridModel(tableStandard_, {2, 3}, dbGridStandard);
  dbGridStandard->setModel(standardModel_);
  dbGridStandard->SetColumnWidths({32, 155});
  rightLayout->addWidget(Label2);
  rightLayout->addWidget(dbGridStandard);
  Splitter1->addWidget(left);
  Splitter1->addWidget(right);
  Splitter1->setStretchFactor(0, 1);
  // The left pane alone stretches; the predefined grid starts at kStandardWidth.
  Splitter1->setSizes({kWidth - kStandardWidth, kStandardWidth});
  layout->addWidget(Splitter1, 1);

  // Drops: predefined fuels onto the table, table rows onto the trash.
  dbGridFuel->SetDropSource(dbGridStandard);

  Popup1 = new QMenu(this);
  Popup1->setObjectName("Popup1");
  const auto item = [this](const QString &name, const QString &caption) {
    auto *action = new QAction(caption, this); // a child of the window: the language files find it
    action->setObjectName(name);
    Popup1->addAction(action);
    return action;
  };
  Edit1 = item("Edit1", "Edit");
  New1 = item("New1", "New");
  Delete1 = item("Delete1", "Delete");

  // Turns a member function into a slot that runs it inside Guarded.
  const auto handler = [this](void (TFormBrennstoffe::*method)()) {
    return [this, method] { Guarded([this, method] { (this->*method)(); }); };
  };
  connect(BtExit, &QPushButton::clicked, this, handler(&TFormBrennstoffe::BtCloseClick));
  // Refresh and send are connected directly, without the handler wrapper.
  connect(BtRefresh, &QPushButton::clicked, this, [this] { BtRefreshClick(); });
  connect(BtLoadDefaults, &QPushButton::clicked, this, handler(&TFormBrennstoffe::BtLoadDefaultClick));
  connect(BtSend, &QPushButton::clicked, this, [this] { Bt_ToInstClick(); });
  connect(Btoben, &QToolButton::clicked, this, handler(&TFormBrennstoffe::BtobenClick));
  connect(Btunten, &QToolButton::clicked, this, handler(&TFormBrennstoffe::BtuntenClick));
  connect(dbGridFuel, &TFuelGrid::RowDropped, this, handler(&TFormBrennstoffe::dbGridFuelDragDrop));
  connect(Image1, &TTrashImage::RowDropped, this, handler(&TFormBrennstoffe::Image1DragDrop));
  connect(Edit1, &QAction::triggered, this, handler(&TFormBrennstoffe::Edit1Click));
  connect(New1, &QAction::triggered, this, handler(&TFormBrennstoffe::New1Click));
  connect(Delete1, &QAction::triggered, this, handler(&TFormBrennstoffe::Delete1Click));
  connect(dbGridFuel, &TFuelGrid::ContextMenuWanted, this,
          [this](const QPoint &global) { ShowPopup(global); });
  connect(dbGridFuel, &TFuelGrid::RowDoubleClicked, this,
          [this] { Guarded([this] { EditFuelRecord(false); }); });
  connect(dbGridStandard, &TFuelGrid::RowDoubleClicked, this,
          [this] { Guarded([this] { EditFuelRecord(true); }); });

  StrInfo->Strings() = {"With the fuel table window",
                        "you can modify your fuel table in the Vantor.",
                        "",
                        "Use a default table or combine your own table by ",
                        "using predefined fuels or add new one.",
                        "",
                        "Use drag and drop or context menu."};
  CreateImageInfo("INFO");

  setMinimumSize(ScaleToScreen(kWidth), ScaleToScreen(kHeight));
  resize(kWidth, kHeight);
  // Loaded once at construction; later language changes do not reload it.
  Guarded([this] { LoadStandardFuels(); });
}

void TFormBrennstoffe::LoadStandardFuels() {
  TFuelTable standard;
  const QString path = ProgramFile(PredefinedFuelFile(ToCp1252(UserLanguageName())));
  const bool ok = ReadFuelFile(path, standard);
  // On any error the predefined grid is emptied, even though ParseFuelText may have kept the rows
  // read before the error.
  tableStandard_ = ok ? standard : TFuelTable();
  standardModel_->Reset();
  dbGridStandard->SetCurrentRow(0);
  if (!ok) ShowError(StrError(Err::StandardTable));
}

void TFormBrennstoffe::Redraw(int currentRow) {
  fuelModel_->Reset();
  // Clamped to the last row: with 4 rows, deleting row 3 leaves 3 rows, and Redraw(3) selects
  // min(3, 2) = 2. An empty table gives -1.
  dbGridFuel->SetCurrentRow(std::min(currentRow, int(tableFuel_.size()) - 1));
}

void TFormBrennstoffe::SetTableFuel(const TFuelTable &table, int currentRow) {
  tableFuel_ = table;
  Redraw(currentRow);
}

int TFormBrennstoffe::PopupLimit() const { return dbGridFuel->PopupLimit(); }

// --- Transfers ------------------------------------------------------------------------------

void TFormBrennstoffe::BtRefreshClick() {
  // The grid is emptied before the exchange starts, so it shows nothing while the read runs.
  SetTableFuel({});
  // The read fills its own table, shown once the exchange is over (the window may be
  // closed meanwhile). An unanswered record is reported inside the exchange; the window
  // stays open then whatever "Break at no answer" says.
  TFuelTable rows;
  TNoAnswerRule recordRule;
  recordRule.StayOpen = true;
  TTransferPlan plan = ReadFuelPlan(Glb(), rows, [this, recordRule] {
    NoAnswerPath(Glb().ErrorText, recordRule, TTransferOutcome::NoAnswer);
  });
  // The result is not looked at: the rows read so far are shown whatever the outcome was.
  RunPlan(Panel1, std::move(plan), {}, [this, &rows](const TTransferResult &) { SetTableFuel(rows); });
}

void TFormBrennstoffe::Bt_ToInstClick() {
  // A copy: the table may be edited while the exchange waits. The write shows no message.
  const TFuelTable rows = tableFuel_;
  RunTransfer(Panel1, [this, &rows] { SendFuelTable(Glb(), rows); });
}

// --- Files ------------------------------------------------------------------------------------

bool TFormBrennstoffe::LoadFuelFile(const QString &path) {
  // Starts from the current rows, because ReadFuelFile leaves the table untouched when the file
  // cannot be opened; otherwise parsing empties it first.
  TFuelTable rows = tableFuel_;
  const bool ok = ReadFuelFile(path, rows);
  SetTableFuel(rows); // the rows read before an error stay
  if (!ok) ShowError(InFile(Err::ReadErrorInFile, path));
  return ok;
}

void TFormBrennstoffe::WriteTableFile(const QString &path) {
  if (!WriteFuelFile(path, tableFuel_)) ShowError(InFile(Err::WriteErrorInFile, path));
}

void TFormBrennstoffe::BtLoadDefaultClick() {
  // Watches for the window being deleted during the modal exec.
  QPointer<TFormBrennstoffe> self(this);
  SelectCountryWindow().exec();
  if (!self || Closed()) return;
  // Covers an empty name, although the dialog normally sets the fallback when it closes.
  const QString name = DefaultFuelName().isEmpty() ? QString(kDefaultFuelName) : DefaultFuelName();
  // When the country file fails, the default file is tried; each failed load shows its own error,
  // so two messages can appear.
  if (!LoadFuelFile(ProgramFile("Default\\" + name + ".ftb")))
    LoadFuelFile(ProgramFile(QString("Default\\") + kDefaultFuelName + ".ftb"));
}

// --- Editing ----------------------------------------------------------------------------------

void TFormBrennstoffe::dbGridFuelDragDrop() {
  // A drag always carries the source grid's current row, so that row is the one dropped.
  const int source = dbGridStandard->CurrentRow();
  if (source < 0 || source >= tableStandard_.size()) return;
  // The copy gets the last row's N + 1 and becomes the current row.
  Redraw(DropStandardFuel(tableFuel_, tableStandard_[source]));
}

// The dragged row is the fuel grid's current row, so deleting the current row removes it.
void TFormBrennstoffe::Image1DragDrop() { Delete1Click(); }

void TFormBrennstoffe::Delete1Click() {
  const int row = dbGridFuel->CurrentRow();
  if (row < 0 || row >= tableFuel_.size()) return; // an empty table has nothing to delete
  DeleteFuel(tableFuel_, row);
  // The selection keeps its place, now on the row that moved up; it is clamped when the deleted
  // row was the last one.
  Redraw(row);
}

// Row index 2 with N 3 gets N 2, row 1 gets N 3, and the sort puts the moved entry at row 1. When
// no move is possible, the row comes back unchanged.
void TFormBrennstoffe::BtobenClick() { Redraw(MoveFuelUp(tableFuel_, dbGridFuel->CurrentRow())); }

void TFormBrennstoffe::BtuntenClick() { Redraw(MoveFuelDown(tableFuel_, dbGridFuel->CurrentRow())); }

void TFormBrennstoffe::Edit1Click() { EditFuelRecord(false); }

void TFormBrennstoffe::New1Click() { EditFuelRecord(false, true); }

void TFormBrennstoffe::ShowPopup(const QPoint &global) { Popup1->popup(global); }

// Cancel leaves the table as it was: a new entry is dropped, a changed entry keeps its
// earlier values. OK with changes posts the entry (a new one with the next number).
void TFormBrennstoffe::EditFuelRecord(bool standardTable, bool newRow) {
  // A reference: the table may be replaced while the editor is open, which the check further down
  // allows for.
  const TFuelTable &table = standardTable ? tableStandard_ : tableFuel_;
  const int row = (standardTable ? dbGridStandard : dbGridFuel)->CurrentRow();
  // Editing an empty table makes a new entry.
  if (!standardTable && (row < 0 || row >= table.size())) newRow = true;
  // An empty predefined table has nothing to show.
  if (standardTable && (row < 0 || row >= table.size())) return;
  // No parent: the main window may go (and take this window) while the editor is open.
  TFormBrennstoffdialog editor;
  // A new entry starts from a default record; the predefined table is bound for viewing only.
  editor.Bind(newRow ? TFuelRecord() : table[row], standardTable);
  QPointer<TFormBrennstoffe> self(this);
  const bool ok = editor.exec() == QDialog::Accepted;
  // The predefined table is never written back, and a cancelled or unchanged edit leaves
  // everything as it was.
  if (!self || Closed() || standardTable || !ok || !editor.Changed()) return;
  TFuelRecord fuel = editor.Record();
  if (newRow) {
    Redraw(AddFuel(tableFuel_, fuel));
    return;
  }
  if (row >= tableFuel_.size()) return; // the table was replaced meanwhile
  // The entry keeps its place number, whatever N the editor returned.
  fuel.N = tableFuel_[row].N;
  tableFuel_[row] = fuel;
  Redraw(row);
}

void OpenFuelTableWindow(bool applyDefaults) { OpenTableWindow<TFormBrennstoffe>(applyDefaults); }

namespace {
// Collect mode also collects the record editor's and the country selection's texts.
TWindowEntry FuelEntry() {
  TWindowEntry entry =
      TableWindowEntry<TFormBrennstoffe>("fuel", {"MnFuel", "BtFueltable"}, OpenFuelTableWindow, 1);
  entry.Collect = [] {
    CollectChildWindow<TFormBrennstoffe>();
    // A temporary editor, destroyed when the lambda ends, exists only so its texts can be
    // collected.
    TFormBrennstoffdialog editor;
    ApplyLanguage(&editor);
    ApplyLanguage(&SelectCountryWindow());
  };
  return entry;
}
// Built during static initialization, so FuelEntry runs before main.
const TWindowRegistration registration(FuelEntry());
} // namespace
