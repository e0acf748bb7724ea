// The command and answer engine against the simulated instrument on a pseudo-terminal.
#include "common/messages.h"
#include "link_fixture.h"
#include <QSignalSpy>
#include <QTimer>
#include <cstdlib>
#include <fcntl.h>
#include <unistd.h>

using GlbTest = LinkFixture;

// The command bytes go out unchanged, including their CR. ReadAnswer returns the line without its
// CR and also stores it in LastAnswer.
TEST_F(GlbTest, ExchangeGoesOutAsOneCommandLineAndReturnsTheAnswerLine) {
  sim->State.Identity = "QMR TEST";
  glb->SendCommand("R001\r");
  EXPECT_EQ(glb->ReadAnswer(), "QMR TEST");
  EXPECT_EQ(glb->LastAnswer, "QMR TEST");
  EXPECT_TRUE(glb->ErrorText.isEmpty());
  EXPECT_EQ(sim->Received(), "R001\r");
  EXPECT_EQ(sim->Sent(), "QMR TEST\r");
}

// The simulator sends the answer in two halves eight ticks apart. They are still joined into one
// line, and a TickCounter above zero shows the 20-tick limit was not used up.
TEST_F(GlbTest, AnswerInPiecesIsOneLineWithinTheTimeOut) {
  sim->SetSplitAnswers(8 * kTickMs); // second half eight ticks later
  glb->SendCommand("R001\r");
  EXPECT_EQ(glb->ReadAnswer(), sim->State.Identity);
  EXPECT_TRUE(glb->ErrorText.isEmpty());
  EXPECT_GT(glb->TickCounter, 0);
}

// Only five bytes come and no CR follows. The partial text is still returned, while TickCounter at
// 0 and error 18 mark the time-out.
TEST_F(GlbTest, LineWithoutCarriageReturnTimesOutWithThePartialText) {
  sim->SetTruncate(5);
  QElapsedTimer t;
  t.start();
  glb->SendCommand("R001\r");
  EXPECT_EQ(glb->ReadAnswer(), sim->State.Identity.left(5));
  EXPECT_EQ(glb->TickCounter, 0);
  EXPECT_EQ(glb->ErrorText, StrError(18));
  EXPECT_TRUE(glb->ErrorText.startsWith("No answer from Instrument"));
  EXPECT_GE(t.elapsed(), 19 * kTickMs); // the whole 20 ticks, not restarted by bytes
}

// An answer with no text still replaces the old LastAnswer and sets no error.
TEST_F(GlbTest, EmptyAnswerIsNoError) {
  sim->AddHandler("X", [](const QByteArray &) { return QByteArray(); });
  glb->LastAnswer = "old";
  glb->SendCommand("X\r");
  EXPECT_EQ(glb->ReadAnswer(), "");
  EXPECT_EQ(glb->LastAnswer, "");
  EXPECT_TRUE(glb->ErrorText.isEmpty());
}

// With Abort set, both reads return at once even though the instrument is silent. ReadAnswer gives
// back LastAnswer, ReadByte gives 0, and no error is set.
TEST_F(GlbTest, AbortReturnsAtOnceAndKeepsThePreviousAnswer) {
  glb->LastAnswer = "previous";
  glb->Abort = true;
  sim->SetSilent(true);
  QElapsedTimer t;
  t.start();
  EXPECT_EQ(glb->ReadAnswer(), "previous");
  EXPECT_EQ(glb->ReadByte(), 0);
  EXPECT_LT(t.elapsed(), 5 * kTickMs);
  EXPECT_TRUE(glb->ErrorText.isEmpty());
}

// A successful answer does not clear an earlier error. Only BeginTransfer clears it, and
// EndTransfer closes that transfer.
TEST_F(GlbTest, ErrorTextStaysSetUntilTheNextTransfer) {
  sim->SilenceCommand("R001");
  glb->SendCommand("R001\r");
  glb->ReadAnswer();
  ASSERT_FALSE(glb->ErrorText.isEmpty());
  glb->SendCommand("HFAYNUZ795\r");
  EXPECT_EQ(glb->ReadAnswer(), "SERVICE");
  EXPECT_EQ(glb->ErrorText, StrError(18));
  glb->BeginTransfer("T", 0);
  EXPECT_TRUE(glb->ErrorText.isEmpty());
  glb->EndTransfer();
}

// The answer is clamped into 0..255: 300 gives 255, and text or a negative number gives 0. Digits
// inside other text still count, so "x42y" gives 42. The handler captures c by value, so each row
// answers its own text.
TEST_F(GlbTest, ReadAnswerIntClampsLenientNumbers) {
  const struct {
    QByteArray answer;
    int expected;
  } cases[] = {{"300", 255}, {"abc", 0}, {"-5", 0}, {"x42y", 42}};
  for (const auto &c : cases) {
    sim->AddHandler("N", [c](const QByteArray &) { return c.answer; });
    glb->SendCommand("N\r");
    EXPECT_EQ(glb->ReadAnswerInt(0, 255), c.expected) << c.answer.constData();
  }
}

