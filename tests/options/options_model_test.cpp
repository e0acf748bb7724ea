// Serial number forms, the option fields of parameter 182, and the read and send
// exchanges against the simulated instrument.
#include "common/messages.h"
#include "link_fixture.h"
#include "tables/options_model.h"

// The number is the year letter's value in millions, the month letter's value in ten-thousands and
// the digit part below that, as the KRWC-12 case spells out. A digit part of 0000 or 9999 gives 0.
TEST(OptionsSerial, TextFormToNumber) {
  const struct {
    QByteArray text;
    int number;
  } cases[] = {
      {"KRWC-0123", 5030123},
      {"KRNN-9998", 20129998},
      {"KRPA-0001", 10001},
      {"KRIC-0123", 0}, // I is no year letter
      {"KRWG-0123", 0}, // G is no month letter
      {"KRWC-9999", 0},
      {"KRWC-0000", 0},
      {"KRwc-0123", 0}, // letters compare exactly
      {"KR  -    ", 0},
      {"", 0},
      {"KRWC-12", 12 + 30000 + 5000000},
      {"XXWC/0123", 5030123}, // characters 1, 2 and 5 are not examined
  };
  for (const auto &c : cases) EXPECT_EQ(SerialToNumber(c.text), c.number) << c.text.constData();
}

// The eight digits split two, two and four. Year 21, month 13 and month 00 give an empty text. A
// count of 0000 is still written here, unlike in SerialToNumber.
TEST(OptionsSerial, NumberFormToText) {
  const struct {
    QByteArray number;
    QByteArray text;
  } cases[] = {
      {"05030123", "KRWC-0123"},
      {"20129998", "KRNN-9998"},
      {"00010000", "KRPA-0000"},
      {"21030001", ""},
      {"00130001", ""},
      {"00000001", ""},
      {"", ""},
  };
  for (const auto &c : cases) EXPECT_EQ(NumberToSerial(c.number), c.text) << c.number.constData();
}

// The answer is nine two-digit hex fields: type, CoHigh, So2, No2, Hc, H2s, BcInterface, start-up
// time in units of ten seconds, then AnalogOutput. Any non-zero flag field reads as true. The type
// is clamped to 1, and the start-up time is clamped to between 60 and 600 seconds.
TEST(OptionsFields, DecodeReadsEachFieldLeniently) {
  const struct {
    QByteArray answer;
    int type;
    bool coHigh, so2, h2s, aout;
    int startup;
  } cases[] = {
      {"000000000000000600", 0, false, false, false, false, 60},
      {"010001000001000C01", 1, false, true, true, true, 120},
      {"02FF00000000003C00", 1, true, false, false, false, 600},  // type clamped, 60 units = 600 s
      {"000000000000000500", 0, false, false, false, false, 60},  // 50 s raised to the minimum
      {"00000000000000FF00", 0, false, false, false, false, 600}, // 2550 s lowered to the maximum
      {"0001", 0, true, false, false, false, 60},                 // short: the rest reads as 0
      {"", 0, false, false, false, false, 60},
      {"0101zz000000000c01", 1, true, false, false, true, 120}, // garbage field 0, lower case read
  };
  for (const auto &c : cases) {
    TOptions o;
    o.So2 = o.H2s = true; // earlier values never survive a decode
    DecodeOptionFields(c.answer, o);
    EXPECT_EQ(o.TypeIndex, c.type) << c.answer.constData();
    EXPECT_EQ(o.CoHigh, c.coHigh) << c.answer.constData();
    EXPECT_EQ(o.So2, c.so2) << c.answer.constData();
    EXPECT_EQ(o.H2s, c.h2s) << c.answer.constData();
    EXPECT_EQ(o.AnalogOutput, c.aout) << c.answer.constData();
    EXPECT_EQ(o.StartupSeconds, c.startup) << c.answer.constData();
  }
}

