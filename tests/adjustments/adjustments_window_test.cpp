// The adjustments window driven offscreen against the simulated instrument.
#include "app/language.h"
#include "app/main_window.h"
#include "common/clock.h"
#include "common/messages.h"
#include "link_fixture.h"
#include "tables/adjustments_window.h"
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>

namespace {
const QDateTime kNow(QDate(2025, 3, 7), QTime(9, 5, 3));

class AdjustWindow : public LinkFixture {
protected:
  void SetUp() override {
    LinkFixture::SetUp();
    SetClock([] { return kNow; });
    glb->Settings.ProgramFolder = QString(VT_PROGRAM_DIR) + "/";
    main = std::make_unique<TFormMain>(*glb);
  }
  void TearDown() override {
    if (TFormadjust *w = Window()) w->close();
    Settle();
    main.reset();
    SetClock({});
    LinkFixture::TearDown();
  }

  static TFormadjust *Window() { return InstanceSlot<TFormadjust>(); }
  // Lets deferred deletions happen.
  static void Settle() {
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
  }
  // The window has been released (or was never there).
  static bool Released() {
    Settle();
    return Window() == nullptr;
  }

  std::unique_ptr<TFormMain> main;
};
} // namespace

TEST_F(AdjustWindow, RefreshFillsTheControlsAndTheClockFadesAfterTenTicks) {
  sim->State.Parameters[124] = "255";
  sim->State.Parameters[128] = "309";
  OpenAdjustmentsWindow(false);
  TFormadjust *w = Window();
  ASSERT_TRUE(w);
  EXPECT_EQ(w->cbBacklight->currentText(), "Auto");
  EXPECT_TRUE(w->cbStandby->isChecked() && w->cbKeyBeep->isChecked() && w->cbPumpAuto->isChecked() &&
              w->cbBrennwert->isChecked());
  EXPECT_EQ(w->cbPdamping->currentText(), "Mid");
  EXPECT_EQ(w->cbLanguage->currentText(), "German");
  EXPECT_DOUBLE_EQ(w->EditNoxFactor->value(), 1.00);
  EXPECT_TRUE(w->LabelTime->text().contains(":05:03")) << qPrintable(w->LabelTime->text());
  EXPECT_TRUE(w->Timer1->isActive());
  EXPECT_EQ(QApplication::overrideCursor(), nullptr);
  EXPECT_TRUE(dialogs.entries.isEmpty());

  // The real timer, shortened: the label turns to "-" on exactly the tenth tick.
  std::vector<std::string> seen;
  QObject::connect(w->Timer1, &QTimer::timeout, w,
                   [&] { seen.push_back(w->LabelTime->text().toStdString()); });
  w->SetClockTickPeriod(2);
  ASSERT_TRUE(WaitFor([&] { return seen.size() >= 11; }, 400));
  for (int tick = 0; tick < 9; ++tick) EXPECT_NE(seen[tick], "-") << tick;
  EXPECT_EQ(seen[9], "-");
  EXPECT_EQ(seen[10], "-");
}

TEST_F(AdjustWindow, SendWritesTheControlsAndShowsTheComputersClock) {
  OpenAdjustmentsWindow(false);
  TFormadjust *w = Window();
  ASSERT_TRUE(w);
  w->cbBacklight->setCurrentIndex(2);
  w->cbBrennwert->setChecked(true);
  w->EditNoxFactor->setValue(1.5);
  w->LabelTime->setText("-");
  sim->ClearTranscript();
  w->BtSendClick();
  EXPECT_EQ(sim->Commands(), QByteArrayList({"HFAYNUZ795", "W148250307090503", "W124100", "W1280037300277",
                                             "W136150", "W137000", "W1400000", "W1225921"}));
  EXPECT_NE(w->LabelTime->text(), "-");
  EXPECT_EQ(w->ClockCountdown(), 10);
  EXPECT_TRUE(w->Timer1->isActive());
  EXPECT_TRUE(dialogs.entries.isEmpty());
}

TEST_F(AdjustWindow, FailedLoginClosesOnReadButNotOnSend) {
  main->SetBreakAtNoAnswer(false);
  OpenAdjustmentsWindow(false); // a working read first, so a window is there to send from
  ASSERT_TRUE(Window());
  sim->SilenceCommand("HFAYNUZ795");
  Window()->BtSendClick();
  EXPECT_EQ(dialogs.Texts('E'), QByteArrayList({StrError(Err::NoAnswer)}));
  ASSERT_FALSE(Released());
  EXPECT_TRUE(Window()->Timer1->isActive());
  EXPECT_EQ(sim->Commands().last(), "HFAYNUZ795"); // nothing written

  Window()->BtRefreshClick(); // closes whatever "Break at no answer" says
  EXPECT_EQ(dialogs.Texts('E').size(), 2);
  EXPECT_TRUE(Released());
  EXPECT_FALSE(glb->Busy);
}

TEST_F(AdjustWindow, UnansweredClockClosesOnlyWithBreakAtNoAnswer) {
  sim->SilenceCommand("R148");
  // The box comes while the transfer is still open: the status area names what failed.
  QList<bool> busyAtBox;
  dialogs.onShow = [&](const TDialogRecorder::Entry &) { busyAtBox << glb->Busy; };
  for (bool breakAtNoAnswer : {false, true}) {
    dialogs.entries.clear();
    main->SetBreakAtNoAnswer(breakAtNoAnswer);
    OpenAdjustmentsWindow(false);
    EXPECT_EQ(dialogs.Texts('E'), QByteArrayList({StrError(Err::NoAnswer)}));
    EXPECT_EQ(Released(), breakAtNoAnswer);
    if (!breakAtNoAnswer) {
      EXPECT_EQ(Window()->LabelTime->text(), "-");
      EXPECT_TRUE(Window()->Timer1->isActive());
      EXPECT_TRUE(Window()->Body()->isEnabled());
    }
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    EXPECT_FALSE(glb->Busy);
    EXPECT_EQ(sim->Commands().last(), "R148");
  }
  EXPECT_EQ(busyAtBox, QList<bool>({true, true}));
}