// The gauge signal carries visibility, maximum and position. StepProgress(-1) advances by one step
// (three calls give 3), and a positive argument sets the position directly. EndTransfer hides the
// gauge and empties the caption, so exactly two captions are emitted.
TEST_F(GlbTest, GaugeCaptionAndProgress) {
  QSignalSpy gauge(glb.get(), &TGlb::GaugeChanged);
  QSignalSpy caption(glb.get(), &TGlb::CaptionChanged);
  glb->BeginTransfer("Adjust", 10);
  EXPECT_TRUE(glb->Busy);
  for (int i = 0; i < 3; ++i) glb->StepProgress(-1);
  ASSERT_FALSE(gauge.isEmpty());
  EXPECT_EQ(gauge.last().at(0).toBool(), true);
  EXPECT_EQ(gauge.last().at(1).toInt(), 10);
  EXPECT_EQ(gauge.last().at(2).toInt(), 3);
  glb->StepProgress(7);
  EXPECT_EQ(gauge.last().at(2).toInt(), 7);
  glb->EndTransfer();
  EXPECT_FALSE(glb->Busy);
  EXPECT_EQ(gauge.last().at(0).toBool(), false);
  ASSERT_EQ(caption.size(), 2);
  EXPECT_EQ(caption.at(0).at(0).toByteArray(), "Adjust");
  EXPECT_EQ(caption.at(1).at(0).toByteArray(), "");
}

// The long tick keeps both lamps lit until they are checked. After the normal period is restored,
// each lamp must go out again.
TEST_F(GlbTest, LampsLightOnTrafficAndGoBackWithinOneTick) {
  QList<QPair<char, bool>> changes;
  QObject::connect(glb.get(), &TGlb::RxLampChanged, [&](bool lit) { changes.append({'R', lit}); });
  QObject::connect(glb.get(), &TGlb::TxLampChanged, [&](bool lit) { changes.append({'T', lit}); });
  glb->SetTickPeriod(1000); // no tick between the command and its answer, however busy the machine
  glb->SendCommand("R001\r");
  glb->ReadAnswer();
  EXPECT_TRUE(glb->TxLit);
  EXPECT_TRUE(glb->RxLit);
  glb->SetTickPeriod(kTickMs);
  ASSERT_TRUE(WaitFor([&] { return !glb->RxLit && !glb->TxLit; }, 3));
  // Each lamp lit once and went back once, however many bytes came.
  EXPECT_EQ(changes.count({'T', true}), 1);
  EXPECT_EQ(changes.count({'R', true}), 1);
  EXPECT_EQ(changes.count({'R', false}), 1);
}

// Nothing is logged while the log is hidden. Once it is visible, the sent command, the answer line
// without CR and "Timeout" from the silent wait are logged, giving three lines.
TEST_F(GlbTest, DiagnosticLogOnlyWhileVisible) {
  QSignalSpy log(glb.get(), &TGlb::LogLine);
  glb->SendCommand("R001\r");
  glb->ReadAnswer();
  EXPECT_TRUE(log.isEmpty());
  glb->SetLogVisible(true);
  glb->SendCommand("R001\r");
  glb->ReadAnswer();
  sim->SetSilent(true);
  glb->WaitByte(2);
  ASSERT_EQ(log.size(), 3);
  EXPECT_EQ(log.at(0).at(0).toByteArray(), "R001\r");
  EXPECT_EQ(log.at(1).at(0).toByteArray(), sim->State.Identity);
  EXPECT_EQ(log.at(2).at(0).toByteArray(), "Timeout");
}

// ServiceLogin sends the login line and reads its answer. Against a silent instrument it sets
// error 18.
TEST_F(GlbTest, ServiceLoginSendsTheLoginAndReadsItsAnswer) {
  glb->ServiceLogin();
  EXPECT_EQ(sim->Received(), "HFAYNUZ795\r");
  EXPECT_TRUE(sim->State.ServiceMode);
  EXPECT_TRUE(glb->ErrorText.isEmpty());
  sim->SetSilent(true);
  glb->ServiceLogin();
  EXPECT_EQ(glb->ErrorText, StrError(18));
}

// Drain removes stray input a little per call, while FlushInput discards everything waiting. The
// next answer is then read clean.
TEST_F(GlbTest, DrainAndFlushDiscardStrayInput) {
  sim->Inject("garbage\r");
  glb->Drain();
  glb->Drain(); // one byte per pass: a short burst is gone after a couple of ticks
  sim->Inject("more");
  glb->FlushInput();
  glb->SendCommand("R001\r");
  EXPECT_EQ(glb->ReadAnswer(), sim->State.Identity);
}

