// The printer tables window: the printout preview probed at its pixels, head and foot line
// editing, the table switch and copy, drops through the window, the three transfers with
// their different failure rules, file errors, the unattended opener and closing mid-transfer.
#include "common/messages.h"
#include "common/text_helpers.h"
#include "ui/drag_widget.h"
#include "tables/printer_window.h"
#include "window_fixture.h"
#include <QApplication>
#include <QInputDialog>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>

namespace {
// Each test gets a fresh main window and simulated instrument from the fixture, and Window() finds
// the open printer window through its instance slot, so it is null once the window has closed.
class PrinterWindow : public TableWindowFixture<TFormprinter> {
protected:
  // Grabs the Image widget as it is painted at this moment, so each call shows the latest redraw,
  // and comparing two previews compares every pixel.
  QImage Preview() { return Window()->Image->grab().toImage(); }
  // Drops the alpha byte so a probe can be compared with a plain 0xRRGGBB constant.
  static QRgb Rgb(const QImage &image, int x, int y) { return image.pixel(x, y) & 0xFFFFFF; }
  // Opens the window attended and waits for "W904", which the opening read sends last, so the
  // tables are filled before any check; it returns null if the window did not stay open.
  TFormprinter *Open() {
    OpenPrinterTablesWindow(false);
    EXPECT_TRUE(EndSeen());
    return Window();
  }
  // The top of the n-th row of the preview.
  static int RowY(int n) { return 2 + 14 * n; }
};
} // namespace

TEST_F(PrinterWindow, RefreshDrawsThePrintout) {
  TFormprinter *w = Open();
  ASSERT_TRUE(w);
  EXPECT_EQ(w->windowTitle(), "Printer Adjust");
  EXPECT_GE(w->width(), ScaleToScreen(599));
  EXPECT_GE(w->height(), ScaleToScreen(450));
  EXPECT_EQ(w->Tables().Lines[0], "Heating service");
  const QImage image = Preview();
  // The preview has a fixed size, so x 182 is its last column and y 760 lies below the last foot
  // row, RowY(20) = 282.
  ASSERT_EQ(image.size(), QSize(183, 770));
  const QRgb white = 0xFFFFFF, lightGrey = 0xC0C0C0, red = 0xFF0000;
  // Print once: 3 head lines, rule row, date, fuel text, 7 lines, heading, 2 gases, rule row, 3 foot lines.
  const struct {
    int x, y;
    QRgb colour;
  } probes[] = {
      {0, RowY(1) - 1, lightGrey},    {182, RowY(3) - 1, lightGrey},
      {90, RowY(4) - 1, red},         {0, RowY(17) - 1, red},
      {100, RowY(19) - 1, lightGrey}, {182, RowY(1) + 5, white},
      {100, RowY(16) + 5, white},     {100, 760, white},
      {100, RowY(20), white},
  };
  // The coordinates are streamed into the failure message so a failing probe shows which point it
  // was.
  for (const auto &p : probes) EXPECT_EQ(Rgb(image, p.x, p.y), p.colour) << p.x << "," << p.y;
  EXPECT_GT(DarkPixels(image, QRect(5, RowY(0), 60, 12)), 10);   // "Heating service"
  EXPECT_EQ(DarkPixels(image, QRect(5, RowY(2), 170, 11)), 0);   // an empty head line
  EXPECT_GT(DarkPixels(image, QRect(5, RowY(4), 60, 12)), 10);   // the date
  EXPECT_GT(DarkPixels(image, QRect(5, RowY(6), 30, 12)), 5);    // TAir
  EXPECT_GT(DarkPixels(image, QRect(5, RowY(12), 170, 12)), 20); // the separator line
  // Q1 = RowY(6) = 86 and G1 = RowY(14) = 198: the table lines start after the six rows above
  // them, and the gases start after seven lines and a heading.
  EXPECT_EQ(w->Layout().Q1, RowY(6));
  EXPECT_EQ(w->Layout().G1, RowY(14));
  // A read that succeeds shows no dialog at all.
  EXPECT_TRUE(dialogs.entries.isEmpty());
}

