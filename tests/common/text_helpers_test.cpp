// Text and number helpers, table-driven.
#include "common/program_error.h"
#include "common/text_helpers.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <climits>
#include <limits>
#include <csignal>
#include <sys/resource.h>

namespace {

// Readable failure messages for byte texts.
std::string Show(const QByteArray &text) { return "\"" + text.toStdString() + "\""; }

// --- Number reading -----------------------------------------------------------------

TEST(ParseIntTest, Cases) {
  // ParseInt skips leading non-digits, takes the first minus sign it meets (a digit must follow
  // it) and stops at the first other byte, so "abc-12x" gives -12 and "1.5" gives 1. Anything
  // outside int32 gives 0. After a "$", "12$3F" reads "3F", which is 63, and eight hex digits wrap
  // into int32, so "$FFFFFFFF" is -1.
  const struct {
    QByteArray text;
    int32_t expected;
  } cases[] = {
      {"+5", 5},
      {"abc-12x", -12},
      {"1.5", 1},
      {"  42 ", 42},
      {"--5", 0},
      {"", 0},
      {"-", 0},
      {"-x5", 0}, // the "-" is taken and no digit follows it
      {"007", 7},
      {"\t12", 12},
      {"2147483647", INT32_MAX},
      {"-2147483648", INT32_MIN},
      {"2147483648", 0},
      {"-2147483649", 0},
      {"99999999999999999999999", 0},
      {"12$3F", 63},
      {"$ff", 255},
      {"-$10", 16}, // everything before the "$" goes
      {"x$", 0},
      {"5$", 0}, // a "$" anywhere makes it hexadecimal
      {"$G1", 0},
      {"$1F;3", 31},
      {"$7FFFFFFF", INT32_MAX},
      {"$FFFFFFFF", -1},
      {"$80000000", INT32_MIN},
      {"$123456789", 0}, // more than eight digits
      {"$000000001", 0},
  };
  for (const auto &c : cases) EXPECT_EQ(ParseInt(c.text), c.expected) << Show(c.text);
}

// ParseFloat starts at the first digit or separator and takes a comma or a dot as the decimal
// separator. It stops at the first other byte, so "O2: 20,9%" gives 2 and "1e5" gives 1. A second
// separator, as in "1.2.3", gives 0, and so does a value too large for a double.
TEST(ParseFloatTest, Cases) {
  const struct {
    QByteArray text;
    double expected;
  } cases[] = {
      {"12,5 %", 12.5},
      {"-3,25", -3.25},
      {"1.2.3", 0},
      {"1,2.3", 0},
      {"1e5", 1},
      {"abc", 0},
      {"", 0},
      {"-", 0},
      {".", 0},
      {"+7", 7},
      {"x.5", 0.5},
      {",25", 0.25},
      {"5.", 5},
      {"-,5", -0.5},
      {"1-2", 1}, // "-" only in the first position
      {"O2: 20,9%", 2}, // the first digit starts the number
      {"  0042.125", 42.125},
      {"1" + QByteArray(400, '0'), 0}, // out of range
  };
  for (const auto &c : cases) EXPECT_DOUBLE_EQ(ParseFloat(c.text), c.expected) << Show(c.text);
}

// A field above its range, or a zero month or day, is pulled to the nearest valid value: month 13
// becomes 12, day 99 becomes 31 and hour 24 becomes 23. The year is held to at most 2100, so
// "9999" gives 2100, and "0000" gives 1900 while "0200" stays year 200.
TEST(ParseStampTest, CorrectsFields) {
  const struct {
    QByteArray text;
    QDate date;
    QTime time;
  } cases[] = {
      {"00000000000000", {1900, 1, 1}, {0, 0, 0}},
      {"99991399996161", {2100, 12, 31}, {23, 59, 59}},
      {"20240229235958", {2024, 2, 29}, {23, 59, 58}},
      {"01991231120000", {2099, 12, 31}, {12, 0, 0}}, // 199 gets 1900 added
      {"02000615080910", {200, 6, 15}, {8, 9, 10}},
      {"20250704246060", {2025, 7, 4}, {23, 59, 59}},
      {"2025", {2025, 1, 1}, {0, 0, 0}}, // missing fields read as 0
  };
  for (const auto &c : cases) {
    const QDateTime stamp = ParseStamp(c.text);
    EXPECT_EQ(stamp.date(), c.date) << Show(c.text);
    EXPECT_EQ(stamp.time(), c.time) << Show(c.text);
    EXPECT_EQ(stamp.time().msec(), 0);
    EXPECT_EQ(stamp.timeSpec(), Qt::LocalTime);
  }
}

// Only out-of-range numbers are pulled in. A day its month lacks, or a minus sign inside a field,
// throws ProgramError instead.
TEST(ParseStampTest, ImpossibleDatesThrow) {
  const QByteArray cases[] = {
      "20240230000000", // 30 February
      "20230229000000", // 29 February of a common year
      "20240431120000", // 31 April
      "2024-1011000000", // negative month
      "20240101-10000", // negative hour
  };
  for (const QByteArray &text : cases) EXPECT_THROW(ParseStamp(text), ProgramError) << Show(text);
  // The loop above already requires the throw, so this block only checks the message, which names
  // the impossible date in year-month-day form.
  try {
    ParseStamp("20240230000000");
  } catch (const ProgramError &e) {
    EXPECT_EQ(e.Message(), "Invalid date: 2024-02-30");
  }
}

// When min exceeds max, the lower bound is applied last and wins: 5 between 10 and 1 gives 10.
TEST(ClampTest, Cases) {
  const struct {
    int value, min, max, expected;
  } cases[] = {{5, 1, 10, 5}, {0, 1, 10, 1}, {11, 1, 10, 10}, {5, 10, 1, 10}, {INT_MIN, -1, 1, -1}};
  for (const auto &c : cases) EXPECT_EQ(Clamp(c.value, c.min, c.max), c.expected) << c.value;
}

// --- Number writing -----------------------------------------------------------------

TEST(IntToStrTest, WidthAndZero) {
  // Neither form cuts a number longer than its width. IntToStrZero puts its zeros before the sign,
  // so -5 at width 3 is "0-5". INT64_MIN is the one value whose magnitude does not fit in int64.
  const struct {
    int64_t value;
    int width;
    QByteArray blanks, zeros;
  } cases[] = {
      {42, 5, "   42", "00042"},
      {123456, 3, "123456", "123456"},
      {7, 2, " 7", "07"},
      {-5, 3, " -5", "0-5"},
      {-5, 0, "-5", "-5"},
      {0, 0, "0", "0"},
      {INT64_MIN, 0, "-9223372036854775808", "-9223372036854775808"},
  };
  for (const auto &c : cases) {
    EXPECT_EQ(IntToStrWidth(c.value, c.width), c.blanks) << c.value;
    EXPECT_EQ(IntToStrZero(c.value, c.width), c.zeros) << c.value;
  }
}

// FloatToStrFixed writes a comma and rounds halves away from zero, 2.5 to 3 and -2.5 to -3. It
// rounds the 18-significant-digit decimal form, so 1.005 gives "1,00" and 0.1245 gives "0,125".
// The result is padded to the width and then cut to 30 characters, so width 31 leaves 28 blanks
// and "1,". Negative decimals count as 0, and NaN and infinities print as words padded like
// numbers.
TEST(FloatToStrFixedTest, Cases) {
  const struct {
    double value;
    int width, decimals;
    QByteArray expected;
  } cases[] = {
      {20.25, 0, 1, "20,3"},
      {3.14159, 6, 2, "  3,14"},
      {2.5, 0, 0, "3"},
      {0.125, 0, 2, "0,13"},
      {-2.5, 0, 0, "-3"},
      {-20.25, 7, 1, "  -20,3"},
      {1.005, 0, 2, "1,00"},   // 1.00499999999999989 in 18 digits
      {0.1245, 0, 3, "0,125"}, // 1.24500000000000000e-01 in 18 digits, below in binary
      {99.96, 0, 1, "100,0"},
      {0.005, 0, 2, "0,01"}, // the first dropped digit is the first significant one
      {0.0004, 0, 2, "0,00"},
      {-0.001, 0, 2, "0,00"}, // no sign on a value rounded to nothing
      {0.0, 0, 3, "0,000"},
      {0.1, 0, 20, "0,10000000000000000600"}, // digits past the 18th are zeros
      {123456789012345678901234.0, 0, 0, "123456789012345686000000"},
      {1e40, 0, 2, "100000000000000003000000000000"}, // cut to 30 characters
      {1.5, 31, 1, QByteArray(28, ' ') + "1,"},      // padded, then cut
      {1.5, 40, 1, QByteArray(30, ' ')},
      {12.5, 0, -1, "13"},
      {std::numeric_limits<double>::quiet_NaN(), 0, 2, "Nan"},
      {-std::numeric_limits<double>::infinity(), 5, 2, " -Inf"},
      {5e-324, 0, 330, "0," + QByteArray(28, '0')},
  };
  for (const auto &c : cases)
    EXPECT_EQ(FloatToStrFixed(c.value, c.width, c.decimals), c.expected)
        << c.value << " width " << c.width << " decimals " << c.decimals;
}

// Each function keeps only the low bits it has digits for: two for HexByte with no prefix, four
// for HexWord and eight for HexLong after a "$". So 0x12345 gives "$2345".
TEST(HexTest, Cases) {
  EXPECT_EQ(HexByte(10), "0A");
  EXPECT_EQ(HexByte(0x1FF), "FF");
  EXPECT_EQ(HexWord(511), "$01FF");
  EXPECT_EQ(HexWord(0x12345), "$2345");
  EXPECT_EQ(HexLong(-1), "$FFFFFFFF");
  EXPECT_EQ(HexLong(0xABCDEF), "$00ABCDEF");
  EXPECT_EQ(HexLong(0x123456789ALL), "$3456789A");
}

TEST(StampTextTest, Cases) {
  EXPECT_EQ(StampText(QDateTime({2024, 3, 7}, {8, 5, 9})), "2024-03-07 08:05:09");
  EXPECT_EQ(StampText(QDateTime({200, 12, 31}, {23, 59, 59})), "0200-12-31 23:59:59");
  EXPECT_EQ(StampText(ParseStamp("99991399996161")), "2100-12-31 23:59:59");
}

// --- Text shaping -------------------------------------------------------------------

TEST(TextShapingTest, UpperCase) {
  // UpperFold replaces some high bytes with two ASCII letters, so the first row grows from five
  // bytes to seven. UpperKeep keeps the byte count and leaves unchanged the byte that UpperFold
  // writes as "SS".
  const struct {
    QByteArray text, fold, keep;
  } cases[] = {
      {"Gr\xF6\xDF" "e", "GROESSE", "GR\xD6\xDF" "E"},
      {"\xC4\xE4\xD6\xF6\xDC\xFC", "AEAEOEOEUEUE", "\xC4\xC4\xD6\xD6\xDC\xDC"},
      {"caf\xE9 1;x", "CAF\xE9 1;X", "CAF\xE9 1;X"}, // other letters pass unchanged
      {"", "", ""},
  };
  for (const auto &c : cases) {
    EXPECT_EQ(UpperFold(c.text), c.fold) << Show(c.text);
    EXPECT_EQ(UpperKeep(c.text), c.keep) << Show(c.text);
  }
}

// Only the space counts as blank. A tab is text for HasText and survives every trim, as "\ta "
// shows, while RemoveSpaces also drops inner spaces.
TEST(TextShapingTest, Blanks) {
  EXPECT_FALSE(HasText("   "));
  EXPECT_FALSE(HasText(""));
  EXPECT_TRUE(HasText("\t"));
  EXPECT_TRUE(HasText("  a"));

  const struct {
    QByteArray text, trimLeft, trim, removed;
  } cases[] = {
      {"  a b  ", "a b  ", "a b", "ab"},
      {"\ta ", "\ta ", "\ta", "\ta"},
      {"   ", "", "", ""},
      {"", "", "", ""},
  };
  for (const auto &c : cases) {
    EXPECT_EQ(TrimLeftSpaces(c.text), c.trimLeft) << Show(c.text);
    EXPECT_EQ(TrimSpaces(c.text), c.trim) << Show(c.text);
    EXPECT_EQ(RemoveSpaces(c.text), c.removed) << Show(c.text);
  }
}

// A width of 0 leaves the text whole instead of emptying it. AddBackslash leaves an empty path
// empty and does not double a trailing backslash.
TEST(TextShapingTest, PadAndBackslash) {
  EXPECT_EQ(PadRightCut("abc", 5), "abc  ");
  EXPECT_EQ(PadRightCut("abcdef", 3), "abc");
  EXPECT_EQ(PadRightCut("abcdef", 0), "abcdef");
  EXPECT_EQ(PadRightCut("", 2), "  ");

  EXPECT_EQ(AddBackslash(""), "");
  EXPECT_EQ(AddBackslash("C:\\data"), "C:\\data\\");
  EXPECT_EQ(AddBackslash("C:\\data\\"), "C:\\data\\");
}

// --- Field splitting and the scanner -------------------------------------------------

TEST(NextFieldTest, WalksFields) {
  // Each call returns the text up to the next ";" and leaves the position just past it. For
  // "12;;abc" the calls give "12" and 4, then the empty field and 5, then "abc" and 9, as if a
  // separator followed the last byte. Calls past the end return "" and still move on by one.
  const struct {
    QByteArray text;
    QList<QByteArray> fields; // successive calls from position 1
    QList<int> positions;     // the position after each call
  } cases[] = {
      {"12;;abc", {"12", "", "abc", "", ""}, {4, 5, 9, 10, 11}},
      {"a;", {"a", "", ""}, {3, 4, 5}},
      {"", {"", ""}, {2, 3}},
      {";", {"", "", ""}, {2, 3, 4}},
  };
  for (const auto &c : cases) {
    int position = 1;
    for (int i = 0; i < c.fields.size(); ++i) {
      EXPECT_EQ(NextField(c.text, position), c.fields[i]) << Show(c.text) << " call " << i;
      EXPECT_EQ(position, c.positions[i]) << Show(c.text) << " call " << i;
    }
  }
  int position = 0; // below 1 counts as the start
  EXPECT_EQ(NextField("x;y", position), "x");
  position = INT_MAX;
  EXPECT_EQ(NextField("x", position), "");
  // At INT_MAX the position stays put, so stepping past the end does not overflow.
  EXPECT_EQ(position, INT_MAX);
}

// StartScan sets up one shared scanner that NextToken and RestOfText read without arguments, so
// each StartScan replaces the previous text. RestOfText skips leading separators, keeps trailing
// ones and uses up the text, so a later NextToken gives "".
TEST(ScannerTest, TokensAndRest) {
  const TScanSeparators blank{' '};
  StartScan("  ab  cd ", blank);
  EXPECT_EQ(NextToken(), "ab");
  EXPECT_EQ(NextToken(), "cd");
  EXPECT_EQ(NextToken(), "");
  EXPECT_EQ(RestOfText(), "");

  StartScan("  ab  cd ", blank);
  EXPECT_EQ(NextToken(), "ab");
  EXPECT_EQ(RestOfText(), "cd ");
  EXPECT_EQ(NextToken(), "");

  StartScan("ab   ", blank);
  EXPECT_EQ(NextToken(), "ab");
  EXPECT_EQ(RestOfText(), "");

  StartScan("=\xB0" "C,\tx=", TScanSeparators{'=', ',', '\t'}); // separators are any bytes
  EXPECT_EQ(NextToken(), "\xB0" "C");
  EXPECT_EQ(NextToken(), "x");
  EXPECT_EQ(NextToken(), "");

  TScanSeparators high;
  high.Add(0xB0);
  EXPECT_TRUE(high.Has(0xB0));
  EXPECT_FALSE(high.Has(0x30));
  StartScan("a\xB0" "b", high);
  EXPECT_EQ(RestOfText(), "a\xB0" "b");
}

// --- Files and platform ------------------------------------------------------------------

class CopyFileKeepDateTest : public ::testing::Test {
protected:
  const QDateTime date_{{2021, 6, 15}, {10, 20, 30}};
  QTemporaryDir dir_;

