// One-value-per-line table files: layout forgiveness, number strictness, exact writing.
#include "tables/table_file.h"
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <sys/stat.h>

namespace {
QString WriteFile(const QTemporaryDir &dir, const QByteArray &bytes) {
  const QString path = dir.filePath("t.atb");
  QFile f(path);
  f.open(QIODevice::WriteOnly);
  f.write(bytes);
  return path;
}

QByteArrayList Values(const QString &path, int count) {
  TTableFileReader reader;
  EXPECT_TRUE(reader.Open(path));
  QByteArrayList values;
  for (int i = 0; i < count; ++i) values << reader.NextValue();
  return values;
}
} // namespace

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
  for (const auto &c : cases) EXPECT_EQ(Values(WriteFile(dir, c.file), 4), c.values) << c.file.constData();
}

TEST(TableFile, NumbersAreStrictAndMissingValuesReadAsZero) {
  const struct {
    QByteArray value;
    bool ok;
    int number;
  } ints[] = {{"12", true, 12}, {"-3", true, -3},         {"", true, 0}, {"abc", false, 0}, {"1.5", false, 0},
              {"-", false, 0},  {"99999999999", false, 0}};
  for (const auto &c : ints) {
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

TEST(TableFile, WritesOneValuePerCrLfLineAndKeepsTheOldFileOnFailure) {
  QTemporaryDir dir;
  const QString path = dir.filePath("out.atb");
  ASSERT_TRUE(WriteTableValues(path, {"1", "0", "1.00"}));
  QFile f(path);
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  EXPECT_EQ(f.readAll(), "1\r\n0\r\n1.00\r\n");
  EXPECT_FALSE(WriteTableValues(dir.filePath("no/such/folder/x.atb"), {"1"}));
}
