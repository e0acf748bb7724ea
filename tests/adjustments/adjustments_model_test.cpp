// Adjustments: wire values, the command list of a send, and the ".atb" table file.
#include "adjustments_samples.h"
#include "common/program_error.h"
#include "tables/adjustments_model.h"
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {
// Every call writes the same "t.atb", so each case overwrites the file of the case before it.
QString WriteFile(const QTemporaryDir &dir, const QByteArray &bytes) {
  const QString path = dir.filePath("t.atb");
  QFile f(path);
  EXPECT_TRUE(f.open(QIODevice::WriteOnly));
  f.write(bytes);
  return path;
}
} // namespace

TEST(AdjustmentsWire, AnswersDecodeIntoTheControlsRanges) {
  const struct {
    int answer, index;
  } backlight[] = {{255, 5}, {250, 5}, {240, 4}, {200, 4}, {199, 3},
                   {50, 1},  {49, 0},  {30, 0},  {999, 5}, {-3, 0}};
  for (const auto &c : backlight) EXPECT_EQ(BacklightIndex(c.answer), c.index) << c.answer;

  const struct {
    int answer;
    double factor;
  } nox[] = {{20, 0.50}, {250, 2.00}, {137, 1.37}, {100, 1.00}};
  // These cases read as hundredths limited to 0.50..2.00: 137 gives 1.37, while 20 rises to 0.50
  // and 250 falls to 2.00.
  for (const auto &c : nox) EXPECT_DOUBLE_EQ(NoxFactorFromWire(c.answer), c.factor) << c.answer;

  const struct {
    int word;
    bool standby, keyBeep, condensing, pumpAuto;
    int damping;
  } flags[] = {
      {96, false, false, false, false, 2},           // bit pair 3 also means "Slow"
      {309, true, true, true, true, 1},              // all four boxes, "Mid"
      {2 + 8 + 128, false, false, false, false, 0},  // bits this program does not own
      {0x10000 + 64, false, false, false, false, 2}, // only the low 16 bits count
      {-1, true, true, true, true, 2},
  };
  for (const auto &c : flags) {
    TAdjustments a;
    DecodeFlagWord(c.word, a);
    EXPECT_EQ(a.Standby, c.standby) << c.word;
    EXPECT_EQ(a.KeyBeep, c.keyBeep) << c.word;
    EXPECT_EQ(a.Condensing, c.condensing) << c.word;
    EXPECT_EQ(a.PumpAuto, c.pumpAuto) << c.word;
    EXPECT_EQ(a.PDamping, c.damping) << c.word;
  }
}

// 16 combinations of the four boxes times 3 damping values give 48 round trips. Each one also
// checks that encoding sets no bit outside kFlagMask.
TEST(AdjustmentsWire, FlagWordRoundTripsEveryCombination) {
  for (int bits = 0; bits < 16; ++bits)
    for (int damping = 0; damping < 3; ++damping) {
      TAdjustments a;
      a.Standby = bits & 1;
      a.KeyBeep = bits & 2;
      a.Condensing = bits & 4;
      a.PumpAuto = bits & 8;
      a.PDamping = damping;
      const int word = EncodeFlagWord(a);
      EXPECT_EQ(word & ~kFlagMask, 0);
      TAdjustments back;
      DecodeFlagWord(word, back);
      EXPECT_EQ(back, a) << bits << " " << damping;
    }
}

// The clock text is twelve digits, yymmddhhmmss: "241231235959" is 2024-12-31 23:59:59. February
// 30 cannot be built, so it throws instead of giving an invalid date.
TEST(AdjustmentsWire, ClockAnswerIsADateOfThisCenturyAndAnImpossibleOneThrows) {
  EXPECT_EQ(ParseClockAnswer("241231235959"), QDateTime(QDate(2024, 12, 31), QTime(23, 59, 59)));
  EXPECT_EQ(ClockText(QDateTime(QDate(2025, 3, 7), QTime(9, 5, 3))), "250307090503");
  EXPECT_THROW(ParseClockAnswer("240230120000"), ProgramError);
}