// Noise bytes before the answer are kept in the line as they came. A flood with no CR is cut to
// kMaxLine bytes.
TEST_F(GlbTest, NoiseOnTheLineNeverCrashesAndTheNextAnswerIsRead) {
  sim->SetNoise(QByteArray("\x00\xff\x13\x11#", 5));
  glb->SendCommand("R001\r");
  EXPECT_EQ(glb->ReadAnswer(), QByteArray("\x00\xff\x13\x11#", 5) + sim->State.Identity);
  sim->SetNoise({});
  sim->Inject(QByteArray(100000, 'x')); // a flood without CR
  glb->SendCommand("R001\r");
  EXPECT_EQ(glb->ReadAnswer().size(), TGlb::kMaxLine);
}

// Each read after the hang-up fails at once with error 18 and reports a lost line. Waiting out the
// 500 ms ticks would exceed the 5 s bound checked at the end.
TEST_F(GlbTest, AfterAHangUpEveryReadFailsAtOnce) {
  // Long ticks: a read that waited out its time-out would take 10 s here.
  glb->SetTickPeriod(500);
  glb->SendCommand("R001\r");
  EXPECT_EQ(glb->ReadAnswer(), sim->State.Identity);
  sim->HangUp();
  QElapsedTimer t;
  t.start();
  for (int read = 0; read < 3; ++read) {
    glb->ErrorText.clear();
    glb->SendCommand("R001\r");
    glb->ReadAnswer();
    EXPECT_EQ(glb->ErrorText, StrError(18)) << read;
    EXPECT_TRUE(glb->Serial.LineLost());
  }
  EXPECT_FALSE(glb->WaitByte(20));
  EXPECT_FALSE(glb->ReadLine(20));
  glb->ErrorText.clear();
  glb->ReadByte();
  EXPECT_EQ(glb->ErrorText, StrError(18));
  EXPECT_LT(t.elapsed(), 5000);
}

// --- Probe -------------------------------------------------------------------------

struct ProbeCase {
  const char *identity;
  bool accepted;
};

// Each parameter is one identity answer together with whether ProbeInstrument accepts it.
class ProbeTest : public LinkFixture, public ::testing::WithParamInterface<ProbeCase> {};

// The probe sends a lone CR, the login and the identity request in that order. After both answers
// it closes the port, whether or not the identity is accepted.
TEST_P(ProbeTest, IdentityTable) {
  sim->State.Identity = GetParam().identity;
  EXPECT_EQ(glb->ProbeInstrument(kPort), GetParam().accepted);
  EXPECT_FALSE(glb->Serial.IsOpen()); // both answers came: the port is closed either way
  EXPECT_EQ(sim->Received(), "\rHFAYNUZ795\rR001\r");
}

// Case does not matter ("qmr vantor"); an empty answer, "QM" and "XYZ" are rejected.
INSTANTIATE_TEST_SUITE_P(Identities, ProbeTest,
                         ::testing::Values(ProbeCase {"QMR VANTOR", true}, ProbeCase {"qmr vantor", true},
                                           ProbeCase {"Q M R", true}, ProbeCase {"TQxyz", true},
                                           ProbeCase {"WOL 2", true}, ProbeCase {"", false},
                                           ProbeCase {"QM", false}, ProbeCase {"XYZ", false}));

// If the instrument gives no answer, or answers only the login, ProbeInstrument returns false and
// leaves the port open.
TEST_F(GlbTest, ProbeWithoutAnswersLeavesThePortOpen) {
  // Silent instrument: false after the first 10-tick read.
  sim->SetSilent(true);
  EXPECT_FALSE(glb->ProbeInstrument(kPort));
  EXPECT_TRUE(glb->Serial.IsOpen());
  // Answers the login but not the identity.
  sim->SetSilent(false);
  sim->SilenceCommand("R001");
  sim->ClearTranscript();
  EXPECT_FALSE(glb->ProbeInstrument(kPort));
  EXPECT_TRUE(glb->Serial.IsOpen());
  EXPECT_EQ(sim->Received(), "\rHFAYNUZ795\rR001\r");
}

// The port cannot be opened, so the probe answers false and the port stays closed. The probed
// number is still stored in Settings.PortNumber.
TEST_F(GlbTest, ProbeOfAPortThatCannotBeOpenedAnswersFalse) {
  SetPortOverride(42, "/nonexistent/tty");
  EXPECT_FALSE(glb->ProbeInstrument(42));
  EXPECT_FALSE(glb->Serial.IsOpen());
  EXPECT_EQ(glb->Settings.PortNumber, 42);
  SetPortOverride(42, {});
}

// --- A line that takes nothing ----------------------------------------------------------

