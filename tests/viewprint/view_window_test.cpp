// The view tables window: the preview probed at its pixels, page switching, drops and the
// waste bin through the window, its transfers, file errors, the unattended opener and
// closing in the middle of a transfer.
#include "common/messages.h"
#include "common/text_helpers.h"
#include "ui/drag_widget.h"
#include "tables/view_window.h"
#include "window_fixture.h"
#include <QApplication>
#include <QFile>
#include <QListWidget>
#include <QPushButton>
#include <QStackedWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

namespace {
// Face is the palette's button colour, which the preview shows where nothing is painted.
class ViewWindow : public TableWindowFixture<TFormView> {
protected:
  QImage Preview() { return Window()->Image->grab().toImage(); }
  QRgb Face() { return QApplication::palette().color(QPalette::Button).rgb() & 0xFFFFFF; }
  static QRgb Rgb(const QImage &image, int x, int y) { return image.pixel(x, y) & 0xFFFFFF; }
};
} // namespace

// Only page 0 is set in the simulator so the first row and second place of the preview can be
// checked.
TEST_F(ViewWindow, RefreshDrawsThePageAsTheInstrumentShowsIt) {
  sim->State.Indexed["13000"] = "   4   3 255 255 255 255 255 255";
  OpenViewTablesWindow(false);
  TFormView *w = Window();
  ASSERT_TRUE(w);
  EXPECT_TRUE(EndSeen());
  EXPECT_EQ(w->windowTitle(), "View Tables");
  EXPECT_EQ(w->Tables().Pages[0][1], 3);
  EXPECT_TRUE(dialogs.entries.isEmpty());
  EXPECT_GE(w->width(), ScaleToScreen(568));
  EXPECT_GE(w->height(), ScaleToScreen(375));

  const QImage image = Preview();
  // The preview has a fixed 279 by 186 size, so x 278 is the frame's right line.
  ASSERT_EQ(image.size(), QSize(279, 186));
  const QRgb white = 0xFFFFFF, black = 0, grey = 0x808080;
  const struct {
    int x, y;
    QRgb colour;
  } probes[] = {
      {0, 50, black},    {278, 50, black}, {100, 0, black},    {100, 93, black},   {100, 94, black},
      {100, 147, black}, {3, 50, white},   {4, 85, white},     {272, 85, white},   {5, 77, grey},
      {100, 85, grey},   {271, 92, grey},  {100, 120, Face()}, {100, 160, Face()}, {100, 185, Face()},
  };
  // The probes pin the black frame, the white and grey fields and the button face below.
  for (const auto &p : probes) EXPECT_EQ(Rgb(image, p.x, p.y), p.colour) << p.x << "," << p.y;
  // "CO       0 ppm" at (5, 5), "O2     0.0 V% " at (5, 23); the empty places show nothing.
  EXPECT_GT(DarkPixels(image, QRect(5, 5, 20, 16)), 10);
  EXPECT_GT(DarkPixels(image, QRect(5, 23, 20, 16)), 10);
  // Place 3 holds 255 and the right column is empty, so those areas have no dark pixels.
  EXPECT_EQ(DarkPixels(image, QRect(5, 41, 130, 16)), 0);
  EXPECT_EQ(DarkPixels(image, QRect(149, 5, 125, 70)), 0);
}