TEST(AdjustmentsWire, SendCommandsCarryEveryValueInItsFixedWidth) {
  const QDateTime clock(QDate(2025, 3, 7), QTime(9, 5, 3));
  TAdjustments a = SampleAdjustments();
  a.NoxFactor = 1.00;
  a.MgUnit = 0;
  EXPECT_EQ(SendCommandList(a, clock), QByteArrayList({"W148250307090503", "W124255", "W1280037300309",
                                                       "W136100", "W137000", "W1400001", "W1225921"}));

  // Lists without a selection go out as their first entry, never as a negative number.
  const QByteArrayList none = SendCommandList(TAdjustments(), clock);
  // mid(1, 5) skips the clock command at the front and the closing command at the end.
  EXPECT_EQ(none.mid(1, 5), QByteArrayList({"W124000", "W1280037300000", "W136100", "W137000", "W1400000"}));

  const struct {
    double factor;
    QByteArray command;
  } nox[] = {{1.234, "W136123"}, {1.236, "W136124"}, {0.3, "W136050"}, {3.0, "W136200"}, {0.5, "W136050"}};
  for (const auto &c : nox) {
    a.NoxFactor = c.factor;
    EXPECT_EQ(SendCommandList(a, clock)[3], c.command) << c.factor;
  }
  for (int index = 0; index <= 5; ++index)
    EXPECT_EQ(BacklightWireValue(index), index == 5 ? 255 : index * 50);
}

// A write into a directory that does not exist has to report false rather than fail silently.
TEST(AdjustmentsFile, WritesNineLinesAndReadsThemBack) {
  QTemporaryDir dir;
  const QString path = dir.filePath("a.atb");
  ASSERT_TRUE(WriteAdjustmentsFile(path, SampleAdjustments()));
  QFile f(path);
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  EXPECT_EQ(f.readAll(), "5\r\n1\r\n1\r\n1\r\n2\r\n1.37\r\n1\r\n1\r\n1\r\n");
  TAdjustments back;
  EXPECT_TRUE(ReadAdjustmentsFile(path, back));
  EXPECT_EQ(back, SampleAdjustments());

  EXPECT_FALSE(WriteAdjustmentsFile(dir.filePath("missing/a.atb"), SampleAdjustments()));
}

// Each case reads over SampleAdjustments. A failed read keeps the values parsed before the bad
// line: in "partial", Backlight is 2 and Standby is false, and every other field stays at its
// sample value. Indexes outside their lists read as -1, while a factor outside its range is
// clamped.
TEST(AdjustmentsFile, ShortOddAndBrokenFiles) {
  QTemporaryDir dir;
  TAdjustments zeros;
  zeros.Backlight = zeros.MgUnit = zeros.PDamping = zeros.Language = 0;
  zeros.NoxFactor = 0.50;
  TAdjustments partial = SampleAdjustments();
  partial.Backlight = 2;
  partial.Standby = false;
  TAdjustments outside = SampleAdjustments();
  outside.Backlight = outside.MgUnit = outside.PDamping = outside.Language = -1;
  outside.NoxFactor = 2.00;
  outside.Standby = outside.KeyBeep = outside.PumpAuto = outside.Condensing = false;
  const struct {
    const char *name;
    QByteArray file;
    bool ok;
    TAdjustments result; // read over SampleAdjustments()
  } cases[] = {
      {"empty file: every value reads as 0", "", true, zeros},
      {"word after two values", "2\r\n0\r\nabc\r\n0\r\n", false, partial},
      {"comma in the NOx factor", "2\r\n0\r\n1\r\n1\r\n2\r\n1,50\r\n", false, partial},
      {"indexes outside the lists, factor too large", "6\r\n-1\r\n0\r\n0\r\n3\r\n5.5\r\n-1\r\n0\r\n2\r\n",
       true, outside},
      {"blank lines and trailing text", "\r\n5 auto\r\n1\r\n\r\n1\r\n1\t\r\n2\r\n1.37 x\r\n1\r\n1\r\n1\r\n",
       true, SampleAdjustments()},
  };
  for (const auto &c : cases) {
    TAdjustments a = SampleAdjustments();
    EXPECT_EQ(ReadAdjustmentsFile(WriteFile(dir, c.file), a), c.ok) << c.name;
    EXPECT_EQ(a, c.result) << c.name;
  }
  TAdjustments untouched = SampleAdjustments();
  // A file that cannot be opened returns false and leaves every field as it was.
  EXPECT_FALSE(ReadAdjustmentsFile(dir.filePath("none.atb"), untouched));
  EXPECT_EQ(untouched, SampleAdjustments());
}
