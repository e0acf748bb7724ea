// The online display against the simulated instrument: "W904" on activation, the port read
// only while active, labels and main window status, inactivity, silence, hang-up, the CSV
// recording and the trend.
#include "app/main_window.h"
#include "common/clock.h"
#include "common/messages.h"
#include "common/text_helpers.h"
#include "link_fixture.h"
#include "live/online_trend_widget.h"
#include "live/online_value_widget.h"
#include "live/onlineview_window.h"
#include "sim/sim_live.h"
#include <QApplication>
#include <QDialog>
#include <QFile>
#include <QLabel>
#include <QMdiArea>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

namespace {

// Opens the main window and the online window against the simulated instrument, with the window's
// own poll timer stopped, so each tick is driven by hand.
class Onlineview : public LinkFixture {
protected:
  void SetUp() override {
    LinkFixture::SetUp();
    TSimLive::Of(*sim)->SetOnlinePeriod(5);
    main = std::make_unique<TFormMain>(*glb);
    main->resize(1000, 700);
    main->show();
    main->activateWindow();
    // The online window reacts to activation (it sends "W904"), so the main window must really be
    // active first.
    ASSERT_TRUE(QTest::qWaitForWindowActive(main.get()));
    OpenOnlineviewWindow();
    ASSERT_TRUE(Window());
    // The tests drive the poll themselves.
    Window()->Timer1->stop();
  }
  // The main window goes first, then deferred deletes are flushed so closed child windows are gone
  // before the link is torn down. SetClock({}) undoes a clock a test may have fixed.
  void TearDown() override {
    main.reset();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    SetClock({});
    LinkFixture::TearDown();
  }
  // Null once the online window has been closed.
  static TFormOnlineview *Window() { return InstanceSlot<TFormOnlineview>(); }

  // Polls until the condition holds (each pass one tick of the window).
  bool PollUntil(const std::function<bool()> &condition) {
    // Timer1 is stopped, so each WaitFor pass runs exactly one tick by hand. The null check lets a
    // pass run after the window has closed.
    return WaitFor([&] {
      if (Window()) Window()->Timer1Timer();
      return condition();
    });
  }
  static QString Name(int slot) { return Window()->NameLabels[size_t(slot)]->text(); }
  static QString Value(int slot) { return Window()->ValueLabels[size_t(slot)]->text(); }

  // Adds and activates another MDI child, which makes the online window inactive.
  TChildWindow *ActivateOther() {
    auto *other = new TChildWindow("Other");
    AddChildWindow(other);
    other->show();
    main->Mdi()->setActiveSubWindow(other);
    return other;
  }

  std::unique_ptr<TFormMain> main;
};

} // namespace

TEST_F(Onlineview, ActivationSendsW904AndTheLinesFillTheLabels) {
  ASSERT_TRUE(WaitFor([&] { return sim->Commands().contains("W904"); }));
  // The activation sends nothing but one "W904" with its carriage return.
  EXPECT_EQ(sim->Received(), "W904\r");
  // Ticks until LinkState reaches 2 and a value is shown. In this test that state goes with the
  // "Active" status and "Online" in the main window.
  ASSERT_TRUE(PollUntil([] { return Window()->Model().LinkState() == 2 && !Value(0).isEmpty(); }));
  EXPECT_EQ(Name(0), "TAir");
  EXPECT_EQ(Name(2), "O2");
  EXPECT_EQ(Name(12), "");
  EXPECT_TRUE(Value(0).endsWith(QString::fromUtf8(" °C "))) << qPrintable(Value(0));
  EXPECT_TRUE(Value(0).contains(',')) << qPrintable(Value(0));
  EXPECT_EQ(Window()->LabelStatus->text(), "Active");
  EXPECT_EQ(main->LabelRs232->text(), "Online");
  // The main window's lamp is bright green while the online window is active.
  EXPECT_EQ(main->Shapers232out->BrushColor(), QColor(0, 255, 0));
  // The labels were found by name.
  EXPECT_EQ(Window()->ValueLabels[15]->objectName(), "LabelMw16");
}

