// The screen dump window against the simulated instrument: the picture drawn from the rows,
// the automatic refresh rules, COPY and SAVE, the failure message, and closing it while it
// reads at the fast speed.
#include "app/main_window.h"
#include "common/messages.h"
#include "link_fixture.h"
#include "live/screenview_window.h"
#include "live_support.h"
#include "sim/sim_live.h"
#include <QCheckBox>
#include <QClipboard>
#include <QGuiApplication>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

namespace {

class Screenview : public LinkFixture {
protected:
  // Opens the main window with the screen dump window inside it.
  void SetUp() override {
    LinkFixture::SetUp();
    main = std::make_unique<TFormMain>(*glb);
    main->resize(1000, 700);
    main->show();
    OpenScreenviewWindow();
    ASSERT_TRUE(Window());
  }
  // The main window is destroyed and deferred deletes flushed before the link fixture ends.
  void TearDown() override {
    main.reset();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    LinkFixture::TearDown();
  }
  static TFormScreenview *Window() { return InstanceSlot<TFormScreenview>(); }
  TSimLive &Live() { return *TSimLive::Of(*sim); }

  // The picture the window must show for a display: frame, margin, 2 x 2 blocks.
  static QImage Expected(const TScreenDump &dump) {
    // White picture with a 1 px black frame. Each dark dot (x, y) becomes a 2 x 2 block at (10 +
    // 2x, 10 + 2y), so dot (0, 63) covers rows 136 and 137.
    QImage image(TFormScreenview::kPictureWidth, TFormScreenview::kPictureHeight, QImage::Format_RGB32);
    image.fill(Qt::white);
    for (int x = 0; x < image.width(); ++x) {
      image.setPixel(x, 0, qRgb(0, 0, 0));
      image.setPixel(x, image.height() - 1, qRgb(0, 0, 0));
    }
    for (int y = 0; y < image.height(); ++y) {
      image.setPixel(0, y, qRgb(0, 0, 0));
      image.setPixel(image.width() - 1, y, qRgb(0, 0, 0));
    }
    for (int y = 0; y < Screen::kHeight; ++y)
      for (int x = 0; x < Screen::kWidth; ++x)
        if (dump.Dark(x, y))
          for (int d = 0; d < 4; ++d) image.setPixel(10 + 2 * x + d % 2, 10 + 2 * y + d / 2, qRgb(0, 0, 0));
    return image;
  }

  std::unique_ptr<TFormMain> main;
};

} // namespace

TEST_F(Screenview, ShortAnswersWithFirstField128DrawOneBlockPerRow) {
  // Each row answers "128" only: the leftmost dot dark, the missing fields light.
  sim->AddHandler("R951", [](const QByteArray &) -> TSimInstrument::TAnswer { return QByteArray("128"); });
  Window()->BtGet->click();
  const QImage &picture = Window()->Picture();
  EXPECT_EQ(picture.pixel(10, 10), qRgb(0, 0, 0));
  EXPECT_EQ(picture.pixel(11, 11), qRgb(0, 0, 0));
  // x = 12 is the second dot of row 0, which is light.
  EXPECT_EQ(picture.pixel(12, 10), qRgb(255, 255, 255));
  EXPECT_EQ(picture.pixel(9, 10), qRgb(255, 255, 255));
  // Row 63's block ends at y = 137, and y = 138 is the white margin.
  EXPECT_EQ(picture.pixel(10, 137), qRgb(0, 0, 0));
  EXPECT_EQ(picture.pixel(10, 138), qRgb(255, 255, 255));
  EXPECT_EQ(picture, Expected(Window()->Dump()));
  // A reading that completes shows no message.
  EXPECT_TRUE(dialogs.entries.isEmpty());
}

TEST_F(Screenview, TheSimulatedDisplayArrivesWholeAndCanBeSavedAndCopied) {
  // COPY before any reading: the white picture with its frame.
  Window()->BtCopy->click();
  EXPECT_EQ(QGuiApplication::clipboard()->image().convertToFormat(QImage::Format_RGB32),
            Expected(TScreenDump()));

  Window()->BtGet->click();
  TScreenDump fromSim;
  // The expected picture is built by decoding the instrument's own row answers.
  for (int row = 0; row < Screen::kHeight; ++row) fromSim.SetRow(row, DecodeScreenRow(Live().RowAnswer(row)));
  EXPECT_EQ(Window()->Picture(), Expected(fromSim));
  Window()->BtCopy->click();
  EXPECT_EQ(QGuiApplication::clipboard()->image().convertToFormat(QImage::Format_RGB32), Window()->Picture());

  QTemporaryDir dir;
  const QString path = dir.filePath("screen.png");
  ASSERT_TRUE(Window()->SavePicture(path));
  EXPECT_EQ(QImage(path).convertToFormat(QImage::Format_RGB32), Window()->Picture());
  // Saving into a directory that does not exist fails.
  EXPECT_FALSE(Window()->SavePicture(dir.filePath("missing/screen.png")));
}