// A pseudo-terminal whose other side never reads: the driver's buffers fill up and writes
// stall. The program must keep turning its event loop and report the time-out.
TEST(GlbStalledLineTest, AStalledWriteWaitsInTheEventLoopAndTimesOut) {
  constexpr int kPort = 8;
  // The master side is opened non-blocking and is not read until later, so writes to the port's
  // slave side fill the driver's buffers.
  const int master = ::posix_openpt(O_RDWR | O_NOCTTY | O_NONBLOCK);
  ASSERT_GE(master, 0);
  ASSERT_EQ(::grantpt(master), 0);
  ASSERT_EQ(::unlockpt(master), 0);
  SetPortOverride(kPort, QString::fromLocal8Bit(::ptsname(master)));
  TDialogRecorder dialogs;
  {
    TGlb glb;
    glb.SetTickPeriod(5);
    glb.Settings.PortNumber = kPort;
    glb.OpenPort();
    ASSERT_TRUE(glb.Serial.IsOpen());

    const QByteArray flood(256 * 1024, 'x');
    // The 256 KiB flood is more than the driver holds. SendCommand returns with the rest queued
    // and shows no dialog.
    glb.SendCommand(flood); // far more than the driver holds: returns with the rest queued
    EXPECT_GT(glb.Serial.OutQueueCount(), 0);
    EXPECT_TRUE(dialogs.entries.isEmpty());

    int fired = 0;
    QTimer other; // another part of the program that wants to run meanwhile
    QObject::connect(&other, &QTimer::timeout, [&fired] { ++fired; });
    other.start(1);
    // The timer firing during this call shows the event loop kept turning. The single information
    // message is StrMessage(0).
    glb.SendCommand("R001\r"); // waits its 10 ticks for the queue, then says so
    EXPECT_GT(fired, 0);
    EXPECT_EQ(dialogs.Texts('I'), QByteArrayList {StrMessage(0)});

    // Once the other side reads, everything goes out in order.
    QByteArray received;
    // The master is read until the flood plus the five command bytes have arrived, or 20000 passes
    // have run. Processing events lets the queued bytes go out meanwhile.
    for (int pass = 0; pass < 20000 && received.size() < flood.size() + 5; ++pass) {
      char buffer[65536];
      const ssize_t n = ::read(master, buffer, sizeof buffer);
      if (n > 0) received.append(buffer, n);
      QCoreApplication::processEvents(QEventLoop::AllEvents);
    }
    EXPECT_EQ(received, flood + "R001\r");
    EXPECT_EQ(glb.Serial.OutQueueCount(), 0);
  }
  // TGlb is destroyed in the block above before the override is cleared and the master is closed.
  SetPortOverride(kPort, {});
  ::close(master);
}

// --- Late answers ------------------------------------------------------------------

TEST_F(GlbTest, ALateAnswerIsDroppedNotTakenForTheNextCommands) {
  // The answer line's time-out is 20 ticks; these come 28 ticks after the command. Longer
  // ticks: a loaded machine stretches ticks, not the simulator's delays.
  constexpr int tick = 20;
  // The answer line's limit is 20 ticks, and both faults deliver after 28 ticks. The login must
  // fail, and its late bytes must not be read as the answer to R001. Both faults are cleared again
  // for the next row.
  glb->SetTickPeriod(tick);
  const struct {
    const char *name;
    std::function<void(TSimInstrument &)> fault;
  } cases[] = {
      {"the whole answer late", [](TSimInstrument &s) { s.DelayCommand("HFAYNUZ795", 28 * tick); }},
      {"its second half late", [](TSimInstrument &s) { s.SetSplitAnswers(28 * tick); }},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    c.fault(*sim);
    glb->ErrorText.clear();
    EXPECT_FALSE(glb->ServiceLogin());
    EXPECT_EQ(glb->ErrorText, StrError(18));
    sim->SetSplitAnswers(0);
    glb->SendCommand("R001\r");
    EXPECT_EQ(glb->ReadAnswer(), sim->State.Identity);
    EXPECT_GT(glb->TickCounter, 0);
    sim->DelayCommand("HFAYNUZ795", 0);
  }
}

// With LoginDecides set, an unanswered login marks the login as refused. R001 is then never sent,
// since the simulator received only the login, and ReadAnswer returns empty with TickCounter at 0.
TEST_F(GlbTest, WhenTheLoginDecidesNothingFollowsAnUnansweredLogin) {
  glb->LoginDecides = true;
  sim->SilenceCommand("HFAYNUZ795");
  EXPECT_FALSE(glb->ServiceLogin());
  EXPECT_TRUE(glb->LoginRefused());
  glb->SendCommand("R001\r");
  EXPECT_EQ(glb->ReadAnswer(), "");
  EXPECT_EQ(glb->TickCounter, 0);
  EXPECT_EQ(sim->Commands(), QByteArrayList {"HFAYNUZ795"});
}