TEST_F(AdjustWindow, ImpossibleClockDateIsShownAndEverythingIsRestored) {
  sim->AddHandler("R148", [](const QByteArray &) { return QByteArray("240230120000"); });
  OpenAdjustmentsWindow(false);
  ASSERT_EQ(dialogs.Texts('E').size(), 1);
  EXPECT_TRUE(dialogs.Texts('E')[0].contains("2024-02-30")) << dialogs.Texts('E')[0].constData();
  EXPECT_FALSE(glb->Busy);
  ASSERT_TRUE(Window());
  EXPECT_TRUE(Window()->Timer1->isActive());
  EXPECT_TRUE(Window()->Body()->isEnabled());
  EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

TEST_F(AdjustWindow, ApplyDefaultsSendsTheDefaultFileAndReleasesTheWindow) {
  OpenAdjustmentsWindow(true);
  EXPECT_EQ(sim->Commands(), QByteArrayList({"HFAYNUZ795", "W148250307090503", "W124200", "W1280037300292",
                                             "W136100", "W137000", "W1400001", "W1225921"}));
  EXPECT_TRUE(Released());
  EXPECT_TRUE(dialogs.entries.isEmpty());

  // A silent instrument: one error box, and the window is still released.
  sim->SetSilent(true);
  OpenAdjustmentsWindow(true);
  EXPECT_EQ(dialogs.Texts('E'), QByteArrayList({StrError(Err::NoAnswer)}));
  EXPECT_TRUE(Released());
  EXPECT_FALSE(glb->Busy);
}

TEST_F(AdjustWindow, TableFilesReportTheirErrorsAndKeepWhatWasRead) {
  auto window = std::make_unique<TFormadjust>(); // no read: a window as the user edits it
  TFormadjust *w = window.get();
  QTemporaryDir dir;
  w->cbBacklight->setCurrentIndex(3);
  w->cbmg->setCurrentIndex(1);
  w->EditNoxFactor->setValue(1.25);
  const QString path = dir.filePath("mine.atb");
  w->WriteTableFile(path);
  w->SetAdjustments(TAdjustments());
  w->ReadTableFile(path);
  EXPECT_EQ(w->cbBacklight->currentIndex(), 3);
  EXPECT_EQ(w->cbmg->currentIndex(), 1);
  EXPECT_DOUBLE_EQ(w->EditNoxFactor->value(), 1.25);
  EXPECT_TRUE(dialogs.entries.isEmpty());

  QFile broken(dir.filePath("broken.atb"));
  ASSERT_TRUE(broken.open(QIODevice::WriteOnly));
  broken.write("1\r\n1\r\nloud\r\n");
  broken.close();
  w->ReadTableFile(broken.fileName());
  EXPECT_EQ(w->cbBacklight->currentIndex(), 1);
  EXPECT_TRUE(w->cbStandby->isChecked());
  EXPECT_EQ(w->cbmg->currentIndex(), 1);
  w->WriteTableFile(dir.filePath("missing/x.atb"));
  EXPECT_EQ(dialogs.Texts('E'), QByteArrayList({StrError(Err::ReadError), StrError(Err::WriteError)}));
}

TEST_F(AdjustWindow, ClosingInTheMiddleOfAReadIsSafe) {
  // The window closes while the answer to R128 is on its way; in the second case the main
  // window goes as well.
  for (bool deleteMain : {false, true}) {
    // The answer the previous round stopped at is still on its way: let it arrive and go, as
    // the next transfer must not take it for one of its own answers.
    WaitFor([] { return false; }, 6);
    glb->FlushInput();
    sim->ClearTranscript();
    sim->SetAnswerDelay(4 * kTickMs);
    const auto connection = QObject::connect(sim.get(), &TSimInstrument::CommandReceived, glb.get(),
                                             [&](const QByteArray &command) {
                                               if (command != "R128") return;
                                               Window()->close();
                                               if (deleteMain) main.reset();
                                             });
    OpenAdjustmentsWindow(false);
    EXPECT_TRUE(Released()) << deleteMain;
    EXPECT_FALSE(glb->Busy);
    EXPECT_EQ(sim->Commands().last(), "R128") << deleteMain; // nothing more was sent
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    EXPECT_TRUE(dialogs.entries.isEmpty());
    QObject::disconnect(connection);
  }
  EXPECT_EQ(main, nullptr);
}

// The window has a fixed size: its German buttons must still show their whole text.
TEST_F(AdjustWindow, GermanButtonsShowTheirWholeText) {
  ResetLanguageModule();
  SetLanguageParameters({"-L" + QString(VT_PROGRAM_DIR) + "/GERMAN_ZeduduZe.LNG"});
  main->show();
  OpenAdjustmentsWindow(false);
  TFormadjust *w = Window();
  ASSERT_TRUE(w);
  EXPECT_EQ(w->BtRefresh->text(), "Aktualisieren");
  for (QPushButton *button : {w->BtRefresh, w->BtSend, w->BtLoadDefaults, w->BtExit}) {
    const int needed = button->fontMetrics().horizontalAdvance(button->text());
    EXPECT_GE(button->contentsRect().width(), needed) << button->objectName().toStdString();
  }
  ResetLanguageModule();
  SetLanguageParameters({});
}
