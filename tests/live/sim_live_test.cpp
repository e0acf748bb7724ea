// The simulated instrument's online output: started by "W904", stopped by the next login,
// the slots of the online data set, values that move but stay plausible.
#include "link/command_set.h"
#include "link_fixture.h"
#include "live/online_model.h"
#include "sim/sim_live.h"

namespace {
class SimOnline : public LinkFixture {
protected:
  void SetUp() override {
    LinkFixture::SetUp();
    live = TSimLive::Of(*sim);
    live->SetOnlinePeriod(5);
  }
  // Everything received until the condition holds on the lines so far.
  QByteArrayList ReadLines(int count) {
    QByteArray bytes;
    WaitFor([&] {
      while (glb->Serial.DataAvailable()) bytes += char(glb->Serial.ReadChar());
      return bytes.count('\r') >= count;
    });
    QByteArrayList lines = bytes.split('\r');
    lines.removeLast();
    return lines;
  }
  TSimLive *live = nullptr;
};
} // namespace

TEST_F(SimOnline, W904StartsNamesThenValuesAndTheLoginStopsThem) {
  EXPECT_FALSE(live->OnlineRunning());
  glb->SendCommand(Cmd::Line(Cmd::kEndExchange));
  const QByteArrayList lines = ReadLines(6);
  ASSERT_GE(lines.size(), 6);
  EXPECT_EQ(lines[0], "*0;1;3;10;4;5;14;13;12;11;2;15;;;;");
  for (int i = 1; i < 6; ++i) {
    EXPECT_FALSE(lines[i].startsWith('*'));
    EXPECT_EQ(lines[i].count(';'), 15);
  }
  glb->ServiceLogin();
  EXPECT_FALSE(live->OnlineRunning());
  // Lines already on their way still arrive; then the line is quiet.
  const int sent = live->ValuesLinesSent();
  for (int i = 0; i < 4; ++i) glb->Drain();
  EXPECT_FALSE(glb->Serial.DataAvailable());
  EXPECT_EQ(live->ValuesLinesSent(), sent);
}

TEST_F(SimOnline, TheOnlineDataSetChoosesTheSlots) {
  sim->State.Parameters[Online::kDataSetParameter] = "   3   4 255  13" + QByteArray(" 255").repeated(12);
  glb->SendCommand(Cmd::Line(Cmd::kEndExchange));
  const QByteArrayList lines = ReadLines(1);
  ASSERT_FALSE(lines.isEmpty());
  EXPECT_EQ(lines[0], "*3;4;;13;;;;;;;;;;;;");
}

TEST_F(SimOnline, ValuesDriftWithinAPlausibleRange) {
  double lowO2 = 100, highO2 = 0;
  for (int i = 0; i < 2000; ++i) {
    live->Drift();
    const double o2 = live->Value(3);
    lowO2 = std::min(lowO2, o2);
    highO2 = std::max(highO2, o2);
    ASSERT_GT(live->Value(13), 1.0);                               // lambda
    ASSERT_NEAR(live->Value(10), 11.7 * (20.9 - o2) / 20.9, 1e-9); // CO2 follows O2
    ASSERT_GT(live->Value(12), 70.0);                              // efficiency
    ASSERT_LT(live->Value(12), 100.0);
    ASSERT_GE(live->Value(4), 0.0);
  }
  EXPECT_LT(lowO2, highO2 - 0.3); // it moves
  EXPECT_GE(lowO2, 2.0);
  EXPECT_LE(highO2, 12.0);
}