TEST(OptionsFields, EncodeWritesEighteenUpperCaseDigits) {
  TOptions o;
  o.TypeIndex = 1;
  o.So2 = o.H2s = o.AnalogOutput = true;
  o.StartupSeconds = 120;
  EXPECT_EQ(EncodeOptionFields(o), "010001000001000C01");

  TOptions all;
  all.TypeIndex = 0;
  all.CoHigh = all.So2 = all.No2 = all.Hc = all.H2s = all.BcInterface = all.AnalogOutput = true;
  all.StartupSeconds = 600;
  EXPECT_EQ(EncodeOptionFields(all), "000101010101013C01");

  TOptions none; // no type selected yet: sent as the standard type, never as FF
  EXPECT_EQ(EncodeOptionFields(none), "000000000000000600");

  // Start-up seconds are divided by ten and rounded, halves to the even count: 65 gives 6, 75
  // gives 8 and 124 gives 12. The result is clamped to the range 6 to 60 (0x3C).
  const struct {
    int seconds;
    QByteArray field;
  } startups[] = {{65, "06"}, {75, "08"}, {124, "0C"}, {10, "06"}, {9999, "3C"}};
  for (const auto &s : startups) {
    TOptions t;
    t.StartupSeconds = s.seconds;
    EXPECT_EQ(EncodeOptionFields(t).mid(14, 2), s.field) << s.seconds;
  }
}

// A valid text is sent as its number padded to eight digits. Otherwise the number shown is sent,
// and when no number is shown, eight zeros are sent.
TEST(OptionsFields, SendKeepsTheInstrumentsNumberWhenTheTextHasNone) {
  const struct {
    QByteArray text, shown, sent;
  } cases[] = {
      {"KRWC-0123", "21030001", "05030123"}, // a valid text wins
      {"", "21030001", "21030001"},          // read from an instrument beyond the letter tables
      {"KR  -    ", "00000000", "00000000"}, // edited into an invalid text
      {"KR  -    ", "", "00000000"},         // nothing read yet
  };
  for (const auto &c : cases) {
    TOptions o;
    o.SerialText = c.text;
    o.SerialNumber = c.shown;
    EXPECT_EQ(SerialNumberToSend(o), c.sent) << c.text.constData() << " / " << c.shown.constData();
  }
}

using OptionsTransfer = LinkFixture;

TEST_F(OptionsTransfer, ReadIsOneServiceExchangeWithoutEndCommand) {
  // The simulator stores the number without its leading zero. The read pads it to eight digits and
  // derives the text from it.
  sim->State.Parameters[181] = "5030123";
  sim->State.Parameters[182] = "010001000001000C01";
  TOptions o;
  EXPECT_EQ(ReadOptions(*glb, o).Outcome, TTransferOutcome::Done);
  EXPECT_EQ(sim->Received(), "HFAYNUZ795\rR181\rR182\r");
  EXPECT_EQ(o.SerialNumber, "05030123");
  EXPECT_EQ(o.SerialText, "KRWC-0123");
  EXPECT_EQ(o.TypeIndex, 1);
  EXPECT_TRUE(o.So2 && o.H2s && o.AnalogOutput);
  EXPECT_FALSE(o.CoHigh || o.No2 || o.Hc || o.BcInterface);
  EXPECT_EQ(o.StartupSeconds, 120);
  EXPECT_FALSE(glb->Busy);
}

TEST_F(OptionsTransfer, SendWritesSerialFieldsAndClosingWriteAndTheInstrumentKeepsThem) {
  TOptions o;
  o.SerialText = "KRWC-0123";
  o.TypeIndex = 1;
  o.So2 = o.H2s = o.AnalogOutput = true;
  o.StartupSeconds = 120;
  EXPECT_EQ(SendOptions(*glb, o).Outcome, TTransferOutcome::Done);
  // The serial goes as eight digits after W181 and the fields after W182, and then the closing
  // write follows.
  EXPECT_EQ(sim->Received(), "HFAYNUZ795\rW18105030123\rW182010001000001000C01\rW18489031\r");
  EXPECT_EQ(sim->State.LastClosingWrite, "W18489031");
  // The send also fills SerialNumber from the text.
  EXPECT_EQ(o.SerialNumber, "05030123");
  EXPECT_TRUE(glb->ErrorText.isEmpty());

  TOptions back;
  sim->ClearTranscript();
  EXPECT_EQ(ReadOptions(*glb, back).Outcome, TTransferOutcome::Done);
  // The options read back equal the ones sent, so the simulator kept every field.
  EXPECT_EQ(back, o);
}

