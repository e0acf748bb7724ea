// Adjustments read and send against the simulated instrument: exact command bytes, the
// decisive answers (login, clock) and the ones that are not.
#include "adjustments_samples.h"
#include "common/clock.h"
#include "common/messages.h"
#include "common/program_error.h"
#include "link_fixture.h"
#include "tables/adjustments_model.h"

namespace {
// A fixed time makes the clock command and the decoded instrument clock predictable.
const QDateTime kNow(QDate(2025, 3, 7), QTime(9, 5, 3));

class AdjustTransfer : public LinkFixture {
protected:
  // The fixed clock is installed after the link fixture is up. An empty function restores the real
  // clock before the fixture is torn down.
  void SetUp() override {
    LinkFixture::SetUp();
    SetClock([] { return kNow; });
  }
  void TearDown() override {
    SetClock({});
    LinkFixture::TearDown();
  }
};

} // namespace

// The instrument's clock is set one hour behind the computer's, so the decoded clock has to be
// kNow minus 3600 seconds. The answers decode as in the model test: 240 gives backlight 4, 96
// gives damping 2, and 20 gives factor 0.50.
TEST_F(AdjustTransfer, ReadSendsExactlyTheReadCommandsAndDecodesTheAnswers) {
  sim->State.Parameters[124] = "240";
  sim->State.Parameters[128] = "96";
  sim->State.Parameters[136] = "20";
  sim->State.Parameters[137] = "2";
  sim->State.Parameters[140] = "1";
  sim->State.ClockOffsetSecs = -3600;
  TAdjustments a;
  QDateTime clock;
  EXPECT_EQ(ReadAdjustments(*glb, a, clock).Outcome, TTransferOutcome::Done);
  EXPECT_EQ(sim->Received(), "HFAYNUZ795\rR148\rR124\rR128\rR136\rR137\rR140\r");
  EXPECT_EQ(clock, kNow.addSecs(-3600));
  TAdjustments expected;
  expected.Backlight = 4;
  expected.PDamping = 2;
  expected.NoxFactor = 0.50;
  expected.MgUnit = 2;
  expected.Language = 1;
  EXPECT_EQ(a, expected);
  // Busy has to drop after a completed transfer, or the next transfer would find the link still
  // taken.
  EXPECT_FALSE(glb->Busy);
}

// The instrument's clock starts 400 days off. The read afterwards returns exactly kNow, which
// shows the send set the clock and every value survived the round trip.
TEST_F(AdjustTransfer, SendSetsTheClockAndWritesEverythingThatTheNextReadReturns) {
  sim->State.ClockOffsetSecs = 400 * 86400;
  EXPECT_EQ(SendAdjustments(*glb, SampleAdjustments()).Outcome, TTransferOutcome::Done);
  EXPECT_EQ(sim->Received(),
            "HFAYNUZ795\rW148250307090503\rW124255\rW1280037300309\rW136137\rW137002\rW1400001\r"
            "W1225921\r");
  EXPECT_EQ(sim->State.LastClosingWrite, "W1225921");
  EXPECT_FALSE(glb->Busy);

  sim->ClearTranscript();
  TAdjustments back;
  QDateTime clock;
  EXPECT_EQ(ReadAdjustments(*glb, back, clock).Outcome, TTransferOutcome::Done);
  EXPECT_EQ(back, SampleAdjustments());
  EXPECT_EQ(clock, kNow);
  EXPECT_FALSE(sim->Commands().contains("W904"));
}