TEST_F(Screenview, AMissingRowShowsOnePlainMessageAndBreakClosesTheWindow) {
  for (bool breakAtNoAnswer : {false, true}) {
    SCOPED_TRACE(breakAtNoAnswer);
    // A pass with breakAtNoAnswer closes the window, so it is reopened when needed.
    if (!Window()) OpenScreenviewWindow();
    main->SetBreakAtNoAnswer(breakAtNoAnswer);
    dialogs.entries.clear();
    // Row 10 gets no answer while reading at the fast speed.
    sim->SilenceCommand(Screen::ReadRowCommand(10));
    Window()->cbfast->setChecked(true);
    QPointer<TFormScreenview> window = Window();
    window->BtGet->click();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ASSERT_EQ(dialogs.entries.size(), 1);
    EXPECT_EQ(dialogs.entries[0].kind, 'P');
    // One plain 'P' message with StrError(18), and the port back at 9600.
    EXPECT_EQ(dialogs.entries[0].text, StrError(18));
    EXPECT_EQ(PortSpeed(*glb), 9600);
    // The window closes only when breakAtNoAnswer is set. Otherwise Get is usable again.
    EXPECT_EQ(window.isNull(), breakAtNoAnswer);
    if (window) {
      EXPECT_TRUE(window->BtGet->isEnabled());
    }
    sim->UnsilenceAll();
  }
}

TEST_F(Screenview, FastWithASilentInstrumentLeavesThePortAt9600) {
  sim->SetSilent(true);
  Window()->cbfast->setChecked(true);
  Window()->BtGet->click();
  EXPECT_EQ(dialogs.Texts('P'), QByteArrayList {StrError(18)});
  EXPECT_EQ(dialogs.entries.size(), 1);
  EXPECT_EQ(glb->BaudRate(), 9600);
  EXPECT_EQ(PortSpeed(*glb), 9600);
  ASSERT_TRUE(WaitFor([&] { return sim->Received().endsWith("W90502\rR000\r"); }));
  // Login, switch to fast, then back to normal: no row command is sent to a silent instrument.
  EXPECT_EQ(sim->Received(), "HFAYNUZ795\rW90505\rR000\rW90502\rR000\r");
}

TEST_F(Screenview, AutoRefreshDisablesGetAndReadsAgainAfterThePause) {
  TFormScreenview *w = Window();
  // A 5 ms interval keeps the pause between automatic readings short.
  w->Timer1->setInterval(5);
  w->BtAuto->click();
  EXPECT_TRUE(w->AutoRefresh());
  EXPECT_FALSE(w->BtGet->isEnabled());
  EXPECT_EQ(w->BtAuto->palette().color(QPalette::ButtonText), QColor(255, 0, 0));
  // Auto disables Get, turns its own text red and counts down from 1.
  EXPECT_EQ(w->Countdown(), 1);
  auto readings = [&] { return sim->Commands().count(Screen::ReadRowCommand(63)); };
  // Two complete readings are counted by the row 63 command.
  ASSERT_TRUE(WaitFor([&] { return readings() == 2; }, 2000));
  EXPECT_FALSE(w->BtGet->isEnabled());
  // After a reading the countdown starts again at kAutoPause.
  EXPECT_EQ(w->Countdown(), TFormScreenview::kAutoPause);

  // Switching auto off stops the timer, enables Get and turns the text black. No further reading
  // arrives within 50 ms.
  w->BtAuto->click();
  EXPECT_FALSE(w->AutoRefresh());
  EXPECT_FALSE(w->Timer1->isActive());
  EXPECT_TRUE(w->BtGet->isEnabled());
  EXPECT_EQ(w->BtAuto->palette().color(QPalette::ButtonText), QColor(0, 0, 0));
  const int before = readings();
  QTest::qWait(50);
  EXPECT_EQ(readings(), before);
}

TEST_F(Screenview, ClosingWhileReadingFastEndsAtNormalSpeedWithoutACrash) {
  Window()->cbfast->setChecked(true);
  QPointer<TFormScreenview> window = Window();
  // Closes the window as soon as the instrument receives the command for row 10.
  QObject::connect(sim.get(), &TSimInstrument::CommandReceived, window, [window](const QByteArray &command) {
    if (command == Screen::ReadRowCommand(10) && window) window->close();
  });
  window->BtGet->click();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_TRUE(window.isNull());
  EXPECT_FALSE(InstanceSlot<TFormScreenview>());
  EXPECT_TRUE(dialogs.entries.isEmpty());
  // Closing must not leave Abort set for later transfers.
  EXPECT_FALSE(glb->Abort);
  EXPECT_EQ(PortSpeed(*glb), 9600);
  // The instrument is still switched back to the normal speed.
  ASSERT_TRUE(WaitFor([&] { return sim->Received().endsWith("W90502\rR000\r"); }));
  // The reading stops before its last row.
  EXPECT_LT(sim->Commands().count(Screen::ReadRowCommand(63)), 1);
}

TEST_F(Screenview, QuittingWhileReadingFastDoesNotCrash) {
  Window()->cbfast->setChecked(true);
  TFormMain *frame = main.get();
  // Closes the whole main window once the command for row 5 arrives.
  QObject::connect(sim.get(), &TSimInstrument::CommandReceived, frame, [frame](const QByteArray &command) {
    if (command == Screen::ReadRowCommand(5)) frame->close();
  });
  Window()->BtGet->click();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  // Even then, the port ends at 9600.
  EXPECT_EQ(PortSpeed(*glb), 9600);
}