TEST_F(Onlineview, InactiveItLeavesThePortAloneAndSaysNotActive) {
  ASSERT_TRUE(PollUntil([] { return Window()->Model().LinkState() == 2; }));
  // A short Timer3 interval lets the "Not Active" change come quickly after deactivation.
  Window()->Timer3->setInterval(10);
  TChildWindow *other = ActivateOther();
  Window()->Timer1Timer();
  EXPECT_TRUE(Window()->Timer3->isActive());
  // Bytes now wait in the driver for whoever reads next.
  ASSERT_TRUE(WaitFor([&] { return glb->Serial.DataAvailable(); }));
  // The window no longer reads the port: what it held stays unchanged and the bytes stay in the
  // driver for the next reader.
  const QByteArray pending = Window()->Model().Pending();
  ASSERT_TRUE(WaitFor([&] { return Window()->LabelStatus->text() == "Not Active"; }));
  EXPECT_FALSE(Window()->Timer3->isActive());
  for (int k = 0; k < 16; ++k) EXPECT_EQ(Value(k), "--");
  EXPECT_EQ(Name(0), "TAir");
  EXPECT_EQ(main->LabelRs232->text(), "-");
  // Inactive, the lamp goes back to dark green and the main window's label to "-".
  EXPECT_EQ(main->Shapers232out->BrushColor(), QColor(0, 128, 0));
  EXPECT_EQ(Window()->Model().Pending(), pending);
  EXPECT_TRUE(glb->Serial.DataAvailable());

  sim->ClearTranscript();
  main->Mdi()->setActiveSubWindow(Window());
  ASSERT_TRUE(WaitFor([&] { return !sim->Commands().isEmpty(); }));
  // Activating again sends one "W904" and nothing else.
  EXPECT_EQ(sim->Commands(), QByteArrayList {"W904"});
  ASSERT_TRUE(PollUntil([] { return Window()->LabelStatus->text() == "Active" && Value(0) != "--"; }));
  other->close();
}

TEST_F(Onlineview, ATransferOfAnotherWindowKeepsItsAnswersAndItsServiceExchange) {
  ASSERT_TRUE(WaitFor([&] { return sim->Commands().contains("W904"); }));
  TChildWindow *other = ActivateOther();
  sim->ClearTranscript();
  // Busy marks a transfer by another window. While it is set, ticks neither read the port nor send
  // "W904".
  glb->Busy = true; // another window's transfer
  main->Mdi()->setActiveSubWindow(Window());
  sim->Inject("*3\r20.9\r");
  ASSERT_TRUE(WaitFor([&] { return glb->Serial.DataAvailable(); }));
  Window()->Timer1Timer();
  // The injected answer is still in the driver, and LinkState stays 0.
  EXPECT_TRUE(glb->Serial.DataAvailable()); // left for the transfer
  EXPECT_EQ(Window()->Model().LinkState(), 0);
  glb->Busy = false;
  Window()->Timer1Timer(); // the transfer has ended: now "W904", then reading
  ASSERT_TRUE(WaitFor([&] { return sim->Commands().contains("W904"); }));
  EXPECT_EQ(sim->Commands(), QByteArrayList {"W904"});
  other->close();
}

TEST_F(Onlineview, ASilentInstrumentStaysAtNoDataWhileTheLampIsLit) {
  sim->SetSilent(true);
  // After the first names line the simulated instrument stays quiet.
  TSimLive::Of(*sim)->SetOnlinePeriod(1000000); // one names line now, then nothing
  // What the output sent since the activation is taken; silence brings it back to "No data".
  ASSERT_TRUE(PollUntil([] { return Window()->Model().LinkState() == 2; }));
  // After the lines sent since activation are taken, silence drops LinkState to 0.
  ASSERT_TRUE(PollUntil([] { return Window()->Model().LinkState() == 0; }));
  // One empty line brings state 1 ("Wait..."). Counting from the tick that saw state 1, ticks 1 to
  // 29 keep "Wait..." and tick 30 shows "No data".
  sim->Inject("\r"); // one empty line, then silence: back to "No data" after 30 ticks
  ASSERT_TRUE(PollUntil([] { return Window()->Model().LinkState() == 1; }));
  for (int tick = 1; tick < 30; ++tick) Window()->Timer1Timer();
  EXPECT_EQ(Window()->LabelStatus->text(), "Wait...");
  Window()->Timer1Timer();
  EXPECT_EQ(Window()->LabelStatus->text(), "No data");
  // "No data" does not dim the lamp: it stays bright green.
  EXPECT_EQ(main->Shapers232out->BrushColor(), QColor(0, 255, 0));
}

TEST_F(Onlineview, HangUpIsShownAndTheWindowStaysUsable) {
  ASSERT_TRUE(PollUntil([] { return Window()->Model().LinkState() == 2; }));
  // After the hang-up, the trend button and a further tick must still work.
  sim->HangUp();
  ASSERT_TRUE(PollUntil([] { return Window()->LabelStatus->text() == "Line lost"; }));
  Window()->BtTrend->click();
  Window()->Timer1Timer();
  QPointer<TFormOnlineview> window = Window();
  window->BtExit->click();
  // BtExit closes the window through a deferred delete, so the QPointer is null only after the
  // flush.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_TRUE(window.isNull());
  EXPECT_EQ(main->LabelRs232->text(), "-");
  EXPECT_EQ(main->Shapers232out->BrushColor(), QColor(0, 128, 0));
}

