// The fuel window: both grids, the editing operations and the numbering rule, the record
// editor, the country selection, the transfers' messages, apply-defaults mode and closing
// in the middle of a transfer.
#include "app/main_window.h"
#include "ui/window_registry.h"
#include "close_mid_transfer.h"
#include "common/messages.h"
#include "common/text_helpers.h"
#include "link_fixture.h"
#include "tables/fuel_dialog.h"
#include "tables/fuel_grid_widget.h"
#include "tables/fuel_select_window.h"
#include "tables/fuel_window.h"
#include <QAction>
#include <QApplication>
#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFile>
#include <QFontMetrics>
#include <QHeaderView>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMimeData>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QWindow>

namespace {
// Runs act on the modal dialog of class D as soon as it is up.
template <class D> void WhenModal(QObject *context, std::function<void(D *)> act) {
  // Parented to context, so the timer goes when context does. It must be armed before the call
  // that opens the dialog, because that call blocks in the dialog's own loop.
  auto *timer = new QTimer(context);
  timer->setInterval(2);
  QObject::connect(timer, &QTimer::timeout, context, [timer, act] {
    auto *dialog = qobject_cast<D *>(QApplication::activeModalWidget());
    if (!dialog || !dialog->isVisible()) return;
    // Stopped and scheduled for deletion before act runs, so act fires only once even if it spins
    // an event loop of its own.
    timer->stop();
    timer->deleteLater();
    act(dialog);
  });
  timer->start();
}

QList<int> Numbers(const TFuelTable &table) {
  QList<int> n;
  for (const TFuelRecord &f : table) n << f.N;
  return n;
}

QList<QByteArray> Names(const TFuelTable &table) {
  QList<QByteArray> names;
  for (const TFuelRecord &f : table) names << f.Description;
  return names;
}

// A drag of `source`'s current row that enters the top-level window at `target`'s point,
// moves there and is dropped: the toolkit's own routing finds the widget that takes it.
bool DragRow(QWidget *source, QWidget *target, const QPoint &point) {
  // The mime data is built the same way the grid builds it for a real drag, and the unique_ptr
  // owns it for every event below.
  std::unique_ptr<QMimeData> data(FuelRowMimeData(source));
  QWindow *window = target->window()->windowHandle();
  // Events go to the top-level window in window coordinates, so Qt picks the widget under the
  // point, just as it would for a real drag.
  const QPointF at = target->mapTo(target->window(), point);
  QDragEnterEvent enter(at.toPoint(), Qt::CopyAction | Qt::MoveAction, data.get(), Qt::LeftButton,
                        Qt::NoModifier);
  QCoreApplication::sendEvent(window, &enter);
  QDragMoveEvent move(at.toPoint(), Qt::CopyAction | Qt::MoveAction, data.get(), Qt::LeftButton,
                      Qt::NoModifier);
  // As the toolkit does: a move after an accepted enter starts out accepted.
  if (enter.isAccepted()) {
    move.setDropAction(enter.dropAction());
    move.accept();
  }
  QCoreApplication::sendEvent(window, &move);
  // A refused drag gets a leave event so the target ends its drag state. False then means no drop
  // was tried.
  if (!enter.isAccepted() || !move.isAccepted()) {
    QDragLeaveEvent leave;
    QCoreApplication::sendEvent(window, &leave);
    return false;
  }
  QDropEvent drop(at, Qt::CopyAction | Qt::MoveAction, data.get(), Qt::LeftButton, Qt::NoModifier);
  QCoreApplication::sendEvent(window, &drop);
  return drop.isAccepted();
}

// Cells and titles of a grid whose text is wider than its column.
QStringList Clipped(QTableView *grid) {
  QStringList clipped;
  // Titles are measured with the header's font and cells with the grid's. A text exactly as wide
  // as its column also counts as clipped.
  const QFontMetrics cells(grid->font()), titles(grid->horizontalHeader()->font());
  QAbstractItemModel *model = grid->model();
  for (int c = 0; c < model->columnCount(); ++c) {
    const QString title = model->headerData(c, Qt::Horizontal).toString();
    if (titles.horizontalAdvance(title) >= grid->columnWidth(c)) clipped << "title " + title;
    for (int r = 0; r < model->rowCount(); ++r) {
      const QString text = model->index(r, c).data().toString();
      if (cells.horizontalAdvance(text) >= grid->columnWidth(c)) clipped << text;
    }
  }
  return clipped;
}

bool WriteBytes(const QString &path, const QByteArray &bytes) {
  QFile file(path);
  return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

class FuelWindow : public LinkFixture {
protected:
  void SetUp() override {
    LinkFixture::SetUp();
    // The shipped default fuel files are found through this folder;
    // MissingPredefinedFileIsReported points it at an empty one.
    glb->Settings.ProgramFolder = QString(VT_PROGRAM_DIR) + "/";
    // DefaultFuelName is shared state that outlives a window, so it is cleared before and after
    // each test to keep country choices from carrying over.
    DefaultFuelName().clear();
    main = std::make_unique<TFormMain>(*glb);
  }
  void TearDown() override {
    // The fuel window is deleted before the main window, then deferred deletions are flushed, so
    // nothing deleteLater'd outlives the link fixture's teardown.
    if (TFormBrennstoffe *w = InstanceSlot<TFormBrennstoffe>()) delete w;
    main.reset();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    DefaultFuelName().clear();
    LinkFixture::TearDown();
  }
  // Null when no fuel window is open, for example after a read failure closed it.
  TFormBrennstoffe *Window() { return InstanceSlot<TFormBrennstoffe>(); }
  // Deferred deletions are flushed first, so a window closed by the last action is already gone
  // when Window() is checked.
  void Settle() {
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
  }
  // "W904" gets no answer: the transfer is over before the simulator has read it.
  QByteArrayList Commands() {
    WaitFor([this] { return !sim->Commands().isEmpty() && sim->Commands().last() == "W904"; }, 40);
    return sim->Commands();
  }
  // The window open on the instrument's four fuels.
  TFormBrennstoffe *Opened() {
    OpenFuelTableWindow(false);
    Commands();
    return Window();
  }
  // Five fuels numbered 1..5 named A..E.
  TFuelTable Five() {
    TFuelTable table;
    for (int i = 1; i <= 5; ++i) {
      TFuelRecord f;
      f.N = i;
      f.ID = i;
      f.Description = QByteArray(1, char('A' + i - 1));
      table << f;
    }
    return table;
  }

  std::unique_ptr<TFormMain> main;
};
} // namespace

TEST_F(FuelWindow, OpeningReadsTheInstrumentAndShowsBothGrids) {
  TFormBrennstoffe *w = Opened();
  ASSERT_TRUE(w);
  EXPECT_EQ(w->windowTitle(), "Fuel table");
  EXPECT_EQ(Commands(),
            QByteArrayList({"HFAYNUZ795", "R402", "R40101", "R40102", "R40103", "R40104", "W904"}));
  EXPECT_EQ(Numbers(w->TableFuel()), QList<int>({1, 2, 3, 4}));
  // With a language other than German, the predefined grid loads default_fuel.ftb with its 15
  // rows.
  EXPECT_EQ(w->Tablestandard().size(), 15); // default_fuel.ftb: not German
  EXPECT_EQ(w->Tablestandard()[0].Description, "Natural gas H");
  QAbstractItemModel *fuel = w->dbGridFuel->model();
  ASSERT_EQ(fuel->columnCount(), 11);
  EXPECT_EQ(fuel->headerData(3, Qt::Horizontal).toString(), "Co2Max");
  // Cells use the locale's decimal point, not the comma of the wire form. Co2Max and column 6 get
  // " %", B three decimals and column 9 two decimals.
  const QString point = QLocale().decimalPoint();
  EXPECT_EQ(fuel->index(1, 3).data().toString(), "15" + point + "4 %");
  EXPECT_EQ(fuel->index(1, 5).data().toString(), "0" + point + "007");
  EXPECT_EQ(fuel->index(3, 6).data().toString(), "13" + point + "0 %");
  EXPECT_EQ(fuel->index(3, 9).data().toString(), "17" + point + "50");
  // The column widths are fixed, and the window's minimum size is scaled to the screen.
  EXPECT_EQ(w->dbGridFuel->columnWidth(2), 115);
  EXPECT_EQ(w->dbGridStandard->model()->columnCount(), 2);
  EXPECT_EQ(w->dbGridStandard->columnWidth(1), 155);
  EXPECT_GE(w->width(), ScaleToScreen(645));
  EXPECT_GE(w->height(), ScaleToScreen(355));
  EXPECT_TRUE(dialogs.entries.isEmpty());
  // Every text fits its column, titles from a language file included.
  w->dbGridFuel->model()->setHeaderData(6, Qt::Horizontal, "O2 Bezug", Qt::EditRole);
  for (QTableView *grid :
       {static_cast<QTableView *>(w->dbGridFuel), static_cast<QTableView *>(w->dbGridStandard)})
    EXPECT_EQ(Clipped(grid).join(", ").toStdString(), "") << grid->objectName().toStdString();
}

TEST_F(FuelWindow, RegisteredForTheMainWindowTheFileMenuAndInitialize) {
  EXPECT_TRUE(main->ToolButton("BtFueltable")->isEnabled());
  EXPECT_TRUE(main->MenuItem("MnFuel")->isEnabled());
  const TWindowEntry *entry = FindWindowEntry("TFormBrennstoffe");
  ASSERT_TRUE(entry);
  // The File menu's filter index, both extensions and the initialize order are read from the
  // registry entry, not from the window.
  EXPECT_EQ(entry->FilterIndex, 1);
  EXPECT_EQ(entry->LoadExtension, ".ftb");
  EXPECT_EQ(entry->SaveExtension, ".ftb");
  EXPECT_EQ(entry->InitializeOrder, 3);
  // The File menu's load and save reach the window's file operations.
  QTemporaryDir dir;
  TFormBrennstoffe *w = Opened();
  const TFuelTable read = w->TableFuel();
  // Saving, clearing and loading through the entry must restore exactly the table that was read.
  entry->Save(w, dir.filePath("x.ftb"));
  w->SetTableFuel({});
  entry->Load(w, dir.filePath("x.ftb"));
  EXPECT_EQ(w->TableFuel(), read);
}

TEST_F(FuelWindow, NumberingAfterDropDeleteAndMoves) {
  TFormBrennstoffe *w = Opened();
  w->SetTableFuel({});
  // Row 2 of the predefined grid is Light oil and row 0 is Natural gas H. Each drop appends and
  // gets the next number.
  w->dbGridStandard->SetCurrentRow(2); // Light oil
  w->dbGridFuelDragDrop();
  w->dbGridStandard->SetCurrentRow(0);
  w->dbGridFuelDragDrop();
  EXPECT_EQ(Numbers(w->TableFuel()), QList<int>({1, 2}));
  EXPECT_EQ(Names(w->TableFuel()), QList<QByteArray>({"Light oil", "Natural gas H"}));
  EXPECT_EQ(w->dbGridFuel->CurrentRow(), 1); // the new fuel is selected

  // The second argument selects row 2 (C), so Up moves C above B and the selection follows it to
  // row 1.
  w->SetTableFuel(Five(), 2);
  w->BtobenClick();
  EXPECT_EQ(Names(w->TableFuel()), QList<QByteArray>({"A", "C", "B", "D", "E"}));
  EXPECT_EQ(Numbers(w->TableFuel()), QList<int>({1, 2, 3, 4, 5}));
  EXPECT_EQ(w->dbGridFuel->CurrentRow(), 1);
  // Two Downs take C from row 1 to row 3, leaving A, B, D, C, E.
  w->BtuntenClick();
  w->BtuntenClick();
  EXPECT_EQ(Names(w->TableFuel()), QList<QByteArray>({"A", "B", "D", "C", "E"}));
  EXPECT_EQ(w->dbGridFuel->CurrentRow(), 3);

  w->dbGridFuel->SetCurrentRow(2);
  // Row 2 holds D at this point, and the rest are renumbered 1..4.
  w->Image1DragDrop(); // the trash
  EXPECT_EQ(Names(w->TableFuel()), QList<QByteArray>({"A", "B", "C", "E"}));
  EXPECT_EQ(Numbers(w->TableFuel()), QList<int>({1, 2, 3, 4}));
  w->SetTableFuel({});
  // Delete on an empty table does nothing and does not fail.
  w->Delete1Click(); // nothing to delete
  EXPECT_TRUE(w->TableFuel().isEmpty());
}

TEST_F(FuelWindow, DraggingAPredefinedFuelInAddsItAndTheTrashTakesTableRows) {
  // The main window must be large and shown for the synthetic events to reach the widget at the
  // given point.
  main->resize(1400, 1000); // the whole fuel window in sight: drops go where the pointer is
  main->show();
  TFormBrennstoffe *w = Opened();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(main.get()));
  w->SetTableFuel(Five());
  QWidget *grid = w->dbGridFuel->viewport();
  const QPoint onRow = w->dbGridFuel->visualRect(w->dbGridFuel->model()->index(1, 2)).center();
  // A point near the bottom of the viewport, below every row: a drop there also appends at the
  // end.
  const QPoint below(20, grid->height() - 4);
  struct Case {
    int standardRow;
    QPoint at;
    QByteArray added;
  };
  for (const Case &c : {Case {2, onRow, "Light oil"}, Case {0, below, "Natural gas H"}}) {
    w->dbGridStandard->SetCurrentRow(c.standardRow);
    const qsizetype before = w->TableFuel().size();
    EXPECT_TRUE(DragRow(w->dbGridStandard, grid, c.at));
    ASSERT_EQ(w->TableFuel().size(), before + 1);
    EXPECT_EQ(w->TableFuel().last().Description, c.added);
    // Wherever it is dropped, the added fuel goes last with N one past the old size.
    EXPECT_EQ(w->TableFuel().last().N, before + 1);
  }
  // Rows of the table itself, or of another grid, are not copied into it.
  EXPECT_FALSE(DragRow(w->dbGridFuel, grid, onRow));
  // Five rows plus the two drops: the refused drag added nothing.
  EXPECT_EQ(w->TableFuel().size(), 7);
  // The trash can takes the table's current row, and nothing from the predefined fuels.
  w->dbGridFuel->SetCurrentRow(0);
  // The trash refuses predefined rows and removes the table's current row, here A at row 0.
  EXPECT_FALSE(DragRow(w->dbGridStandard, w->Image1, QPoint(16, 16)));
  EXPECT_TRUE(DragRow(w->dbGridFuel, w->Image1, QPoint(16, 16)));
  EXPECT_EQ(Names(w->TableFuel()), QList<QByteArray>({"B", "C", "D", "E", "Light oil", "Natural gas H"}));
}

