// Fuel table read and send against the simulated instrument: exact transcripts and the
// different failure rules of the read and the write.
#include "common/messages.h"
#include "link_fixture.h"
#include "tables/fuel_model.h"

namespace {
// N and ID both equal i, the name is "F" + i, Co2Max is 11.8 and every other field is zero, which
// is the form Record expects.
TFuelTable Rows(int count) {
  TFuelTable table;
  for (int i = 1; i <= count; ++i) {
    TFuelRecord f;
    f.N = i;
    f.ID = i;
    f.Description = "F" + QByteArray::number(i);
    f.Co2Max = 11.8;
    table << f;
  }
  return table;
}

// The expected W401 line for a Rows record with this id sent at this position; the position and
// the id differ once rows have moved.
QByteArray Record(int position, int id) {
  return "W401" + QByteArray::number(position) + ";" + QByteArray::number(id) + ";F" +
         QByteArray::number(id) + ";11,8;0,00;0,000;0,0;0,00;0,00;0,00;0;";
}

class FuelTransfer : public LinkFixture {
protected:
  // "W904" gets no answer: the transfer is over before the simulator has read it.
  QByteArrayList Commands() {
    // Waits up to 40 ticks for W904 to be the last command. When none is coming, the full wait
    // passes before returning, so tests that expect no W904 still see every command.
    WaitFor([this] { return !sim->Commands().isEmpty() && sim->Commands().last() == "W904"; }, 40);
    return sim->Commands();
  }
  QByteArray Received() {
    Commands();
    return sim->Received();
  }
};
} // namespace

// The simulator holds four fuels: R402 reads the count, R40101..R40104 read each record, and W904
// ends the exchange. The two rows passed in are replaced.
TEST_F(FuelTransfer, ReadTakesAsManyFuelsAsReported) {
  TFuelTable table = Rows(2); // emptied by the read
  const TTransferResult result = ReadFuelTable(*glb, table);
  EXPECT_TRUE(result.Complete());
  EXPECT_EQ(Received(), "HFAYNUZ795\rR402\rR40101\rR40102\rR40103\rR40104\rW904\r");
  ASSERT_EQ(table.size(), 4);
  EXPECT_EQ(table[1].Description, "Light oil");
  EXPECT_EQ(table[1].ID, 3);
  EXPECT_DOUBLE_EQ(table[1].Co2Max, 15.4);
  EXPECT_EQ(table[3].Special, 1);
  EXPECT_FALSE(glb->Busy);
}

TEST_F(FuelTransfer, ReadOfAnEmptyInstrumentStillEndsTheExchange) {
  // With a count of 0, no record reads follow, yet W904 is still sent.
  sim->State.Fuel.Records.clear();
  TFuelTable table = Rows(3);
  EXPECT_TRUE(ReadFuelTable(*glb, table).Complete());
  EXPECT_TRUE(table.isEmpty());
  EXPECT_EQ(Commands(), QByteArrayList({"HFAYNUZ795", "R402", "W904"}));
}

TEST_F(FuelTransfer, UnansweredCountEndsWithoutW904) {
  sim->SilenceCommand("R402");
  // The table is emptied even though the read fails at the count, and no W904 follows an
  // unanswered count.
  TFuelTable table = Rows(3);
  const TTransferResult result = ReadFuelTable(*glb, table);
  EXPECT_EQ(result.Outcome, TTransferOutcome::NoAnswer);
  EXPECT_EQ(result.Command, "R402");
  EXPECT_TRUE(table.isEmpty());
  EXPECT_EQ(Commands(), QByteArrayList({"HFAYNUZ795", "R402"}));
  EXPECT_EQ(glb->ErrorText, StrError(Err::NoAnswer));
}

TEST_F(FuelTransfer, UnansweredRecordKeepsTheFuelsBeforeItAndEndsWithW904) {
  sim->SilenceCommand("R40103");
  TFuelTable table;
  int shown = 0;
  QByteArray errorWhenShown;
  // The callback runs once for the unanswered record, while the exchange is still busy and
  // ErrorText is already set.
  const TTransferResult result = ReadFuelTable(*glb, table, [&] {
    ++shown;
    errorWhenShown = glb->ErrorText;
    EXPECT_TRUE(glb->Busy); // still inside the exchange
  });
  EXPECT_EQ(result.Outcome, TTransferOutcome::Done);
  EXPECT_FALSE(result.Complete());
  // The outcome is Done but the result is not complete: Missing names the unanswered read, and
  // reading stops there, so R40104 is never sent.
  EXPECT_EQ(result.Missing, QByteArrayList({"R40103"}));
  EXPECT_EQ(shown, 1);
  EXPECT_EQ(errorWhenShown, StrError(Err::NoAnswer));
  EXPECT_EQ(table.size(), 2);
  EXPECT_EQ(Commands(), QByteArrayList({"HFAYNUZ795", "R402", "R40101", "R40102", "R40103", "W904"}));
}