TEST_F(Onlineview, RecordingWritesEveryValuesLineAsItComes) {
  // A fixed clock makes each recorded line start with the same known time.
  SetClock([] { return QDateTime(QDate(2026, 3, 1), QTime(10, 0, 0, 250)); });
  QTemporaryDir dir;
  const QString path = dir.filePath("online.csv");
  ASSERT_TRUE(Window()->StartRecording(path));
  EXPECT_TRUE(Window()->BtRecord->isChecked());
  TSimLive *live = TSimLive::Of(*sim);
  // Waits for at least three values lines from the instrument.
  ASSERT_TRUE(PollUntil([&] { return live->ValuesLinesSent() >= 3 && Window()->Model().LinkState() == 2; }));
  // Read while still recording: every line so far is complete on disk.
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  // Split on '\n' only, so each line keeps its '\r'. A file that ends with a line end gives an
  // empty last element.
  const QByteArrayList lines = file.readAll().split('\n');
  file.close();
  ASSERT_GE(lines.size(), 3);
  EXPECT_EQ(lines[0], "\xEF\xBB\xBF"
                      "Time,TAir [\xC2\xB0"
                      "C],TGas [\xC2\xB0"
                      "C],O2 [V%],CO2 [V%],CO [ppm],NO [ppm],NOx [ppm],Lmbda,"
                      "Eta [%],Qa [%],P [hPa],TTau [\xC2\xB0"
                      "C]\r");
  EXPECT_TRUE(lines[1].startsWith("2026-03-01 10:00:00.250,")) << lines[1].constData();
  // 12 commas give 13 columns: the time and the 12 quantities in the header.
  EXPECT_EQ(lines[1].count(','), 12);
  EXPECT_TRUE(lines.last().isEmpty()); // ends with a whole line
  // Clicking the checked record button stops the recording and unchecks it.
  Window()->BtRecord->click();
  EXPECT_FALSE(Window()->Recording());
  EXPECT_FALSE(Window()->BtRecord->isChecked());

  EXPECT_FALSE(Window()->StartRecording(dir.filePath("missing/online.csv")));
  // A failed start shows exactly one error message.
  EXPECT_EQ(dialogs.Texts('E').size(), 1);
}

TEST_F(Onlineview, TrendShowsTheChosenSlotsAndRedrawsAtMostOncePerTick) {
  QTest::mouseClick(Window()->BtTrend, Qt::LeftButton);
  ASSERT_TRUE(Window()->Trend()->isVisible());
  int ticks = 0;
  // Counts ticks so the redraws can be compared with them.
  ASSERT_TRUE(PollUntil([&] {
    ++ticks;
    return Window()->History().Size() >= 5;
  }));
  // At most one trend redraw per tick.
  EXPECT_LE(Window()->Redraws(), ticks);
  EXPECT_GT(Window()->Redraws(), 0);
  TOnlineTrend *trend = Window()->Trend();
  trend->grab();
  EXPECT_GE(trend->PointsDrawn(2), 5);
  EXPECT_TRUE(trend->LegendText(2).startsWith("O2 V%  ")) << trend->LegendText(2).toStdString();
  EXPECT_EQ(trend->PointsDrawn(15), 0); // empty slot

  // Clicking a value box takes its slot out of the trend. After one tick slot 2 has no points,
  // while slot 3 still draws.
  QTest::mouseClick(Window()->ValueLabels[2], Qt::LeftButton);
  EXPECT_FALSE(Window()->Chosen(2));
  Window()->Timer1Timer();
  trend->grab();
  EXPECT_EQ(trend->PointsDrawn(2), 0);
  EXPECT_GE(trend->PointsDrawn(3), 5);
}