TEST_F(FuelWindow, EditorOkCancelAndNew) {
  TFormBrennstoffe *w = Opened();
  // Row 1 (B) is selected, so Edit opens on B. Each WhenModal is armed before the click because
  // the dialog blocks.
  w->SetTableFuel(Five(), 1);
  // Editing row 2 keeps its number.
  WhenModal<TFormBrennstoffdialog>(w, [](TFormBrennstoffdialog *d) {
    EXPECT_EQ(d->windowTitle(), "Fuel Data");
    EXPECT_EQ(d->DBEdit1->text(), "B");
    d->DBEdit1->selectAll();
    // The ';' keystroke is refused by the edit, which leaves "Biogas 2". The comma in "19,5" is
    // read as a decimal point.
    QTest::keyClicks(d->DBEdit1, "Biogas; 2"); // ";" is refused
    d->DBEdit2->selectAll();
    QTest::keyClicks(d->DBEdit2, "19,5");
    QTest::mouseClick(d->BtOk, Qt::LeftButton);
  });
  w->Edit1Click();
  EXPECT_EQ(w->TableFuel()[1].Description, "Biogas 2");
  EXPECT_DOUBLE_EQ(w->TableFuel()[1].Co2Max, 19.5);
  EXPECT_EQ(w->TableFuel()[1].N, 2);

  // Cancel after changes leaves the entry as it was.
  WhenModal<TFormBrennstoffdialog>(w, [](TFormBrennstoffdialog *d) {
    d->DBEdit1->selectAll();
    QTest::keyClicks(d->DBEdit1, "Other");
    QTest::mouseClick(d->BtCancel, Qt::LeftButton);
  });
  w->Edit1Click();
  EXPECT_EQ(w->TableFuel()[1].Description, "Biogas 2");
  EXPECT_EQ(w->TableFuel().size(), 5);

  // New, two edits typed, Cancel: nothing added.
  WhenModal<TFormBrennstoffdialog>(w, [](TFormBrennstoffdialog *d) {
    QTest::keyClicks(d->dbEditId, "77");
    QTest::keyClicks(d->DBEdit1, "Own");
    QTest::mouseClick(d->BtCancel, Qt::LeftButton);
  });
  // Typed values are dropped on Cancel, and OK on an untouched New adds nothing either.
  w->New1Click();
  EXPECT_EQ(w->TableFuel().size(), 5);

  // New and OK without typing: nothing added either.
  WhenModal<TFormBrennstoffdialog>(
      w, [](TFormBrennstoffdialog *d) { QTest::mouseClick(d->BtOk, Qt::LeftButton); });
  w->New1Click();
  EXPECT_EQ(w->TableFuel().size(), 5);

  // New with a 31-character description and OK: added at the end as number 6, cut to 30.
  WhenModal<TFormBrennstoffdialog>(w, [](TFormBrennstoffdialog *d) {
    // The 31st character does not make it into the description: the entry is stored with 30,
    // numbered 6 and selected.
    QTest::keyClicks(d->DBEdit1, QString(31, 'x'));
    QTest::mouseClick(d->BtOk, Qt::LeftButton);
  });
  w->New1Click();
  ASSERT_EQ(w->TableFuel().size(), 6);
  EXPECT_EQ(w->TableFuel()[5].N, 6);
  EXPECT_EQ(w->TableFuel()[5].Description, QByteArray(30, 'x'));
  EXPECT_EQ(w->dbGridFuel->CurrentRow(), 5);
}