// Only a missing login or clock answer stops a read. A send still completes without the clock
// answer, since it never asks for one.
TEST_F(AdjustTransfer, OnlyTheLoginAndTheClockAreDecisive) {
  const struct {
    const char *silenced;
    TTransferOutcome read, send;
    QByteArray readBytes;
  } cases[] = {
      {"HFAYNUZ795", TTransferOutcome::LoginFailed, TTransferOutcome::LoginFailed, "HFAYNUZ795\r"},
      {"R148", TTransferOutcome::NoAnswer, TTransferOutcome::Done, "HFAYNUZ795\rR148\r"},
  };
  for (const auto &c : cases) {
    sim->UnsilenceAll();
    sim->SilenceCommand(c.silenced);
    sim->ClearTranscript();
    TAdjustments a = SampleAdjustments();
    QDateTime clock;
    EXPECT_EQ(ReadAdjustments(*glb, a, clock).Outcome, c.read) << c.silenced;
    EXPECT_EQ(glb->ErrorText, StrError(Err::NoAnswer));
    EXPECT_EQ(sim->Received(), c.readBytes) << c.silenced;
    EXPECT_EQ(a, SampleAdjustments()) << c.silenced;
    EXPECT_FALSE(clock.isValid());

    sim->ClearTranscript();
    EXPECT_EQ(SendAdjustments(*glb, TAdjustments()).Outcome, c.send) << c.silenced;
    const bool sent = c.send == TTransferOutcome::Done;
    // Eight commands are the login plus the seven of SendCommandList. One command means the send
    // stopped after an unanswered login.
    EXPECT_EQ(sim->Commands().size(), sent ? 8 : 1) << c.silenced;
    EXPECT_FALSE(glb->Busy);
  }

  // A later answer that does not come reads as 0, clamped into its range.
  sim->UnsilenceAll();
  sim->SilenceCommand("R136");
  TAdjustments a = SampleAdjustments();
  QDateTime clock;
  const TTransferResult result = ReadAdjustments(*glb, a, clock);
  EXPECT_EQ(result.Outcome, TTransferOutcome::Done);
  EXPECT_DOUBLE_EQ(a.NoxFactor, 0.50);
  EXPECT_EQ(a.Language, 0); // the instrument's own value, read after the gap
  // ...but the read is not complete, and says which answer was missing.
  EXPECT_FALSE(result.Complete());
  EXPECT_EQ(result.Missing, QByteArrayList {"R136"});
  EXPECT_EQ(result.Problem(*glb), "No answer from Instrument (R136)");
}

// A clock answer that is not twelve digits means the line is out of step (a stray CR, noise):
// nothing is applied and the transfer names the answer instead of reading a wrong date.
TEST_F(AdjustTransfer, ClockAnswerOfAnotherShapeEndsTheRead) {
  // The cases are eleven digits, a leading letter and an empty answer. Each ends the read right
  // after R148, before any other value is asked for.
  for (const QByteArray &answer : {QByteArray("24123123595"), QByteArray("x241231235959"), QByteArray("")}) {
    sim->AddHandler("R148", [answer](const QByteArray &) { return answer; });
    sim->ClearTranscript();
    TAdjustments a = SampleAdjustments();
    QDateTime clock;
    const TTransferResult result = ReadAdjustments(*glb, a, clock);
    EXPECT_EQ(result.Outcome, TTransferOutcome::WrongAnswer) << answer.constData();
    EXPECT_EQ(result.Command, "R148");
    EXPECT_TRUE(glb->ErrorText.contains("R148")) << glb->ErrorText.constData();
    EXPECT_EQ(a, SampleAdjustments());
    EXPECT_EQ(sim->Received(), "HFAYNUZ795\rR148\r");
  }
}

// Even when the parse throws, the transfer must clear Busy and leave the adjustments untouched.
TEST_F(AdjustTransfer, ImpossibleClockDateThrowsAndClosesTheTransfer) {
  sim->AddHandler("R148", [](const QByteArray &) { return QByteArray("240230120000"); });
  TAdjustments a = SampleAdjustments();
  QDateTime clock;
  EXPECT_THROW(ReadAdjustments(*glb, a, clock), ProgramError);
  EXPECT_FALSE(glb->Busy);
  EXPECT_EQ(a, SampleAdjustments());
  EXPECT_EQ(sim->Received(), "HFAYNUZ795\rR148\r");
}