// The boxes in the trend carry their line's colour; the clicked box is framed, the others
// not, and the trend's axis shows the clicked quantity.
TEST_F(Onlineview, ValueBoxesShowTheirTrendColourAndTheSelection) {
  QTest::mouseClick(Window()->BtTrend, Qt::LeftButton);
  ASSERT_TRUE(PollUntil([] { return Window()->History().Size() >= 2; }));
  // A negative x counts from the box's right edge. y is always the middle row.
  auto pixel = [](int slot, QPoint at) {
    QLabel *box = Window()->ValueLabels[size_t(slot)];
    return box->grab().toImage().pixelColor(at.x() < 0 ? box->width() + at.x() : at.x(), box->height() / 2);
  };
  // The mark is sampled in the middle of the colour mark, the frame 2 px in from the left and 3 px
  // in from the right.
  const QPoint mark(4 + TValueBox::kMarkWidth / 2, 0), frame(2, 0), rightFrame(-3, 0);
  // Dark blue: what the mark area shows once a slot is out of the trend.
  const QColor background(0, 0, 64);
  EXPECT_EQ(pixel(5, mark), TOnlineTrend::SlotColour(5));
  EXPECT_EQ(pixel(6, mark), TOnlineTrend::SlotColour(6));
  EXPECT_NE(pixel(5, frame), TValueBox::SelectionColour());

  // One click both takes slot 5 out of the trend and selects it with a frame on both sides.
  QTest::mouseClick(Window()->ValueLabels[5], Qt::LeftButton); // out of the trend, selected
  EXPECT_EQ(pixel(5, mark), background);
  EXPECT_EQ(pixel(5, frame), TValueBox::SelectionColour());
  EXPECT_EQ(pixel(5, rightFrame), TValueBox::SelectionColour());
  QTest::mouseClick(Window()->ValueLabels[6], Qt::LeftButton); // the selection moves on
  EXPECT_NE(pixel(5, frame), TValueBox::SelectionColour());
  EXPECT_EQ(pixel(6, frame), TValueBox::SelectionColour());
  QTest::mouseClick(Window()->ValueLabels[6], Qt::LeftButton); // back in, still selected
  EXPECT_EQ(pixel(6, mark), TOnlineTrend::SlotColour(6));
  EXPECT_EQ(pixel(6, frame), TValueBox::SelectionColour());
  // The axis follows the last clicked box once the trend has redrawn.
  Window()->Timer1Timer();
  ASSERT_TRUE(PollUntil([] { return Window()->Redraws() > 0; }));
  Window()->Trend()->grab();
  EXPECT_EQ(Window()->Trend()->AxisSlot(), 6);
}

// At the main window's first-start size the window with its trend stays inside the workspace.
TEST_F(Onlineview, TheTrendFitsTheWorkspaceOfTheDefaultMainWindow) {
  // The main window at its first-start size, scaled to the screen.
  main->resize(ScaleToScreen(800), ScaleToScreen(560));
  QCoreApplication::processEvents();
  QTest::mouseClick(Window()->BtTrend, Qt::LeftButton);
  QCoreApplication::processEvents();
  const QRect workspace = main->Mdi()->viewport()->rect();
  EXPECT_TRUE(workspace.contains(Window()->geometry())) << Window()->geometry().height() << " in "
                                                         << workspace.height();
  const QRect trend(Window()->Trend()->mapTo(main->Mdi()->viewport(), QPoint(0, 0)), Window()->Trend()->size());
  EXPECT_TRUE(workspace.contains(trend));
  EXPECT_GE(trend.height(), 150);
  QTest::mouseClick(Window()->BtTrend, Qt::LeftButton);
  EXPECT_FALSE(Window()->Trend()->isVisible());
  // Hiding the trend returns the window to its scaled height of 390.
  EXPECT_EQ(Window()->height(), ScaleToScreen(390));
}

// The recording's file dialog does not stop the display: values and trend go on behind it.
TEST_F(Onlineview, TheTrendKeepsDrawingWhileTheFileDialogIsOpen) {
  QTest::mouseClick(Window()->BtTrend, Qt::LeftButton);
  // A real 5 ms timer, because the file dialog runs its own event loop and manual ticks cannot
  // reach it.
  Window()->Timer1->start(5);
  ASSERT_TRUE(WaitFor([] { return Window()->Redraws() > 0; }));
  int redrawsAtOpen = -1, redrawsAtClose = -1;
  QElapsedTimer waited;
  QTimer poll;
  // Fires inside the dialog's loop. It notes the redraw count when the dialog first appears, then
  // rejects the dialog after three more redraws or after 3 s.
  QObject::connect(&poll, &QTimer::timeout, [&] {
    QWidget *dialog = QApplication::activeModalWidget();
    if (!dialog) return;
    if (redrawsAtOpen < 0) {
      redrawsAtOpen = Window()->Redraws();
      waited.start();
    }
    if (Window()->Redraws() >= redrawsAtOpen + 3 || waited.elapsed() > 3000) {
      redrawsAtClose = Window()->Redraws();
      qobject_cast<QDialog *>(dialog)->reject();
    }
  });
  poll.start(10);
  // Blocks until the poll timer rejects the dialog.
  QTest::mouseClick(Window()->BtRecord, Qt::LeftButton);
  poll.stop();
  ASSERT_GE(redrawsAtOpen, 0);
  EXPECT_GE(redrawsAtClose, redrawsAtOpen + 3);
  // A rejected file dialog starts no recording.
  EXPECT_FALSE(Window()->Recording());
}

TEST_F(Onlineview, QuittingWithTheWindowOpenAndRecordingDoesNotCrash) {
  QTemporaryDir dir;
  ASSERT_TRUE(Window()->StartRecording(dir.filePath("online.csv")));
  Window()->Timer1->start(5);
  ASSERT_TRUE(WaitFor([] { return Window()->Model().LinkState() == 2; }));
  // Closing the main window must also end the recording and the online window; after the flush no
  // instance is left.
  main->close();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_FALSE(InstanceSlot<TFormOnlineview>());
}