TEST_F(FuelWindow, PredefinedFuelShowsReadOnly) {
  TFormBrennstoffe *w = Opened();
  const TFuelTable before = w->Tablestandard();
  const TFuelTable fuelsBefore = w->TableFuel();
  // Row 1 of the predefined grid is Natural gas L. Its fields are read-only, so the typed keys
  // change nothing, and OK leaves both tables as they were.
  w->dbGridStandard->SetCurrentRow(1);
  WhenModal<TFormBrennstoffdialog>(w, [](TFormBrennstoffdialog *d) {
    EXPECT_EQ(d->DBEdit1->text(), "Natural gas L");
    EXPECT_TRUE(d->DBEdit1->isReadOnly() && d->dbEditId->isReadOnly() && d->DBEdit9->isReadOnly());
    QTest::keyClicks(d->DBEdit1, "zzz");
    QTest::mouseClick(d->BtOk, Qt::LeftButton);
  });
  w->EditFuelRecord(true);
  EXPECT_EQ(w->Tablestandard(), before);
  EXPECT_EQ(w->TableFuel(), fuelsBefore);
}

TEST_F(FuelWindow, RightClickOpensTheMenuOnlyOnDrawnRows) {
  main->show();
  TFormBrennstoffe *w = Opened();
  w->resize(800, 500);
  QCoreApplication::processEvents();
  TFuelGrid *grid = w->dbGridFuel;
  // Row 1 of column 2 is a drawn row, so a right click there opens Popup1.
  const QRect row = grid->visualRect(grid->model()->index(1, 2));
  QTest::mouseClick(grid->viewport(), Qt::RightButton, {}, row.center());
  EXPECT_TRUE(w->Popup1->isVisible());
  w->Popup1->hide();
  const QRect last = grid->visualRect(grid->model()->index(3, 2));
  ASSERT_LT(last.bottom() + 20, grid->viewport()->height());
  // 15 pixels below the last drawn row is empty grid, so the popup stays closed. The ASSERT makes
  // sure that point is still inside the viewport.
  QTest::mouseClick(grid->viewport(), Qt::RightButton, {}, QPoint(last.center().x(), last.bottom() + 15));
  EXPECT_FALSE(w->Popup1->isVisible());
  // PopupAllowed takes coordinates that include the header, hence the added header height. A point
  // at x 1 on a drawn row's height is refused.
  EXPECT_FALSE(grid->PopupAllowed(QPoint(1, row.center().y() + grid->horizontalHeader()->height())));
  // An empty table still has its one blank row for "New".
  w->SetTableFuel({});
  // An empty table accepts a click on its single blank row just under the header, but not one 60
  // pixels lower.
  EXPECT_TRUE(grid->PopupAllowed(QPoint(20, grid->horizontalHeader()->height() + 5)));
  EXPECT_FALSE(grid->PopupAllowed(QPoint(20, grid->horizontalHeader()->height() + 60)));
}