TEST_F(PrinterWindow, ClickingAHeadOrFootLineEditsIt) {
  TFormprinter *w = Open();
  QByteArrayList asked;
  QByteArray answer = "123456789012345678901234567890";
  // InputBox is swapped for a lambda that records its three arguments and answers with 30
  // characters, so no real dialog opens.
  w->InputBox = [&](const QByteArray &caption, const QByteArray &prompt, const QByteArray &value) {
    asked << caption << prompt << value;
    return std::optional<QByteArray>(answer);
  };
  QTest::mouseClick(w->Image, Qt::LeftButton, {}, QPoint(50, RowY(1) + 3));
  EXPECT_EQ(asked, QByteArrayList({"Head / Foot lines", "Line 2", "Main street 1"}));
  // Only the first 24 of the 30 answered characters are stored.
  EXPECT_EQ(w->Tables().Lines[1], "123456789012345678901234");
  // The longer text is drawn at once, reaching x 150 to 170 in the row.
  EXPECT_GT(DarkPixels(Preview(), QRect(150, RowY(1), 20, 12)), 5);

  asked.clear();
  // With rows 14 pixels high, G2 + 28 + 3 lands 3 pixels into the third row below G2.
  const int footY = w->Layout().G2 + 14 * 2 + 3; // the third foot line
  w->InputBox = [&](const QByteArray &caption, const QByteArray &prompt, const QByteArray &value) {
    asked << caption << prompt << value;
    // An empty optional is how the hook reports a cancelled box.
    return std::optional<QByteArray>();
  };
  // A click on a foot line opens the box but starts no drag, so ImageMouseDown returns false;
  // after the cancel the sixth line is empty.
  EXPECT_FALSE(w->ImageMouseDown(footY));
  EXPECT_EQ(asked.value(1), "Line 6");
  EXPECT_EQ(w->Tables().Lines[5], "");

  // Sent as stored: the first 24 characters.
  sim->ClearTranscript();
  w->BtSendClick();
  EXPECT_TRUE(EndSeen());
  // The head line command is "W1340", the line index and its stored text, here index 1 followed by
  // the 24 kept characters.
  EXPECT_TRUE(sim->Commands().contains("W13401123456789012345678901234"));
}

// The program's own input box: the field takes no more than a stored line, and the box is wide
// enough to show its whole title.
TEST_F(PrinterWindow, TheInputBoxTakesAtMostALinesLengthAndShowsItsTitle) {
  // The box is modal and blocks inside the mouse click, so a timer polling every 5 ms runs inside
  // the box's own event loop to type and confirm it.
  TFormprinter *w = Open();
  QString typed, title;
  int titleRoom = 0, titleWidth = 0;
  QTimer answer;
  answer.setInterval(5);
  QObject::connect(&answer, &QTimer::timeout, [&] {
    auto *box = qobject_cast<QInputDialog *>(QApplication::activeModalWidget());
    // The timer keeps polling until the box is active and visible, then stops so it acts only
    // once.
    if (!box || !box->isVisible()) return;
    answer.stop();
    auto *field = box->findChild<QLineEdit *>();
    ASSERT_TRUE(field);
    field->selectAll();
    // Of the 30 typed characters the field keeps 24, the length of a stored line.
    QTest::keyClicks(field, "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123");
    typed = field->text();
    title = box->windowTitle();
    titleWidth = box->fontMetrics().horizontalAdvance(title);
    titleRoom = box->width();
    // Return accepts the box, which lets the blocked mouse click return.
    QTest::keyClick(field, Qt::Key_Return);
  });
  answer.start();
  QTest::mouseClick(w->Image, Qt::LeftButton, {}, QPoint(50, RowY(1) + 3));
  EXPECT_EQ(typed, "ABCDEFGHIJKLMNOPQRSTUVWX");
  EXPECT_EQ(w->Tables().Lines[1], "ABCDEFGHIJKLMNOPQRSTUVWX");
  EXPECT_EQ(title, "Head / Foot lines");
  EXPECT_GT(titleRoom, titleWidth + 100); // the title bar's buttons take their own room
}