// The notebook starts on its "S1_4" page; the fifth page button switches to "S5_6" and becomes the
// only checked button.
TEST_F(ViewWindow, GasPagesCodesBeyondTheTablesAndPageButtons) {
  OpenViewTablesWindow(false);
  TFormView *w = Window();
  EXPECT_TRUE(EndSeen());
  EXPECT_EQ(w->Notebook->currentWidget()->objectName(), "S1_4");
  QTest::mouseClick(w->PageButtons[4], Qt::LeftButton);
  EXPECT_EQ(w->CurrentPage(), 4);
  EXPECT_EQ(w->Notebook->currentWidget()->objectName(), "S5_6");
  EXPECT_TRUE(w->PageButtons[4]->isChecked());
  EXPECT_FALSE(w->PageButtons[0]->isChecked());
  // Page 5 of the instrument: gas rows CO, NO, SO2 and three empty rows.
  QImage image = Preview();
  // The header's black fills the top left corner of a gas page.
  EXPECT_EQ(Rgb(image, 16, 6), 0u); // the header's black background
  EXPECT_GT(DarkPixels(image, QRect(15, 23, 30, 16)), 10);
  EXPECT_GT(DarkPixels(image, QRect(15, 59, 30, 16)), 10);
  // The empty gas rows are left unpainted and show the button face.
  EXPECT_EQ(Rgb(image, 20, 100), Face());
  EXPECT_EQ(DarkPixels(image, QRect(15, 95, 250, 50)), 0);
  // The frame is whole on both gas pages, its bottom line included.
  for (int page : {4, 5}) {
    QTest::mouseClick(w->PageButtons[page], Qt::LeftButton);
    const QImage frame = Preview();
    for (const QPoint &at :
         {QPoint(100, 147), QPoint(20, 147), QPoint(260, 147), QPoint(0, 120), QPoint(278, 120)})
      EXPECT_EQ(Rgb(frame, at.x(), at.y()), 0u) << page + 1 << ": " << at.x() << "," << at.y();
  }
  QTest::mouseClick(w->PageButtons[4], Qt::LeftButton);

  // A code above 33 is drawn as code 33; a gas row above 5 as row 5.
  const auto region = [&](int code, int page) {
    TViewTables t;
    t.Pages[size_t(page)][0] = code;
    QTemporaryDir dir;
    QFile f(dir.filePath("t.vtb"));
    EXPECT_TRUE(f.open(QIODevice::WriteOnly));
    for (const TViewPage &p : t.Pages)
      for (int v : p) f.write(QByteArray::number(v) + "\r\n");
    f.close();
    w->ReadTableFile(f.fileName());
    w->BtS1Click(page);
    return Preview().copy(0, 0, 279, 40);
  };
  // Codes 40 and 33 draw the same and 32 draws otherwise, so higher codes are drawn as code 33; a
  // 9 on page 5 draws like a 5.
  EXPECT_EQ(region(40, 0), region(33, 0));
  EXPECT_NE(region(32, 0), region(33, 0));
  EXPECT_EQ(region(9, 5), region(5, 5));
  // The table file reads succeeded, so no dialog appeared.
  EXPECT_TRUE(dialogs.entries.isEmpty());
}

TEST_F(ViewWindow, DropsFromTheListsAndTheWasteBin) {
  OpenViewTablesWindow(false);
  TFormView *w = Window();
  EXPECT_TRUE(EndSeen());
  w->listboxdw->setCurrentRow(10);
  w->listboxdwStartDrag();
  // A drag is accepted only from a list, not from the preview itself.
  EXPECT_TRUE(w->ImageDragOver(w->listboxdw));
  EXPECT_FALSE(w->ImageDragOver(w->Image));
  const int darkBefore = DarkPixels(Preview(), QRect(149, 59, 125, 16));
  w->ImageDragDrop(w->listboxdw, QPoint(200, 60)); // right column, last row: place 8
  EXPECT_EQ(w->Tables().Pages[0][7], 10);
  EXPECT_NE(DarkPixels(Preview(), QRect(149, 59, 125, 16)), darkBefore);

  // A click on the first place starts a drag; the trash then empties it to 255 and its text is
  // gone.
  EXPECT_TRUE(w->ImageMouseDown(QPoint(10, 6)));
  w->Image1DragDrop();
  EXPECT_EQ(w->Tables().Pages[0][0], 255);
  EXPECT_EQ(DarkPixels(Preview(), QRect(5, 5, 130, 16)), 0);

  // The free row on page 5 starts no drag, while a drop far below the gas rows fills row 6, index
  // 5.
  w->BtS1Click(5);
  EXPECT_FALSE(w->ImageMouseDown(QPoint(20, 80))); // the free row starts no drag
  w->ListBoxtab->setCurrentRow(4);
  w->ListBoxtabStartDrag();
  w->ImageDragDrop(w->ListBoxtab, QPoint(20, 180));
  EXPECT_EQ(w->Tables().Pages[5][5], 4);
}

// Row 2 dropped into place 1 makes the first page write start "W13000   2".
TEST_F(ViewWindow, SendWritesThePagesAndTheUnattendedOpenerSendsTheDefaultFile) {
  OpenViewTablesWindow(false);
  TFormView *w = Window();
  EXPECT_TRUE(EndSeen());
  w->listboxdw->setCurrentRow(2);
  w->listboxdwStartDrag();
  w->ImageDragDrop(w->listboxdw, QPoint(5, 5));
  sim->ClearTranscript();
  QTest::mouseClick(w->BtSend, Qt::LeftButton);
  EXPECT_TRUE(EndSeen());
  QByteArrayList expected = {"HFAYNUZ795"};
  // The send writes every page, each followed by "W1319875", then "W904".
  for (int p = 0; p < 6; ++p) expected << ViewWriteCommand(p, w->Tables().Pages[size_t(p)]) << "W1319875";
  EXPECT_EQ(sim->Commands(), expected << "W904");
  EXPECT_TRUE(sim->Commands()[1].startsWith("W13000   2"));
  w->close();
  Settle();

  sim->ClearTranscript();
  // The unattended opener leaves no window and writes the default file; the simulator stores each
  // page's fields, the write command minus its first six characters.
  OpenViewTablesWindow(true);
  EXPECT_FALSE(Window());
  EXPECT_TRUE(EndSeen());
  TViewTables defaults;
  ASSERT_TRUE(ReadViewFile(QString(VT_PROGRAM_DIR) + "/default/default_view.vtb", defaults));
  for (int p = 0; p < 6; ++p)
    EXPECT_EQ(sim->State.Indexed["1300" + QByteArray::number(p)],
              ViewWriteCommand(p, defaults.Pages[size_t(p)]).mid(6));
  // Sending the default file shows no dialog.
  EXPECT_TRUE(dialogs.entries.isEmpty());
}