TEST_F(FuelWindow, FileOperationsReportWithThePath) {
  QTemporaryDir dir;
  TFormBrennstoffe *w = Opened();
  const TFuelTable before = w->TableFuel();
  const QString missing = dir.filePath("missing.ftb");
  w->ReadTableFile(missing);
  // The error text is the message followed by the path, and a failed read leaves the table
  // untouched.
  EXPECT_EQ(dialogs.Texts('E'), QByteArrayList({StrError(Err::ReadErrorInFile) + missing.toLocal8Bit()}));
  EXPECT_EQ(w->TableFuel(), before);
  const QString path = dir.filePath("fuel.ftb");
  w->WriteTableFile(path);
  // The length is given explicitly so the control bytes after the two good lines are all written.
  // The read keeps the rows before them.
  ASSERT_TRUE(WriteBytes(dir.filePath("bad.ftb"), QByteArray("1;1;Gas\r\n2;2;Oil\r\n\x01\x02\x03", 21)));
  w->ReadTableFile(dir.filePath("bad.ftb"));
  EXPECT_EQ(Names(w->TableFuel()), QList<QByteArray>({"Gas", "Oil"})); // the rows before the error stay
  w->ReadTableFile(path);
  EXPECT_EQ(w->TableFuel(), before);
  dialogs.entries.clear();
  w->WriteTableFile(dir.filePath("no/folder/x.ftb"));
  // A folder that does not exist makes the write fail with the path in the message.
  EXPECT_EQ(dialogs.Texts('E'), QByteArrayList({StrError(Err::WriteErrorInFile) +
                                                dir.filePath("no/folder/x.ftb").toLocal8Bit()}));
}

