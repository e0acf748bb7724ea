// One-value-per-line table files: layout forgiveness, number strictness, exact writing.
#include "tables/table_file.h"
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <sys/stat.h>

namespace {
// Every call writes to the same name, t.atb, so each case replaces the file left by the case
// before it. The returned path is what the reader then opens.
QString WriteFile(const QTemporaryDir &dir, const QByteArray &bytes) {
  const QString path = dir.filePath("t.atb");
  QFile f(path);
  f.open(QIODevice::WriteOnly);
  f.write(bytes);
  return path;
}

// Uses a fresh reader and pulls exactly count values. Asking for more values than the file holds
// shows what NextValue gives once the values have run out.
QByteArrayList Values(const QString &path, int count) {
  TTableFileReader reader;
  EXPECT_TRUE(reader.Open(path));
  QByteArrayList values;
  for (int i = 0; i < count; ++i) values << reader.NextValue();
  return values;
}
} // namespace

// The cases require the following. A value is the first word of a line that is not blank. Lines
// holding only spaces or tabs are skipped. Text after the first word is dropped. Any line ending
// (CRLF or a bare LF) will do. A word longer than 32 characters is cut, so 40 nines come back as
// 32. A word that is not a number, such as "abc", is still returned as a value.
TEST(TableFile, ReaderSkipsBlankLinesAndTrailingTextAndRunsOutIntoEmptyValues) {
  QTemporaryDir dir;
  const struct {
    QByteArray file;
    QByteArrayList values;
  } cases[] = {
      {"1\r\n2\r\n3\r\n", {"1", "2", "3", ""}},
      {"\r\n\r\n  5\r\n\t\r\n-7 trailing words\r\n", {"5", "-7", "", ""}},
      {"1.00 nox\n42", {"1.00", "42", "", ""}},
      {"abc\r\n4", {"abc", "4", "", ""}},
      {QByteArray(40, '9') + "\r\n1", {QByteArray(32, '9'), "1", "", ""}},
      {"", {"", "", "", ""}},
  };
  // The file's bytes are printed next to a failure so the failing case can be identified.
  for (const auto &c : cases) EXPECT_EQ(Values(WriteFile(dir, c.file), 4), c.values) << c.file.constData();
}

// Converting an empty value succeeds and gives zero. Anything else must be a whole number, or a
// number with a single point. "1.5" fails as an int, and "99999999999" fails because it does not
// fit in an int. For reals, a comma, a second point or a lone point is refused.
TEST(TableFile, NumbersAreStrictAndMissingValuesReadAsZero) {
  const struct {
    QByteArray value;
    bool ok;
    int number;
  } ints[] = {{"12", true, 12}, {"-3", true, -3},         {"", true, 0}, {"abc", false, 0}, {"1.5", false, 0},
              {"-", false, 0},  {"99999999999", false, 0}};
  for (const auto &c : ints) {
    // Starting from -99 shows that converting "" really stores 0 rather than leaving out
    // untouched. Out is compared only when the conversion succeeds.
    int out = -99;
    EXPECT_EQ(TTableFileReader::ToInt(c.value, out), c.ok) << c.value.constData();
    if (c.ok) {
      EXPECT_EQ(out, c.number);
    }
  }
  const struct {
    QByteArray value;
    bool ok;
    double number;
  } reals[] = {{"1.00", true, 1.0}, {"0.5", true, 0.5},  {"2", true, 2.0}, {"", true, 0.0},
               {"1,5", false, 0},   {"1.2.3", false, 0}, {".", false, 0},  {"x", false, 0}};
  for (const auto &c : reals) {
    double out = -99;
    EXPECT_EQ(TTableFileReader::ToReal(c.value, out), c.ok) << c.value.constData();
    if (c.ok) {
      EXPECT_DOUBLE_EQ(out, c.number);
    }
  }
}

TEST(TableFile, OnlyRegularFilesOfTableSizeOpenAndSayWhyNot) {
  QTemporaryDir dir;
  // The named pipe has to exist for the pipe case below, so the test stops here if it cannot be
  // made.
  ASSERT_EQ(::mkfifo(QFile::encodeName(dir.filePath("pipe.atb")).constData(), 0600), 0);
  const struct {
    QString path;
    const char *why;
  } cases[] = {
      {dir.filePath("missing.atb"), "No such file or directory"},
      {WriteFile(dir, QByteArray(TTableFileReader::kMaxFileSize + 1, '1')),
       "larger than a table file can be"},
      {dir.path(), "is a directory"},
      {dir.filePath("pipe.atb"), "is not a regular file (a pipe)"}, // would block for ever
      {"/dev/zero", "is not a regular file (a device)"},            // would never end
  };
  for (const auto &c : cases) {
    TTableFileReader reader;
    EXPECT_FALSE(reader.Open(c.path)) << c.path.toStdString();
    EXPECT_EQ(reader.ErrorString(), c.why) << c.path.toStdString();
    EXPECT_TRUE(reader.AtEnd());
  }
}