// The instrument's page 0 holds 10 at place 3, so the partial file read can be told from the
// values it changed.
TEST_F(ViewWindow, FileErrorsKeepWhatWasReadAndSayReadOrWriteError) {
  OpenViewTablesWindow(false);
  TFormView *w = Window();
  EXPECT_TRUE(EndSeen());
  QTemporaryDir dir;
  QFile f(dir.filePath("bad.vtb"));
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.write("4\r\n3\r\nCO\r\n");
  f.close();
  w->ReadTableFile(f.fileName());
  // "CO" fails the read after 4 and 3 are taken.
  EXPECT_EQ(dialogs.Texts('E'), QByteArrayList({StrError(Err::ReadError)}));
  EXPECT_EQ(w->Tables().Pages[0][0], 4);
  EXPECT_EQ(w->Tables().Pages[0][1], 3);
  EXPECT_EQ(w->Tables().Pages[0][2], 10); // the instrument's, untouched
  // A missing folder gives a write error, and a good path then writes tables that read back equal.
  w->WriteTableFile(dir.filePath("no/folder/x.vtb"));
  EXPECT_EQ(dialogs.Texts('E').last(), StrError(Err::WriteError));
  const QString good = dir.filePath("good.vtb");
  w->WriteTableFile(good);
  TViewTables back;
  ASSERT_TRUE(ReadViewFile(good, back));
  EXPECT_EQ(back, w->Tables());
}

// Page 3's read goes unanswered; the window stays only when the break flag is off.
TEST_F(ViewWindow, NoAnswerClosesOnlyWithBreakAtNoAnswer) {
  for (const bool breakAtNoAnswer : {true, false}) {
    SCOPED_TRACE(breakAtNoAnswer);
    main->SetBreakAtNoAnswer(breakAtNoAnswer);
    dialogs.entries.clear();
    sim->UnsilenceAll();
    sim->SilenceCommand("R13003");
    sim->ClearTranscript();
    OpenViewTablesWindow(false);
    Settle();
    EXPECT_EQ(dialogs.Texts('I'), QByteArrayList({StrError(Err::NoAnswer)}));
    // The stopped read never ends the exchange.
    EXPECT_FALSE(sim->Commands().contains("W904"));
    EXPECT_EQ(Window() != nullptr, !breakAtNoAnswer);
    if (Window()) {
      EXPECT_TRUE(Window()->Panel1->isEnabled());
      EXPECT_EQ(Window()->Tables().Pages[2][0], 16); // read before the gap
      // The window's tables start with 255, which the unread page 3 keeps.
      EXPECT_EQ(Window()->Tables().Pages[3][0], 255);
      Window()->close();
      Settle();
    }
  }
}

// Mode 0 closes during a refresh at "R13001", mode 1 during a send at "W13001", mode 2 deletes the
// main window during that send.
TEST_F(ViewWindow, ClosingOrDeletingTheMainWindowMidTransferIsSafe) {
  sim->SetAnswerDelay(3 * kTickMs);
  for (const int mode : {0, 1, 2}) {
    SCOPED_TRACE(mode);
    // Waiting out the full timeout and flushing input drops late answers from the previous mode.
    WaitFor([] { return false; }, 6);
    glb->FlushInput();
    if (!main) main = std::make_unique<TFormMain>(*glb);
    OpenViewTablesWindow(false);
    EXPECT_TRUE(EndSeen());
    sim->ClearTranscript();
    CloseDuring(mode == 0 ? "R13001" : "W13001", mode == 2, [&](TFormView *w) {
      if (mode == 0)
        w->BtRefreshClick();
      else
        w->BtSendClick();
    });
    // However the transfer was cut, it never ends the exchange.
    EXPECT_FALSE(sim->Commands().contains("W904"));
  }
}