TEST_F(FuelWindow, MissingPredefinedFileIsReported) {
  QTemporaryDir dir;
  glb->Settings.ProgramFolder = dir.path() + "/";
  // With no instrument fuels and an empty program folder, the only message is the one for the
  // missing predefined file.
  sim->State.Fuel.Records.clear();
  OpenFuelTableWindow(false);
  ASSERT_TRUE(Window());
  EXPECT_TRUE(Window()->Tablestandard().isEmpty());
  EXPECT_EQ(dialogs.Texts('E'), QByteArrayList({StrError(Err::StandardTable)}));
}

TEST_F(FuelWindow, CountrySelectionListsChoosesAndFallsBack) {
  QTemporaryDir dir;
  ASSERT_TRUE(QDir(dir.path()).mkdir("default"));
  const QByteArray fuel = "1;1;Gas;11,8\r\n";
  for (const char *name : {"ALL_FUEL.FTB", "default_fuel.ftb", "default_fuel_Deu.ftb"})
    ASSERT_TRUE(WriteBytes(dir.filePath(QString("default/") + name), fuel));
  // A second spelling of the default file must stay out of the list as well; on a case-insensitive
  // file system it is the same file.
  ASSERT_TRUE(
      WriteBytes(dir.filePath("default/Default_fuel.ftb"), "1;1;Gas;11,8\r\n")); // same file, other case
  ASSERT_TRUE(WriteBytes(dir.filePath("default/Borduria.ftb"), "1;5;Coal\r\n2;6;Peat\r\n"));
  // The trailing '\0', kept by the explicit length, makes atlantis.ftb fail to read once chosen.
  ASSERT_TRUE(WriteBytes(dir.filePath("default/atlantis.ftb"), QByteArray("1;3;Oil\r\n\0", 10)));
  glb->Settings.ProgramFolder = dir.path() + "/";
  TFormBrennstoffe *w = Opened();

  // The close box before any choice: Default_fuel.
  QStringList listed;
  WhenModal<TFormSelect>(w, [&listed](TFormSelect *s) {
    EXPECT_EQ(s->windowTitle(), "Select Country");
    for (int i = 0; i < s->Memo1->count(); ++i) listed << s->Memo1->item(i)->text();
    s->close();
  });
  w->BtLoadDefaultClick();
  // atlantis comes before Borduria, so the list ignores letter case when sorting. The standard
  // files are not listed.
  EXPECT_EQ(listed, QStringList({"atlantis", "Borduria"}));
  // Closing without a choice loads Default_fuel and records that name.
  EXPECT_EQ(DefaultFuelName(), "Default_fuel");
  EXPECT_EQ(Names(w->TableFuel()), QList<QByteArray>({"Gas"}));

  // A double click beside the names keeps the window open; one on a name chooses it.
  WhenModal<TFormSelect>(w, [](TFormSelect *s) {
    // A double click below both names chooses nothing and leaves the window open; item 1 is
    // Borduria.
    s->Memo1DblClick(QPoint(5, s->Memo1->viewport()->height() - 2));
    EXPECT_TRUE(s->isVisible());
    EXPECT_EQ(DefaultFuelName(), "Default_fuel");
    const QRect item = s->Memo1->visualItemRect(s->Memo1->item(1));
    QTest::mouseDClick(s->Memo1->viewport(), Qt::LeftButton, {}, item.center());
  });
  w->BtLoadDefaultClick();
  EXPECT_EQ(DefaultFuelName(), "Borduria");
  EXPECT_EQ(Names(w->TableFuel()), QList<QByteArray>({"Coal", "Peat"}));
  EXPECT_TRUE(dialogs.entries.isEmpty());

  // A chosen table that fails to load: its message, then Default_fuel.
  WhenModal<TFormSelect>(w, [](TFormSelect *s) {
    QTest::mouseDClick(s->Memo1->viewport(), Qt::LeftButton, {},
                       s->Memo1->visualItemRect(s->Memo1->item(0)).center());
  });
  w->BtLoadDefaultClick();
  // The failed choice is still recorded as atlantis, while the table falls back to Default_fuel's
  // single Gas row after one error message.
  EXPECT_EQ(DefaultFuelName(), "atlantis");
  ASSERT_EQ(dialogs.Texts('E').size(), 1);
  EXPECT_TRUE(dialogs.Texts('E')[0].startsWith(StrError(Err::ReadErrorInFile)));
  EXPECT_TRUE(dialogs.Texts('E')[0].endsWith("atlantis.ftb"));
  EXPECT_EQ(Names(w->TableFuel()), QList<QByteArray>({"Gas"}));

  // Closing again keeps the earlier choice.
  WhenModal<TFormSelect>(w, [](TFormSelect *s) { s->close(); });
  w->BtLoadDefaultClick();
  EXPECT_EQ(DefaultFuelName(), "atlantis");
}

