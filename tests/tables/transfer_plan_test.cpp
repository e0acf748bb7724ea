// The one transfer runner with every table's plans: answers are used only in their shape,
// writes count only when acknowledged, and a late login does not put the windows' reads
// out of step.
#include "common/clock.h"
#include "link_fixture.h"
#include "tables/adjustments_model.h"
#include "tables/analog_outputs_model.h"
#include "tables/fuel_model.h"
#include "tables/fuel_protocol.h"
#include "tables/online_data_set_model.h"
#include "tables/options_model.h"
#include "tables/printer_model.h"
#include "tables/view_model.h"

namespace {
using TransferPlan = LinkFixture;

TEST(AnswerShapes, FuelCountAndRecord) {
  const struct {
    QByteArray answer;
    bool count;
    bool record;
  } cases[] = {
      {"4;30;", true, false},
      {"4", true, false},
      {"12;X;X;", true, false},
      {"", false, false},
      {"#~4;30;", false, false},
      {"100;30;", false, false},
      {"1;1;Natural gas H;11,8;0,66;0,009;3,0;8,57;9,52;36,00;0", false, true},
      {"1;1;Natural gas H;11.8;0.66;0.009;3.0;8.57;9.52;36.00;0;", false, true},
      {"1;1;;0;0;0;0;0;0;0;0", false, true},
      {"#~1;1;Natural gas H;11,8;0,66;0,009;3,0;8,57;9,52;36,00;0", false, false},
      {"1;1;Natural gas H;11,8;0,66;0,009;3,0;8,57;9,52;36,00", false, false},
      {"1;1;Natural gas H;11,8;0,66;0,009;3,0;8,57;9,52;36,00;0;7", false, false},
      {"1;1;Natural gas H;11,8;x;0,009;3,0;8,57;9,52;36,00;0", false, false},
      {"1;1;Natural gas H;11,8;0,66;0,009;3,0;8,57;9,52;36,00;0\x01", false, false},
  };
  for (const auto &c : cases) {
    EXPECT_EQ(FuelWire::IsCountAnswer(c.answer), c.count) << c.answer.constData();
    EXPECT_EQ(FuelWire::IsRecordAnswer(c.answer), c.record) << c.answer.constData();
  }
}

// The windows ignore the login's answer: a late one is dropped and the reads that follow
// get their own answers.
TEST_F(TransferPlan, ALateLoginLeavesTheWindowsReadsInStep) {
  // Longer ticks: a loaded machine stretches ticks, not the simulator's delays.
  constexpr int tick = 20;
  glb->SetTickPeriod(tick);
  sim->DelayCommand("HFAYNUZ795", 28 * tick);
  TOnlinePositions positions = EmptyOnlinePositions();
  TTransferPlan plan = ReadOnlineDataSetPlan(positions);
  const TTransferResult result = RunPlan(*glb, plan);
  EXPECT_TRUE(result.Complete());
  EXPECT_EQ(positions[2], 3);
  EXPECT_EQ(positions[15], 255);
  EXPECT_TRUE(WaitFor([this] { return sim->Commands().size() == 3; }));
  EXPECT_EQ(sim->Commands(), QByteArrayList({"HFAYNUZ795", "R142", "W904"}));
}

// A write is acknowledged with "OK" and nothing else: noise in front of it, or a refusal,
// ends the send before the next write.
TEST_F(TransferPlan, EverySendTakesOnlyOkForAnAcknowledgement) {
  TOnlinePositions positions = EmptyOnlinePositions();
  TViewTables views;
  TPrinterTables printer;
  TAnalogOutputs outputs;
  TAdjustments adjustments;
  TOptions options;
  options.SerialNumber = "21030001";
  const TFuelTable fuels = {DecodeFuelRecord("1;1;Natural gas H;11,8;0,66;0,009;3,0;8,57;9,52;36,00;0")};
  const std::function<TTransferPlan()> plans[] = {
      [&] { return SendOnlineDataSetPlan(positions); },
      [&] { return SendViewTablesPlan(views); },
      [&] { return SendPrinterTablesPlan(printer); },
      [&] { return PrinterCheckPlan(); },
      [&] { return SendAnalogOutputsPlan(outputs); },
      [&] { return SendAdjustmentsPlan(adjustments, Now()); },
      [&] { return SendOptionsPlan(options); },
      [&] { return SendFuelPlan(fuels); },
  };
  for (const QByteArray &noise : {QByteArray("#~"), QByteArray("\r")}) {
    sim->SetNoise(noise);
    for (const auto &makePlan : plans) {
      sim->ClearTranscript();
      TTransferPlan plan = makePlan();
      const QByteArray first = plan.Blocks.first().Command;
      SCOPED_TRACE(first.left(8).constData());
      const TTransferResult result = RunPlan(*glb, plan);
      EXPECT_EQ(result.Outcome, TTransferOutcome::WrongAnswer);
      EXPECT_EQ(result.Command, first);
      EXPECT_EQ(sim->Commands(), QByteArrayList({"HFAYNUZ795", first}));
      EXPECT_TRUE(glb->ErrorText.startsWith("Error in Data! " + first + ": ")) << glb->ErrorText.constData();
    }
  }
}
} // namespace