  QString Path(const char *name) const { return dir_.filePath(name); }
  // The bytes step by 7 and shift once every 251 bytes, so the content does not repeat every 256
  // bytes. The date is set after the flush so that no pending write moves it.
  QByteArray Write(const QString &path, qsizetype size) {
    QByteArray data(size, Qt::Uninitialized);
    for (qsizetype i = 0; i < size; ++i) data[i] = char(i * 7 + i / 251);
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(data);
    f.flush();
    EXPECT_TRUE(f.setFileTime(date_, QFileDevice::FileModificationTime));
    return data;
  }
  static QByteArray Read(const QString &path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
  }
  static QDateTime Date(const QString &path) { return QFileInfo(path).lastModified(); }
};

TEST_F(CopyFileKeepDateTest, CopiesAndKeepsTheDate) {
  // The target starts larger than every source, so a copy that overwrites without truncating would
  // leave bytes behind. The sizes cover empty, one byte, and both sides of 65520.
  for (const qsizetype size : {0, 1, 65520, 65521, 200000}) {
    const QByteArray data = Write(Path("src.bin"), size);
    Write(Path("dst.bin"), 300000); // an existing target is overwritten
    ASSERT_EQ(CopyFileKeepDate(Path("src.bin"), Path("dst.bin")), 0) << size;
    EXPECT_EQ(Read(Path("dst.bin")), data) << size;
    EXPECT_EQ(Date(Path("dst.bin")), date_) << size;
  }
}

// The codes are 1 when the source cannot be read, 2 when the target cannot be created, and 4 when
// both name the same file, which keeps its content and date.
TEST_F(CopyFileKeepDateTest, FailureCodes) {
  const QByteArray data = Write(Path("src.bin"), 10);
  EXPECT_EQ(CopyFileKeepDate(Path("src.bin"), Path("src.bin")), 4);
  EXPECT_EQ(Read(Path("src.bin")), data);
  EXPECT_EQ(Date(Path("src.bin")), date_);
  EXPECT_EQ(CopyFileKeepDate(Path("missing.bin"), Path("dst.bin")), 1);
  EXPECT_FALSE(QFile::exists(Path("dst.bin")));
  EXPECT_EQ(CopyFileKeepDate(dir_.path(), Path("dst.bin")), 1); // a folder is not readable as a file
  EXPECT_EQ(CopyFileKeepDate(Path("src.bin"), Path("no/such/folder/dst.bin")), 2);
  EXPECT_EQ(CopyFileKeepDate(Path("src.bin"), dir_.path()), 2);
}

// The limit is lowered below the source's size. It and the signal handler are restored right after
// the call, before any check, so later writes are not capped. Code 3 still leaves a partial target
// carrying the source's date.
TEST_F(CopyFileKeepDateTest, ShortWriteGivesThreeAndKeepsTheDate) {
  Write(Path("src.bin"), 200000);
  // A file size limit makes the write come up short (EFBIG instead of a signal).
  rlimit saved{};
  ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
  const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
  rlimit limited = saved;
  limited.rlim_cur = 100000;
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &limited), 0);
  const int result = CopyFileKeepDate(Path("src.bin"), Path("dst.bin"));
  setrlimit(RLIMIT_FSIZE, &saved);
  std::signal(SIGXFSZ, oldHandler);
  EXPECT_EQ(result, 3);
  EXPECT_LT(QFileInfo(Path("dst.bin")).size(), 200000);
  EXPECT_EQ(Date(Path("dst.bin")), date_);
}

