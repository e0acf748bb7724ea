// The online data set window offscreen against the simulated instrument: rows, drops
// through the window's drop targets, files, the no-answer path and closing mid-transfer.
#include "ui/components_ui.h"
#include "app/main_window.h"
#include "close_mid_transfer.h"
#include "common/messages.h"
#include "common/text_helpers.h"
#include "link_fixture.h"
#include "live/onlineview_window.h"
#include "tables/online_data_set_window.h"
#include <QCoreApplication>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFile>
#include <QListWidget>
#include <QMdiArea>
#include <QMimeData>
#include <QTemporaryDir>
#include <QTimer>

namespace {
class OnlineWindow : public LinkFixture {
protected:
  void SetUp() override {
    LinkFixture::SetUp();
    // Points the program folder at the test's program directory, where the default table
    // default/default_onl.otb is read from.
    glb->Settings.ProgramFolder = QString(VT_PROGRAM_DIR) + "/";
    main = std::make_unique<TFormMain>(*glb);
  }
  void TearDown() override {
    // Closes the data set window and any open online display before the main window goes.
    // InstanceSlot gives null for a window that is not open.
    for (TChildWindow *w : {static_cast<TChildWindow *>(Window()),
                            static_cast<TChildWindow *>(InstanceSlot<TFormOnlineview>())})
      if (w) w->close();
    // Deferred deletions are delivered once before the main window is reset and once after, so no
    // closed window outlives it.
    Settle();
    main.reset();
    Settle();
    LinkFixture::TearDown();
  }
  // The open data set window, or null when none is open.
  static TFormOnline *Window() { return InstanceSlot<TFormOnline>(); }
  static void Settle() {
    // processEvents alone leaves DeferredDelete events queued, so those are sent first.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
  }
  static QStringList Rows(QListWidget *list) {
    QStringList rows;
    for (int i = 0; i < list->count(); ++i) rows << list->item(i)->text();
    return rows;
  }
  // A drop of a drag that started on `source` at the centre of `row` of ListBox1 (-1:
  // below the last row), or on the waste bin, delivered as the toolkit delivers it.
  static void Drop(QWidget *target, const QString &source, const QPoint &point) {
    QMimeData data;
    // The payload names the list the drag came from, which is how the window tells a row of the
    // set from an entry of the quantity list.
    data.setData("application/x-vantortools-online-row", source.toUtf8());
    QDragEnterEvent enter(point, Qt::MoveAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(target, &enter);
    // The drop only counts if its enter event was accepted, so a refused enter stops the test
    // here.
    ASSERT_TRUE(enter.isAccepted());
    QDropEvent drop(QPointF(point), Qt::MoveAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(target, &drop);
  }
  static QPoint RowPoint(QListWidget *list, int row) {
    // A row of -1 maps to a point 5 pixels in from the left and 2 pixels above the bottom of the
    // viewport.
    return row < 0 ? QPoint(5, list->viewport()->height() - 2)
                   : list->visualItemRect(list->item(row)).center();
  }

  std::unique_ptr<TFormMain> main;
};

// This is how an empty position shows in ListBox1.
const QString kEmptyRow = "    ---";
} // namespace

// Opening the window runs a read. The window then lists three codes and thirteen empty rows,
// enables its panel, shows no dialog and is at least the scaled minimum size.
TEST_F(OnlineWindow, RefreshShowsTheInstrumentsSet) {
  sim->State.Parameters[142] = "   4   3   1" + QByteArray(" 255").repeated(13);
  OpenOnlineDataSetWindow(false);
  TFormOnline *w = Window();
  ASSERT_TRUE(w);
  EXPECT_EQ(w->windowTitle(), "Online Data");
  EXPECT_TRUE(WaitFor([&] { return sim->Received() == "HFAYNUZ795\rR142\rW904\r"; }))
      << sim->Received().constData();
  // The byte rows' 0xB0 shows here as the degree sign.
  QStringList expected {"  CO    ppm", "  O2    V% ", QString::fromUtf8("  TGas  °C ")};
  while (expected.size() < 16) expected << kEmptyRow;
  EXPECT_EQ(Rows(w->ListBox1), expected);
  EXPECT_EQ(w->listboxdw->count(), 34);
  EXPECT_TRUE(w->Panel1->isEnabled());
  EXPECT_TRUE(dialogs.entries.isEmpty());
  EXPECT_GE(w->width(), ScaleToScreen(450));
  EXPECT_GE(w->height(), ScaleToScreen(390));
}

TEST_F(OnlineWindow, DropsThroughTheWindowFollowTheRules) {
  OpenOnlineDataSetWindow(false); // TAir, TGas, O2, CO2, ... TTau, 4 empty
  TFormOnline *w = Window();
  w->show();
  // Lambda from the list of all quantities onto the first row.
  w->listboxdw->setCurrentRow(13);
  w->listboxdwStartDrag();
  Drop(w->ListBox1->viewport(), "listboxdw", RowPoint(w->ListBox1, 0));
  EXPECT_EQ(w->Positions()[0], 13);
  // The drop goes in before row 0, so TAir moves down to index 1.
  EXPECT_EQ(w->Positions()[1], 0);
  // Below the last row: refused.
  Drop(w->ListBox1->viewport(), "listboxdw", QPoint(5, 100000));
  EXPECT_EQ(dialogs.Texts('I'), QByteArrayList({StrMessage(Msg::Only16Positions)}));
  // A row onto itself: refused with the other message.
  w->ListBox1->setCurrentRow(2);
  w->ListBox1StartDrag();
  Drop(w->ListBox1->viewport(), "ListBox1", RowPoint(w->ListBox1, 2));
  EXPECT_EQ(dialogs.Texts('I').last(), StrMessage(Msg::NoEmptyField));
  // Into the waste bin, which takes rows of the set only.
  Drop(w->Image1, "ListBox1", QPoint(2, 2));
  EXPECT_EQ(w->Positions()[2], 3); // TGas gone, O2 moved up
  // A drag from the quantity list is refused as soon as it enters the waste bin, so row 2 keeps
  // O2.
  QMimeData data;
  data.setData("application/x-vantortools-online-row", "listboxdw");
  QDragEnterEvent enter(QPoint(2, 2), Qt::MoveAction, &data, Qt::LeftButton, Qt::NoModifier);
  QCoreApplication::sendEvent(w->Image1, &enter);
  EXPECT_FALSE(enter.isAccepted());
  EXPECT_EQ(w->ListBox1->item(2)->text(), "  O2    V% ");
}

TEST_F(OnlineWindow, SendWritesTheSetAndBringsTheOnlineDisplayForward) {
  OpenOnlineDataSetWindow(false);
  TFormOnline *w = Window();
  TOnlinePositions p = EmptyOnlinePositions();
  p[0] = 10;
  w->SetPositions(p);
  // The read that ran when the window opened must finish first, or the transcript would mix both
  // exchanges.
  ASSERT_TRUE(WaitFor([&] { return sim->Commands().contains("W904"); })); // the read's end
  sim->ClearTranscript();
  w->BtSendClick();
  EXPECT_TRUE(WaitFor([&] { return sim->Commands().contains("W904"); }));
  EXPECT_EQ(sim->Received(), "HFAYNUZ795\rW142  10" + QByteArray(" 255").repeated(15) + "\rW1441921\rW904\r");
  // The simulator stores the sixteen fields without the command prefix.
  EXPECT_EQ(sim->State.Parameters[142], "  10" + QByteArray(" 255").repeated(15));
  EXPECT_FALSE(BringChildWindowToFront("TFormOnlineview")); // none open: nothing happens

  // With the online display open, a send brings it to the front; becoming active, it starts
  // the instrument's online output again ("W904").
  QPointer<TFormOnlineview> display = CreateOrShow<TFormOnlineview>();
  // The data set window is made active first, so the check below shows that the send itself moves
  // activation to the display.
  main->Mdi()->setActiveSubWindow(w);
  ASSERT_EQ(main->Mdi()->activeSubWindow(), w);
  w->BtSendClick();
  EXPECT_EQ(main->Mdi()->activeSubWindow(), display.data());
  // The display may already be gone, in which case the QPointer is null.
  if (display) display->close();
}

TEST_F(OnlineWindow, TableFilesAndTheDefaultTable) {
  QTemporaryDir dir;
  OpenOnlineDataSetWindow(false);
  TFormOnline *w = Window();
  const QString path = dir.filePath("a.otb");
  QFile f(path);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  // The file's first line is the blank-line code 34, then CO. The positions the file leaves out
  // read as 0, which is why row 2 shows TAir.
  f.write("34\r\n4\r\n");
  f.close();
  w->ReadTableFile(path);
  EXPECT_EQ(w->ListBox1->item(0)->text(), "  SPACE");
  EXPECT_EQ(w->ListBox1->item(2)->text(), "  TAir  \u00B0C ");
  // The next edit empties the blank line.
  w->listboxdw->setCurrentRow(3);
  w->listboxdwStartDrag();
  // Calls the drop handler directly, with the quantity list as source, at the centre of row 15.
  w->ListBox1DragDrop(w->listboxdw, RowPoint(w->ListBox1, 15));
  EXPECT_EQ(Rows(w->ListBox1).mid(0, 3), QStringList({"  O2    V% ", kEmptyRow, "  CO    ppm"}));

  w->WriteTableFile(dir.filePath("b.otb"));
  QFile b(dir.filePath("b.otb"));
  ASSERT_TRUE(b.open(QIODevice::ReadOnly));
  // The written file holds O2 as 3, the empty row as 255, CO as 4, and the thirteen TAir rows as
  // 0.
  EXPECT_EQ(b.readAll(), "3\r\n255\r\n4\r\n0\r\n" + QByteArray("0\r\n").repeated(12));

  ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
  f.write("7\r\nCO\r\n");
  f.close();
  w->ReadTableFile(path);
  // A bad second line shows the read error once. The 7 read before it is kept.
  EXPECT_EQ(dialogs.Texts('E'), QByteArrayList({StrError(Err::ReadError)}));
  EXPECT_EQ(w->Positions()[0], 7);
  EXPECT_EQ(w->Positions()[2], 4); // not reached

  // A write into a folder that does not exist fails with the write error.
  w->WriteTableFile(dir.filePath("missing/c.otb"));
  EXPECT_EQ(dialogs.Texts('E').last(), StrError(Err::WriteError));

  w->BtStandardClick();
  TOnlinePositions defaults = EmptyOnlinePositions();
  ASSERT_TRUE(ReadOnlineDataSetFile(QString(VT_PROGRAM_DIR) + "/default/default_onl.otb", defaults));
  EXPECT_EQ(w->Positions(), defaults);
  // Only the read error and the write error were shown; loading the default table shows no dialog.
  EXPECT_EQ(dialogs.entries.size(), 2);
}

// Opened with true, the window sends the default table and is released without staying open. No
// R142 is sent, so no read takes place.
TEST_F(OnlineWindow, ApplyDefaultsSendsTheDefaultFileAndReleasesTheWindow) {
  OpenOnlineDataSetWindow(true);
  Settle();
  EXPECT_FALSE(Window());
  EXPECT_TRUE(WaitFor([&] { return sim->Commands().contains("W904"); }));
  TOnlinePositions defaults = EmptyOnlinePositions();
  ASSERT_TRUE(ReadOnlineDataSetFile(QString(VT_PROGRAM_DIR) + "/default/default_onl.otb", defaults));
  EXPECT_EQ(sim->Commands(),
            QByteArrayList({"HFAYNUZ795", "W142" + EncodeOnlineDataSet(defaults), "W1441921", "W904"}));
}

// For each setting, a silenced R142 shows the no-answer message, skips W904 and clears Busy. The
// window closes only when break-at-no-answer is set.
TEST_F(OnlineWindow, NoAnswerShowsTheMessageAndClosesOnlyWithBreakAtNoAnswer) {
  for (const bool breakAtNoAnswer : {false, true}) {
    SCOPED_TRACE(breakAtNoAnswer);
    main->SetBreakAtNoAnswer(breakAtNoAnswer);
    dialogs.entries.clear();
    sim->ClearTranscript();
    sim->SilenceCommand("R142");
    OpenOnlineDataSetWindow(false);
    Settle();
    EXPECT_EQ(dialogs.Texts('I'), QByteArrayList({StrError(Err::NoAnswer)}));
    EXPECT_FALSE(sim->Commands().contains("W904"));
    EXPECT_FALSE(glb->Busy);
    EXPECT_EQ(Window() != nullptr, !breakAtNoAnswer);
    if (Window()) {
      EXPECT_TRUE(Window()->Panel1->isEnabled());
      EXPECT_EQ(Window()->ListBox1->count(), 16); // redrawn from the positions it had
      EXPECT_EQ(Window()->Positions(), EmptyOnlinePositions());
      Window()->close();
      Settle();
    }
    sim->UnsilenceAll();
  }
}

TEST_F(OnlineWindow, ClosingTheWindowOrTheMainWindowMidTransferIsSafe) {
  TMidTransferCheck check;
  check.Open = OpenOnlineDataSetWindow;
  // The close happens during any command that starts with R142 or W142. NothingMore then checks
  // that the closing write never follows.
  check.Trigger = [](const QByteArray &command) {
    return command.startsWith("R142") || command.startsWith("W142");
  };
  check.NothingMore = [](const QByteArrayList &commands) { EXPECT_FALSE(commands.contains("W1441921")); };
  // A condition that never holds makes WaitFor just run the event loop for the given ticks.
  check.Wait = [this](int ticks) { WaitFor([] { return false; }, ticks); };
  ExpectClosingMidTransferIsSafe<TFormOnline>(*sim, *glb, main, kTickMs, check);
}