TEST_F(FuelWindow, ReadFailuresFollowTheirRules) {
  // The count unanswered: info, no W904, closed only with "Break at no answer".
  for (const bool breakAtNoAnswer : {true, false}) {
    SCOPED_TRACE(breakAtNoAnswer);
    main->SetBreakAtNoAnswer(breakAtNoAnswer);
    dialogs.entries.clear();
    sim->ClearTranscript();
    sim->SilenceCommand("R402");
    OpenFuelTableWindow(false);
    Settle();
    EXPECT_EQ(dialogs.Texts('I'), QByteArrayList({StrError(Err::NoAnswer)}));
    EXPECT_FALSE(Commands().contains("W904"));
    // The window survives an unanswered count only when "Break at no answer" is off, and it then
    // shows an empty table.
    EXPECT_EQ(Window() != nullptr, !breakAtNoAnswer);
    if (Window()) {
      EXPECT_TRUE(Window()->TableFuel().isEmpty());
      Window()->close();
      Settle();
    }
    sim->UnsilenceAll();
  }
  // A record unanswered: info, the fuels before it, W904, the window stays.
  main->SetBreakAtNoAnswer(true);
  dialogs.entries.clear();
  sim->ClearTranscript();
  sim->SilenceCommand("R40103");
  OpenFuelTableWindow(false);
  Settle();
  ASSERT_TRUE(Window());
  EXPECT_EQ(dialogs.Texts('I'), QByteArrayList({StrError(Err::NoAnswer)}));
  EXPECT_EQ(Window()->TableFuel().size(), 2);
  EXPECT_EQ(Commands().last(), "W904");
  EXPECT_TRUE(Window()->Panel1->isEnabled());
}