TEST_F(OptionsTransfer, UnansweredSerialStopsTheTransfer) {
  TOptions before;
  before.SerialText = "KRWC-0123";
  before.SerialNumber = "05030123";
  before.TypeIndex = 1;
  // When R181 gets no answer, the read stops there and leaves every field as it was.
  sim->SilenceCommand("R181");
  TOptions o = before;
  EXPECT_EQ(ReadOptions(*glb, o).Outcome, TTransferOutcome::NoAnswer);
  EXPECT_EQ(o, before);
  EXPECT_EQ(glb->ErrorText, StrError(Err::NoAnswer));
  EXPECT_FALSE(glb->Busy);

  sim->ClearTranscript();
  // With W181 silenced, the send stops after it and parameter 182 keeps its old value.
  sim->SilenceCommand("W181");
  const QByteArray fields = sim->State.Parameters[182];
  EXPECT_EQ(SendOptions(*glb, o).Outcome, TTransferOutcome::NoAnswer);
  EXPECT_EQ(sim->Commands(), QByteArrayList({"HFAYNUZ795", "W18105030123"}));
  EXPECT_EQ(sim->State.Parameters[182], fields);
}

// A silenced R182 still ends as Done but not Complete. The fields decode as an empty answer would
// (type 0, no flags, 60 seconds), while the serial read before it is kept.
TEST_F(OptionsTransfer, UnansweredFieldsReadAsZeroButLeaveTheErrorText) {
  sim->SilenceCommand("R182");
  TOptions o;
  o.No2 = true;
  o.StartupSeconds = 300;
  const TTransferResult result = ReadOptions(*glb, o);
  EXPECT_EQ(result.Outcome, TTransferOutcome::Done);
  EXPECT_FALSE(result.Complete());
  EXPECT_EQ(o.SerialText, "KRWC-0123");
  EXPECT_EQ(o.TypeIndex, 0);
  EXPECT_FALSE(o.No2);
  EXPECT_EQ(o.StartupSeconds, 60);
  EXPECT_EQ(glb->ErrorText, StrError(Err::NoAnswer));
}

// Option fields that are not 18 hex digits (noise in front, a cut line) are never taken:
// sending them back would change the instrument's options.
TEST_F(OptionsTransfer, OptionFieldsOfAnotherShapeAreRefused) {
  // Both the two noise bytes and the single "0" make the answer longer than eighteen hex digits.
  // The read ends with WrongAnswer at R182 and the options stay as they were.
  for (const QByteArray &noise : {QByteArray("\x01\x02"), QByteArray("0")}) {
    sim->SetNoise({});
    sim->AddHandler("R182", [noise, this](const QByteArray &) { return noise + sim->State.Parameters[182]; });
    TOptions o;
    o.CoHigh = o.AnalogOutput = true;
    const TTransferResult result = ReadOptions(*glb, o);
    EXPECT_EQ(result.Outcome, TTransferOutcome::WrongAnswer);
    EXPECT_EQ(result.Command, "R182");
    EXPECT_TRUE(o.CoHigh && o.AnalogOutput && !o.H2s);
    EXPECT_EQ(o.SerialText, "KRWC-0123"); // the serial number came in its shape
  }
}

// Sent directly, without the opening command, both the read and the write get "?", and parameter
// 181 keeps its value.
TEST_F(OptionsTransfer, SimulatorRefusesOptionsOutsideTheServiceExchange) {
  glb->SendCommand("R181\r");
  EXPECT_EQ(glb->ReadAnswer(), "?");
  glb->SendCommand("W18100000001\r");
  EXPECT_EQ(glb->ReadAnswer(), "?");
  EXPECT_EQ(sim->State.Parameters[181], "5030123");
}