TEST_F(CopyFileKeepDateTest, ReadFailureGivesThreeAndKeepsTheDate) {
  // Reading a process's memory at offset 0 opens fine and then fails with EIO.
  const QString source = "/proc/self/mem";
  if (!QFile::exists(source)) GTEST_SKIP() << "no /proc";
  EXPECT_EQ(CopyFileKeepDate(source, Path("dst.bin")), 3);
  EXPECT_TRUE(QFile::exists(Path("dst.bin")));
  EXPECT_EQ(Date(Path("dst.bin")), Date(source));
}

// Halves go to the even neighbour: at 120 dpi, 10 gives 12.5 and then 12, while 14 gives 17.5 and
// then 18. At 108 dpi the factor 112.5 percent comes out as 112.
TEST(ScaleToScreenTest, Cases) {
  const struct {
    int dpi, size, expected;
  } cases[] = {
      {96, 17, 17},
      {120, 100, 125},
      {120, 11, 14},  // 13.75
      {120, 10, 12},  // 12.5, ties to even
      {120, 14, 18},  // 17.5
      {144, 33, 50},  // 49.5
      {108, 100, 112}, // factor 112.5 -> 112
      {72, 100, 75},
      {120, -10, -12},
  };
  for (const auto &c : cases) {
    SetScreenDpi(c.dpi);
    EXPECT_EQ(ScaleToScreen(c.size), c.expected) << c.dpi << " dpi, size " << c.size;
  }
  // The dpi is global state, so it goes back to 96, where sizes pass unchanged, for later tests.
  SetScreenDpi(96);
}

} // namespace