TEST_F(FuelWindow, SendShowsNoMessageAndWritesTheRowsInOrder) {
  TFormBrennstoffe *w = Opened();
  main->SetBreakAtNoAnswer(true);
  w->SetTableFuel(Five());
  // The second write goes unanswered. Sending stops there with a count of 2, and no dialog appears
  // even with "Break at no answer" on.
  sim->State.Fuel.FailWrite = 2;
  sim->ClearTranscript();
  QTest::mouseClick(w->BtSend, Qt::LeftButton);
  Settle();
  ASSERT_TRUE(Window());
  EXPECT_TRUE(dialogs.entries.isEmpty());
  EXPECT_EQ(Commands(),
            QByteArrayList({"HFAYNUZ795", "W4011;1;A;0,0;0,00;0,000;0,0;0,00;0,00;0,00;0;",
                            "W4012;2;B;0,0;0,00;0,000;0,0;0,00;0,00;0,00;0;", "W4022;X;X;", "W904"}));
}

TEST_F(FuelWindow, ApplyDefaultsSendsTheChosenTableAndReleasesTheWindow) {
  // Armed on the main window because OpenFuelTableWindow(true) shows the country selection before
  // any fuel window exists.
  WhenModal<TFormSelect>(main.get(), [](TFormSelect *s) {
    const QList<QListWidgetItem *> found = s->Memo1->findItems("Germany", Qt::MatchExactly);
    ASSERT_EQ(found.size(), 1);
    QTest::mouseDClick(s->Memo1->viewport(), Qt::LeftButton, {}, s->Memo1->visualItemRect(found[0]).center());
  });
  OpenFuelTableWindow(true);
  // In apply-defaults mode no fuel window stays open, and nothing is read from the instrument.
  EXPECT_FALSE(Window());
  Settle();
  const QByteArrayList commands = Commands();
  ASSERT_FALSE(commands.isEmpty());
  EXPECT_EQ(commands.first(), "HFAYNUZ795");
  EXPECT_EQ(commands.last(), "W904");
  EXPECT_TRUE(commands.contains("W4028;X;X;"));
  // The eight fuels of Germany.ftb are written, and the count command carries 8.
  EXPECT_EQ(sim->State.Fuel.Records.size(), 8);
  EXPECT_TRUE(sim->State.Fuel.Records[0].startsWith("1;1;Erdgas H;11,8;"));
  EXPECT_FALSE(commands.contains("R402")); // nothing read
  EXPECT_TRUE(dialogs.entries.isEmpty());
}

TEST_F(FuelWindow, ClosingTheWindowOrTheMainWindowMidTransferIsSafe) {
  TMidTransferCheck check;
  check.Open = OpenFuelTableWindow;
  // The close comes while the second record read or the second record write is on the line.
  check.Trigger = [](const QByteArray &command) {
    return command.startsWith("R40102") || command.startsWith("W4012;");
  };
  // Once the window or the main window is closed mid-transfer, no count write may reach the
  // instrument.
  check.NothingMore = [this](const QByteArrayList &) {
    for (const QByteArray &command : Commands())
      EXPECT_FALSE(command.startsWith("W402")) << command.constData();
  };
  // A condition that is never true makes WaitFor run the event loop for exactly the given number
  // of ticks.
  check.Wait = [this](int ticks) { WaitFor([] { return false; }, ticks); };
  ExpectClosingMidTransferIsSafe<TFormBrennstoffe>(*sim, *glb, main, kTickMs, check);
}