TEST_F(FuelTransfer, CountOutsideTwoDigitsIsAWrongAnswer) {
  // A count that does not fit in two digits, such as 100 or -1, is a wrong answer. The read stops
  // after R402 without W904.
  for (const QByteArray &answer : {QByteArray("100;30;"), QByteArray("-1")}) {
    SCOPED_TRACE(answer.constData());
    sim->AddHandler("R402", [answer](const QByteArray &) -> TSimInstrument::TAnswer { return answer; });
    sim->ClearTranscript();
    TFuelTable table;
    const TTransferResult result = ReadFuelTable(*glb, table);
    EXPECT_EQ(result.Outcome, TTransferOutcome::WrongAnswer);
    EXPECT_EQ(Commands(), QByteArrayList({"HFAYNUZ795", "R402"}));
  }
}

TEST_F(FuelTransfer, SendWritesPositionsAndTheCount) {
  TFuelTable table = Rows(3);
  // After the swap, row 0 carries N 3 and ID 3 but is sent at position 1 as Record(1, 3).
  std::swap(table[0], table[2]); // a moved row goes under its new place whatever its N says
  const TTransferResult result = SendFuelTable(*glb, table);
  EXPECT_TRUE(result.Complete());
  EXPECT_EQ(Received(), "HFAYNUZ795\r" + Record(1, 3) + "\r" + Record(2, 2) + "\r" + Record(3, 1) +
                            "\rW4023;X;X;\rW904\r");
  // What the instrument took reads back under the new numbers.
  TFuelTable back;
  // Reading back gives N 1 for ID 3, so numbers on the instrument follow the position the row was
  // sent at.
  EXPECT_TRUE(ReadFuelTable(*glb, back).Complete());
  ASSERT_EQ(back.size(), 3);
  EXPECT_EQ(back[0].N, 1);
  EXPECT_EQ(back[0].ID, 3);
}

TEST_F(FuelTransfer, SendOfAnEmptyTableWritesCountZero) {
  // With no rows, only the count of 0 and W904 are sent between the opening command and the end.
  EXPECT_TRUE(SendFuelTable(*glb, {}).Complete());
  EXPECT_EQ(Commands(), QByteArrayList({"HFAYNUZ795", "W4020;X;X;", "W904"}));
  EXPECT_TRUE(sim->State.Fuel.Records.isEmpty());
}

TEST_F(FuelTransfer, SendOf35RowsWritesThirtyAndStepsTheGaugeForEveryRow) {
  int lastPosition = 0, maximum = 0;
  QObject::connect(glb.get(), &TGlb::GaugeChanged, [&](bool visible, int max, int position) {
    if (visible) {
      lastPosition = position;
      maximum = max;
    }
  });
  EXPECT_TRUE(SendFuelTable(*glb, Rows(35)).Complete());
  const QByteArrayList commands = Commands();
  // The opening command, 30 records, the count and W904 make 33: rows past 30 are never sent.
  ASSERT_EQ(commands.size(), 1 + 30 + 2);
  EXPECT_EQ(commands[30], Record(30, 30));
  EXPECT_EQ(commands[31], "W40230;X;X;");
  EXPECT_EQ(commands[32], "W904");
  // The gauge maximum is the 35 rows plus two, and its position reaches 35, so unsent rows still
  // move it.
  EXPECT_EQ(maximum, 37);
  EXPECT_EQ(lastPosition, 35);
  EXPECT_EQ(sim->State.Fuel.Records.size(), 30);
}

TEST_F(FuelTransfer, UnansweredWriteIsFollowedByTheCountOfThatFuel) {
  // The simulator leaves the third write unanswered. Sending stops there, and the count written is
  // 3, the position of that fuel.
  sim->State.Fuel.FailWrite = 3;
  const TTransferResult result = SendFuelTable(*glb, Rows(5));
  EXPECT_EQ(result.Outcome, TTransferOutcome::Done);
  // Missing keeps only the command up to the position, "W4013", and Problem builds the user text
  // from it.
  EXPECT_EQ(result.Missing, QByteArrayList({"W4013"}));
  EXPECT_EQ(result.Problem(*glb), "No answer from Instrument (W4013)");
  EXPECT_EQ(Commands(),
            QByteArrayList({"HFAYNUZ795", Record(1, 1), Record(2, 2), Record(3, 3), "W4023;X;X;", "W904"}));
  EXPECT_TRUE(dialogs.entries.isEmpty());
}

TEST_F(FuelTransfer, AbortStopsTheSendWithoutClosingWrites) {
  // The stop arrives while the second record waits for its answer.
  sim->SetAnswerDelay(50);
  QObject::connect(sim.get(), &TSimInstrument::CommandReceived, glb.get(), [this](const QByteArray &command) {
    if (command.startsWith("W4012;")) glb->Abort = true;
  });
  const TTransferResult result = SendFuelTable(*glb, Rows(4));
  EXPECT_EQ(result.Outcome, TTransferOutcome::Stopped);
  // A stop sends neither the count nor W904. Received() therefore waits its full 40 ticks.
  EXPECT_FALSE(Received().contains("W402"));
  EXPECT_FALSE(sim->Received().contains("W904")); // Received() waited for it
  EXPECT_FALSE(glb->Busy);
}