// Drags go through the window's own handlers, called with y coordinates; row 10 of listboxdw puts
// the value 10 in the table.
TEST_F(PrinterWindow, DropsMovesTrashAndTheTableSwitch) {
  TFormprinter *w = Open();
  const int q1 = w->Layout().Q1;
  // CO2 onto the second line of 0, 1, 3, ...
  w->listboxdw->setCurrentRow(10);
  w->listboxdwStartDrag();
  // A drop is accepted only from listboxdw and only at or below Q1; q1 - 1 is the last pixel above
  // the table lines.
  EXPECT_TRUE(w->ImageDragOver(w->listboxdw, q1 + 14));
  EXPECT_FALSE(w->ImageDragOver(w->listboxdw, q1 - 1));
  EXPECT_FALSE(w->ImageDragOver(w->ListBoxtab, q1 + 14));
  // The drop inserts at index 1 and shifts the rest down: 0, 1, 3, 4 becomes 0, 10, 1, 3, 4.
  w->ImageDragDrop(w->listboxdw, q1 + 14);
  EXPECT_EQ(std::vector<int>(w->Tables().Tables[0].begin(), w->Tables().Tables[0].begin() + 5),
            (std::vector<int> {0, 10, 1, 3, 4}));
  // The third line to the trash.
  EXPECT_TRUE(w->ImageMouseDown(q1 + 2 * 14 + 3));
  // Dropping on the trash removes index 2 and closes the gap, and the freed last place, index 15,
  // is set to 255.
  w->Image1DragDrop();
  EXPECT_EQ(std::vector<int>(w->Tables().Tables[0].begin(), w->Tables().Tables[0].begin() + 5),
            (std::vector<int> {0, 10, 3, 4, 10}));
  EXPECT_EQ(w->Tables().Tables[0][15], 255);
  // The date row to the trash changes nothing.
  const TPrinterTables before = w->Tables();
  EXPECT_TRUE(w->ImageMouseDown(RowY(4) + 3));
  w->Image1DragDrop();
  EXPECT_EQ(w->Tables(), before);

  // Print continues shows table 1; after the copy it shows what print once shows.
  const QImage once = Preview();
  // Print continues shows table 1 and marks itself by a bold font, taking the bold away from print
  // once.
  QTest::mouseClick(w->BtPrintcont, Qt::LeftButton);
  EXPECT_EQ(w->ShownTable(), 1);
  EXPECT_TRUE(w->BtPrintcont->font().bold());
  EXPECT_FALSE(w->BtPrintonce->font().bold());
  EXPECT_NE(Preview(), once);
  QTest::mouseClick(w->BtPrintonce, Qt::LeftButton);
  // With print once shown, RxSpeedButton1 copies table 0 into table 1, so print continues then
  // draws the same image; table 2 is left as it was.
  QTest::mouseClick(w->RxSpeedButton1, Qt::LeftButton);
  QTest::mouseClick(w->BtPrintcont, Qt::LeftButton);
  EXPECT_EQ(Preview(), once);
  EXPECT_EQ(w->Tables().Tables[1], w->Tables().Tables[0]);
  EXPECT_EQ(w->Tables().Tables[2], before.Tables[2]);
}

// Each case silences one read command, sets the main window's break-at-no-answer flag and checks
// whether the window survives.
TEST_F(PrinterWindow, ReadFailuresCloseAsTheirCommandSays) {
  const struct {
    const char *silenced;
    bool breakAtNoAnswer;
    bool staysOpen;
  } cases[] = {
      {"R13402", false, true},
      {"R13402", true, false},
      {"R1320101", false, false}, // a print table part closes the window in any case
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.silenced);
    SCOPED_TRACE(c.breakAtNoAnswer);
    // Settings and silences carry over between cases, so each one resets them first.
    main->SetBreakAtNoAnswer(c.breakAtNoAnswer);
    dialogs.entries.clear();
    sim->UnsilenceAll();
    sim->SilenceCommand(c.silenced);
    sim->ClearTranscript();
    OpenPrinterTablesWindow(false);
    Settle();
    // Each case shows exactly one information dialog with the no-answer text.
    EXPECT_EQ(dialogs.Texts('I'), QByteArrayList({StrError(Err::NoAnswer)}));
    // The read stops at the silenced command: nothing follows it, not even "W904".
    EXPECT_EQ(sim->Commands().last(), c.silenced);
    EXPECT_EQ(Window() != nullptr, c.staysOpen);
    EXPECT_FALSE(glb->Busy);
    // A window that stays is usable again and keeps the head lines read before the gap.
    if (Window()) {
      EXPECT_TRUE(Window()->Panel1->isEnabled());
      EXPECT_EQ(Window()->Tables().Lines[1], "Main street 1");
      // Closed here so the next case opens a new window.
      Window()->close();
      Settle();
    }
  }
}

// Send and printer check keep the window open after no answer even with the break flag set.
TEST_F(PrinterWindow, SendAndPrinterCheckStayOpenOnNoAnswer) {
  main->SetBreakAtNoAnswer(true);
  TFormprinter *w = Open();
  sim->SilenceCommand("W13401");
  sim->ClearTranscript();
  w->BtSendClick();
  Settle();
  ASSERT_TRUE(Window());
  EXPECT_EQ(sim->Commands(),
            QByteArrayList({"HFAYNUZ795", "W13400Heating service", "W1352951", "W13401Main street 1"}));
  EXPECT_EQ(dialogs.Texts('I'), QByteArrayList({StrError(Err::NoAnswer)}));
  EXPECT_TRUE(w->Panel1->isEnabled());

  sim->UnsilenceAll();
  sim->ClearTranscript();
  QTest::mouseClick(w->BtPrintercheck, Qt::LeftButton);
  // A printer check sends only these two commands, no "W904", and the simulator counts one test
  // print.
  EXPECT_EQ(sim->Commands(), QByteArrayList({"HFAYNUZ795", "W202"}));
  EXPECT_EQ(sim->State.TestPrints, 1);
  sim->SilenceCommand("W202");
  w->BtPrintercheckClick();
  Settle();
  ASSERT_TRUE(Window());
  // The second no-answer adds one more information dialog and the window still stands.
  EXPECT_EQ(dialogs.Texts('I').size(), 2);
  EXPECT_FALSE(sim->Commands().contains("W904"));
}