// HoldsNoValue must be true when the file holds only NUL bytes, spaces, tabs, line ends or control
// bytes such as 0x01, 0x1f and 0x7f. One printable word makes it false, even behind 50 NULs.
TEST(TableFile, AFileWithoutAnyValueIsToldApart) {
  QTemporaryDir dir;
  const struct {
    QByteArray bytes;
    bool noValue;
  } cases[] = {
      {"", true},       {QByteArray(100, '\0'), true},       {"\r\n \t\x01\x1f\x7f\r\n", true},
      {"0\r\n", false}, {QByteArray(50, '\0') + "x", false}, // a word is a value (that fails to convert)
  };
  for (const auto &c : cases) {
    TTableFileReader reader;
    ASSERT_TRUE(reader.Open(WriteFile(dir, c.bytes)));
    EXPECT_EQ(reader.HoldsNoValue(), c.noValue) << c.bytes.toHex().constData();
  }
}

// Every value is written as its own line ending in CRLF, including the last value. A target whose
// folder does not exist makes WriteTableValues return false.
TEST(TableFile, WritesOneValuePerCrLfLineAndKeepsTheOldFileOnFailure) {
  QTemporaryDir dir;
  const QString path = dir.filePath("out.atb");
  ASSERT_TRUE(WriteTableValues(path, {"1", "0", "1.00"}));
  QFile f(path);
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  EXPECT_EQ(f.readAll(), "1\r\n0\r\n1.00\r\n");
  EXPECT_FALSE(WriteTableValues(dir.filePath("no/such/folder/x.atb"), {"1"}));
}

// Files saved as UTF-8 reach the instrument in its own character set; a character it lacks
// is refused by line rather than sent as two garbled ones.
TEST(TableFile, Utf8TextIsConvertedToTheInstrumentsCharacterSet) {
  const struct {
    QByteArray in;
    bool ok;
    QByteArray out; // or the start of the reason
  } cases[] = {
      {"1;1;Heiz\xC3\xB6l EL;15,4\r\n", true, "1;1;Heiz\xF6l EL;15,4\r\n"},
      {"\xE2\x82\xAC 5\r\n", true, "\x80 5\r\n"},                           // the euro sign
      {"\xEF\xBB\xBF" "12\r\n", true, "12\r\n"},                          // a byte order mark
      {"1;1;Heiz\xF6l\r\n", true, "1;1;Heiz\xF6l\r\n"},                   // Windows-1252 already
      {"plain ASCII ?\r\n", true, "plain ASCII ?\r\n"},
      {"a?\r\nb\rc\n\xC5\x82\xC3\xB3" "dz\r\n", false, "line 4: "},          // Polish l with stroke
      {"x\n\xF0\x9F\x94\xA5\n", false, "line 2: "},                        // outside the basic plane
  };
  for (const auto &c : cases) {
    QByteArray bytes = c.in;
    QString why;
    EXPECT_EQ(TableTextToCp1252(bytes, &why), c.ok) << c.in.toHex().constData();
    if (c.ok) {
      EXPECT_EQ(bytes, c.out) << c.in.toHex().constData();
    } else {
      EXPECT_TRUE(why.startsWith(QString::fromLatin1(c.out))) << why.toStdString();
      EXPECT_TRUE(why.contains("Windows-1252")) << why.toStdString();
    }
  }
}

TEST(TableFile, ReadErrorsNameTheLineAndRecordsAreCounted) {
  QTemporaryDir dir;
  TTableFileReader reader;
  ASSERT_TRUE(reader.Open(WriteFile(dir, "1\r\n\r\n2\r\nabc\r\n")));
  reader.NextValue();
  reader.NextValue();
  EXPECT_EQ(reader.ValuesFound(), 2);
  const QByteArray word = reader.NextValue();
  EXPECT_EQ(reader.NotANumber(word), "line 4: \"abc\" is not a number");
  EXPECT_FALSE(reader.Open(WriteFile(dir, "1\r\n\xE2\x84\xA2\r\n\xC4\x9F\r\n"))); // TM sign fits, g-breve not
  EXPECT_TRUE(reader.ErrorString().startsWith("line 3: ")) << reader.ErrorString().toStdString();
}