TEST_F(PrinterWindow, FilesAndTheUnattendedOpener) {
  TFormprinter *w = Open();
  QTemporaryDir dir;
  const QString path = dir.filePath("p.ptb");
  // The written file reads back into tables equal to the window's.
  w->WriteTableFile(path);
  TPrinterTables back;
  ASSERT_TRUE(ReadPrinterFile(path, back));
  EXPECT_EQ(back, w->Tables());
  QFile f(path);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  // Six head lines (the first "New head", five empty), then 4 and then "x" where a number belongs.
  f.write("New head\r\n\r\n\r\n\r\n\r\n\r\n4\r\nx\r\n");
  f.close();
  w->ReadTableFile(path);
  // The bad value gives one read error, yet the values before it are taken and shown in the
  // preview.
  EXPECT_EQ(dialogs.Texts('E'), QByteArrayList({StrError(Err::ReadError)}));
  EXPECT_EQ(w->Tables().Lines[0], "New head");
  EXPECT_EQ(w->Tables().Tables[0][0], 4);
  EXPECT_EQ(w->Tables().Tables[0][1], 1); // the instrument's, untouched
  EXPECT_GT(DarkPixels(Preview(), QRect(5, RowY(0), 50, 12)), 5);
  // A path in a folder that does not exist gives a write error.
  w->WriteTableFile(dir.filePath("no/folder/p.ptb"));
  EXPECT_EQ(dialogs.Texts('E').last(), StrError(Err::WriteError));
  w->close();
  Settle();

  sim->ClearTranscript();
  // The unattended opener leaves no window: it reads the default file and sends it in full, each
  // head line followed by "W1352951" and each of the three parts of the three tables followed by
  // "W1338764", then "W904".
  OpenPrinterTablesWindow(true);
  EXPECT_FALSE(Window());
  EXPECT_TRUE(EndSeen());
  TPrinterTables defaults;
  ASSERT_TRUE(ReadPrinterFile(QString(VT_PROGRAM_DIR) + "/default/default_print.ptb", defaults));
  QByteArrayList expected = {"HFAYNUZ795"};
  for (int i = 0; i < 6; ++i)
    expected << "W1340" + QByteArray::number(i) + defaults.Lines[size_t(i)] << "W1352951";
  for (int t = 0; t < 3; ++t)
    for (int p = 0; p < 3; ++p)
      expected << PrintPartWriteCommand(t, p, defaults.Tables[size_t(t)]) << "W1338764";
  EXPECT_EQ(sim->Commands(), expected << "W904");
  // Still only the two errors from above: the unattended send adds none.
  EXPECT_EQ(dialogs.Texts('E').size(), 2);
}

TEST_F(PrinterWindow, ClosingOrDeletingTheMainWindowMidTransferIsSafe) {
  // Answers are delayed three ticks so the close can land between a command and its answer.
  sim->SetAnswerDelay(3 * kTickMs);
  for (const int mode : {0, 1, 2, 3}) { // read, send, printer check; read with the main window deleted
    SCOPED_TRACE(mode);
    // A condition that is never true makes WaitFor wait out its whole timeout, letting late
    // answers from the previous mode arrive before FlushInput drops them.
    WaitFor([] { return false; }, 6);
    glb->FlushInput();
    // Mode 3 deleted the main window, so it is made again.
    if (!main) main = std::make_unique<TFormMain>(*glb);
    Open();
    sim->ClearTranscript();
    const QByteArray trigger[] = {"R1320100", "W1320001", "W202", "R13403"};
    // CloseDuring closes the window, or in mode 3 deletes the main window, once the trigger
    // command arrives, and then checks that the window is gone and Busy is cleared.
    CloseDuring(trigger[mode], mode == 3, [&](TFormprinter *w) {
      if (mode == 1)
        w->BtSendClick();
      else if (mode == 2)
        w->BtPrintercheckClick();
      else
        w->BtRefreshClick();
    });
    // An interrupted transfer never ends the exchange.
    EXPECT_FALSE(sim->Commands().contains("W904"));
  }
}
