// The dBase component: exact file bytes, the column encodings, binding by name and family,
// browsing, locking, and a reader that refuses damaged files with a message naming them.
#include "common/clock.h"
#include "common/program_error.h"
#include "data/dbase_table.h"
#include "independent_reader.h"
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {
// The fixed time that SetUp makes the clock return and TearDown removes again, so every test in
// this fixture sees the same current time.
const QDateTime kToday(QDate(2025, 3, 7), QTime(9, 5, 3));
// The file columns as stored. Widths 5, 6 and 4 give records of 1 + 5 + 6 + 4 = 16 bytes, counting
// the leading deletion flag, and a header of 32 + 3 × 32 + 1 = 129 bytes.
const QList<TDbfColumnSpec> kSmall {{"NAME", 'C', 5, 0}, {"VAL", 'N', 6, 1}, {"CNT", 'N', 4, 0}};
// The declared names differ in case from the file's, so every open here also checks that binding
// ignores case. The "0.00" on Val is the format DisplayText uses.
const QList<TDbfColumn> kSmallDeclared {
    {"name", TDbfFamily::Text, {}}, {"Val", TDbfFamily::Float, "0.00"}, {"CNT", TDbfFamily::Integer, {}}};

// A file that cannot be opened reads as empty bytes instead of failing the test here.
QByteArray ReadAll(const QString &path) {
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}
void WriteAll(const QString &path, const QByteArray &bytes) {
  QFile f(path);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
  f.write(bytes);
}
// Little-endian, low byte first: Le(129, 2) gives 0x81 0x00.
QByteArray Le(uint32_t v, int bytes) {
  QByteArray out;
  for (int i = 0; i < bytes; ++i) out += char((v >> (8 * i)) & 0xFF);
  return out;
}
// One 32-byte field descriptor: 11 bytes of name padded with NULs, the type, 4 zeros, width,
// decimals and 14 zeros.
QByteArray Descriptor(const QByteArray &name, char type, int width, int decimals) {
  return name.leftJustified(11, '\0') + type + QByteArray(4, '\0') + char(width) + char(decimals) +
         QByteArray(14, '\0');
}

class Dbase : public ::testing::Test {
protected:
  void SetUp() override {
    SetClock([] { return kToday; });
  }
  void TearDown() override { SetClock({}); }
  // Each test gets a fresh QTemporaryDir, removed with the fixture, so file names never clash
  // between tests.
  QString Path(const QString &name) const { return dir.filePath(name); }

  // A small table with three records: "abc" 2.5 12, "toolong" -1.75 -5, and one all null.
  QString ThreeRecords() {
    const QString path = Path("three.dbf");
    CreateDbfFile(path, 3, kSmall);
    TDbfTable t(kSmallDeclared);
    t.SetFileName(path);
    t.Exclusive = true;
    t.Open();
    // Clears whatever records the newly created file holds before the three posts.
    t.EmptyTable();
    t.Append();
    t.FieldByName("NAME").SetAsText("abc");
    t.FieldByName("val").SetAsFloat(2.5);
    t.FieldByName("cnt").SetAsInteger(12);
    t.Post();
    t.Append();
    // Fields(i) goes by file order, and "toolong" is stored cut to the column's five characters.
    t.Fields(0).SetAsText("toolong");
    // Text setters parse numbers too; -1.75 is stored rounded to one decimal as -1.8.
    t.Fields(1).SetAsText("-1.75");
    t.Fields(2).SetAsText("-5");
    t.Post();
    t.Append();
    // An empty text leaves VAL null, and NAME and CNT are never set, so the third record is all
    // blanks.
    t.Fields(1).SetAsText("");
    t.Post();
    t.Close();
    return path;
  }

  QTemporaryDir dir;
};
} // namespace

TEST(DbaseEncoding, NumbersAndTextTakeTheirStoredForm) {
  // Floats are right-aligned to the width with the given decimals, and halves round away from
  // zero: -1.75 becomes "-1.8".
  EXPECT_EQ(EncodeDbfFloat(2.5, 6, 1), "   2.5");
  EXPECT_EQ(EncodeDbfFloat(-1.75, 6, 1), "  -1.8");
  // A value that rounds to zero loses its sign: -0.04 becomes "0.0", not "-0.0".
  EXPECT_EQ(EncodeDbfFloat(-0.04, 6, 1), "   0.0");
  // A value too wide for the column fills it with asterisks: 1234.5 needs 6 characters, but the
  // width is 5.
  EXPECT_EQ(EncodeDbfFloat(1234.5, 5, 1), "*****");
  // Integers are zero-padded to the width, and a minus sign takes the first place: -5 in width 4
  // becomes "-005".
  EXPECT_EQ(EncodeDbfInteger(12, 4), "0012");
  EXPECT_EQ(EncodeDbfInteger(5, 4), "0005");
  EXPECT_EQ(EncodeDbfInteger(-5, 4), "-005");
  EXPECT_EQ(EncodeDbfInteger(12345, 4), "****");
  // Text is cut to the width or padded with spaces on the right.
  EXPECT_EQ(EncodeDbfText("abcdef", 4), "abcd");
  EXPECT_EQ(EncodeDbfText("ab", 4), "ab  ");
}

TEST_F(Dbase, EmptyTableAndThreePostsWriteExactlyTheFormat) {
  const QString path = ThreeRecords();
  QByteArray expected;
  // The 32-byte header: the first byte 0x03 and three more, the record count 3, the header length
  // 129, the record length 16, then 20 zero bytes.
  expected +=
      char(0x03) + QByteArray("\x7D\x03\x07", 3) + Le(3, 4) + Le(129, 2) + Le(16, 2) + QByteArray(20, '\0');
  // The three descriptors and the CR that ends them bring the header to 129 bytes.
  expected +=
      Descriptor("NAME", 'C', 5, 0) + Descriptor("VAL", 'N', 6, 1) + Descriptor("CNT", 'N', 4, 0) + '\r';
  // Each record opens with a space, the live flag: " " + "abc  " + "   2.5" + "0012".
  expected += " abc     2.50012";
  expected += " toolo  -1.8-005";
  // The all-null record is its live flag followed by 15 blanks.
  expected += QByteArray(16, ' ');
  // A single 0x1A byte ends the file after the last record.
  expected += char(0x1A);
  const QByteArray actual = ReadAll(path);
  // 129 header bytes, three 16-byte records and the end mark: 178 bytes.
  EXPECT_EQ(actual.size(), 129 + 3 * 16 + 1);
  // Comparing as hex makes a failure show the differing bytes readably.
  EXPECT_EQ(actual.toHex(), expected.toHex());
}

TEST_F(Dbase, ReadingGivesValuesNullsAndDisplayTexts) {
  TDbfTable t(kSmallDeclared);
  t.SetFileName(ThreeRecords());
  t.Open();
  // Open places the table on the first record, and the field reads below rely on that.
  ASSERT_EQ(t.RecordCount(), 3);
  // The references stay bound to their columns, so after Next they read the new current record.
  TDbfField &name = t.FieldByName("NAME"), &val = t.FieldByName("VAL"), &cnt = t.FieldByName("CNT");
  EXPECT_EQ(name.AsText(), "abc");
  EXPECT_DOUBLE_EQ(val.AsFloat(), 2.5);
  // DisplayText applies the declared "0.00" format and takes an optional decimal separator.
  EXPECT_EQ(val.DisplayText(), "2.50");
  EXPECT_EQ(val.DisplayText(','), "2,50");
  EXPECT_EQ(cnt.AsInteger(), 12);
  t.Next();
  EXPECT_EQ(name.AsText(), "toolo");
  // This is the stored -1.8, not the -1.75 that was set.
  EXPECT_DOUBLE_EQ(val.AsFloat(), -1.8);
  // AsText of an integer column gives the number without the stored zero padding.
  EXPECT_EQ(cnt.AsText(), "-5");
  t.Next();
  EXPECT_TRUE(val.IsNull());
  EXPECT_EQ(val.DisplayText(), "");
  // Null numeric fields read as zero through both AsFloat and AsInteger.
  EXPECT_EQ(val.AsFloat(), 0);
  EXPECT_EQ(cnt.AsInteger(), 0);
  t.Next();
  // Next past the last record sets Eof.
  EXPECT_TRUE(t.Eof());
  // An unknown column name throws instead of giving a blank field.
  EXPECT_THROW(t.FieldByName("nope"), ProgramError);
  EXPECT_THROW(t.FieldByName("VAL").SetAsFloat(1), ProgramError); // not appending
}

TEST_F(Dbase, AnIndependentReaderSeesTheSameTable) {
  // A separate reader, run as a Python process, must agree on the columns and values, so the bytes
  // are checked by more than this component's own parser.
  const TIndependentTable read = ReadWithDbfread(ThreeRecords());
  ASSERT_TRUE(read.Ok) << read.Error.toStdString();
  EXPECT_EQ(QJsonDocument(read.Fields).toJson(QJsonDocument::Compact),
            R"([["NAME","C",5,0],["VAL","N",6,1],["CNT","N",4,0]])");
  // The blank text column comes back as "" and the blank numbers as null, matching IsNull above.
  EXPECT_EQ(QJsonDocument(read.Rows).toJson(QJsonDocument::Compact),
            R"([["abc",2.5,12],["toolo",-1.8,-5],["",null,null]])");
}

TEST_F(Dbase, DeletedRecordsAreSkippedWhenBrowsing) {
  const QString path = ThreeRecords();
  QByteArray bytes = ReadAll(path);
  // Offset 129 + 16 is the flag byte of the second record; '*' marks that record deleted.
  bytes[129 + 16] = '*';
  WriteAll(path, bytes);
  TDbfTable t(kSmallDeclared);
  t.SetFileName(path);
  t.Open();
  // RecordCount counts only live records, so the deleted one drops out.
  EXPECT_EQ(t.RecordCount(), 2);
  // Next steps over the deleted record straight to the all-blank third one.
  t.Next();
  EXPECT_TRUE(t.FieldByName("VAL").IsNull());
}

TEST_F(Dbase, ColumnsBindByNameAndFamilyOrTheOpenFails) {
  const QString path = Path("family.dbf");
  // A level-4 file with a text column and an 'N' column that has no decimals.
  CreateDbfFile(path, 4, {{"TIME", 'C', 20, 0}, {"TG", 'N', 6, 0}});
  // Each declaration is wrong in a different way, and the message must name the column as
  // declared, in its own case.
  const struct {
    QList<TDbfColumn> declared;
    const char *message;
  } cases[] = {
      {{{"TG", TDbfFamily::Float, {}}}, "column TG is integer, not floating-point"},
      {{{"time", TDbfFamily::Float, {}}}, "column time is text"},
      {{{"HC", TDbfFamily::Float, {}}}, "column HC not found"},
  };
  for (const auto &c : cases) {
    TDbfTable t(c.declared);
    t.SetFileName(path);
    try {
      t.Open();
      ADD_FAILURE() << c.message;
    } catch (const ProgramError &e) {
      // Besides the column, each message carries the file name.
      EXPECT_TRUE(e.Message().contains(c.message)) << e.Message().constData();
      EXPECT_TRUE(e.Message().contains("family.dbf"));
    }
    // A failed open leaves the table inactive.
    EXPECT_FALSE(t.Active());
  }
  // The Integer family binds to an 'N' column with no decimals, and the name's case is ignored.
  TDbfTable ok({{"tg", TDbfFamily::Integer, {}}});
  ok.SetFileName(path);
  ok.Open();
  // Level reports the level the file was created with.
  EXPECT_EQ(ok.Level(), 4);
}

TEST_F(Dbase, DamagedFilesAreRefusedWithTheFileNamed) {
  const QByteArray good = ReadAll(ThreeRecords());
  // Copies the good file and overwrites the bytes at one offset, so each case damages exactly one
  // thing.
  auto patched = [&good](int at, const QByteArray &bytes) {
    QByteArray b = good;
    b.replace(at, bytes.size(), bytes);
    return b;
  };
  // Offsets in the good file: 0 is the first byte, 4 the four-byte record count, 8 the header
  // length, 10 the record length, 128 the CR after the descriptors, and 32 + 32 + 11 the type byte
  // of VAL's descriptor. The truncated file keeps the header and 20 of the 48 record bytes. A
  // record length of 15 disagrees with the descriptors' 16.
  const struct {
    const char *name;
    QByteArray bytes;
    const char *message;
  } cases[] = {
      {"empty.dbf", {}, "too short"},
      {"text.dbf", "this is no table at all, just words", "not a dBase table"},
      {"memo.dbf", patched(0, "\x83"), "not a dBase table"},
      {"truncated.dbf", good.left(129 + 20), "truncated or corrupt"},
      {"count.dbf", patched(4, Le(0xFFFFFFF0u, 4)), "truncated or corrupt"},
      {"headerlength.dbf", patched(8, Le(60000, 2)), "header sizes"},
      {"recordlength.dbf", patched(10, Le(15, 2)), "record length"},
      {"noterminator.dbf", patched(128, "N"), "descriptors"},
      {"badcolumn.dbf", patched(32 + 32 + 11, "M"), "not a supported dBase column"},
  };
  // Each damaged file has its own name, so the test can check that the message names it.
  for (const auto &c : cases) {
    const QString path = Path(c.name);
    WriteAll(path, c.bytes);
    TDbfTable t(kSmallDeclared);
    t.SetFileName(path);
    try {
      t.Open();
      ADD_FAILURE() << c.name;
    } catch (const ProgramError &e) {
      EXPECT_TRUE(e.Message().contains(c.message)) << c.name << ": " << e.Message().constData();
      EXPECT_TRUE(e.Message().contains(c.name)) << e.Message().constData();
    }
    EXPECT_FALSE(t.Active());
  }
}

TEST_F(Dbase, MissingAndHugeFilesAreRefused) {
  const QString huge = Path("huge.dbf");
  {
    QFile f(huge);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(ReadAll(ThreeRecords()).left(129));
    // Only the header is written. Growing the file to one byte past kMaxFileSize means a valid
    // header is refused by size alone.
    ASSERT_TRUE(f.resize(TDbfTable::kMaxFileSize + 1)); // sparse: costs no disk
  }
  // Both a missing file and an oversized one fail to open and leave the table inactive.
  for (const QString &path : {Path("missing.dbf"), huge}) {
    TDbfTable t(kSmallDeclared);
    t.SetFileName(path);
    EXPECT_THROW(t.Open(), ProgramError);
    EXPECT_FALSE(t.Active());
  }
  // A file that is not there is said to be missing, and opening it makes none, whether the
  // table would lock it exclusively or not.
  for (const bool exclusive : {false, true}) {
    TDbfTable t(kSmallDeclared);
    t.SetFileName(Path("missing.dbf"));
    t.Exclusive = exclusive;
    try {
      t.Open();
      ADD_FAILURE();
    } catch (const ProgramError &e) {
      EXPECT_TRUE(e.Message().endsWith("missing.dbf: the file does not exist")) << e.Message().constData();
    }
    // Neither mode creates the file as a side effect of trying to open or lock it.
    EXPECT_FALSE(QFile::exists(Path("missing.dbf")));
  }
}

TEST_F(Dbase, AWorkingTableIsLockedBeforeItsTemplateIsCopiedIn) {
  const QString templ = Path("template.dbf"), work = Path("work.dbf");
  CreateDbfFile(templ, 3, kSmall);
  TDbfTable first(kSmallDeclared), second(kSmallDeclared);
  first.SetFileName(work);
  second.SetFileName(work);
  first.OpenFromTemplate(templ); // a new working file is made from the template
  first.Append();
  first.FieldByName("NAME").SetAsText("mine");
  first.Post();
  // Flush puts the posted record on disk, so its bytes can be read while the table stays open.
  first.Flush();
  const QByteArray held = ReadAll(work);
  try {
    // The working file is held by first, so second is refused before anything is copied over it.
    second.OpenFromTemplate(templ);
    ADD_FAILURE();
  } catch (const ProgramError &e) {
    EXPECT_TRUE(e.Message().contains("in use")) << e.Message().constData();
  }
  EXPECT_EQ(ReadAll(work), held); // the refused table did not copy the template over it

  // The copy comes from the open table: what this table holds, whatever the path holds now.
  ASSERT_TRUE(QFile::remove(work));
  // The file at the path is replaced by an empty table, which shows that SaveCopy writes the open
  // table's contents and not the file now at the path.
  CreateDbfFile(work, 3, kSmall);
  // SaveCopy returns an empty string on success and otherwise an error text that names the target.
  EXPECT_EQ(first.SaveCopy(Path("copy.dbf")), "");
  EXPECT_EQ(ReadAll(Path("copy.dbf")), held);
  EXPECT_TRUE(first.SaveCopy(Path("no/such/copy.dbf")).contains("copy.dbf"));
  first.Close();

  // Without a template the working file keeps its columns and is emptied.
  second.OpenFromTemplate(Path("no-template.dbf"));
  // With no template file, the existing working file is opened with its three columns kept and
  // then emptied.
  EXPECT_EQ(second.RecordCount(), 0);
  EXPECT_EQ(second.FileColumns().size(), 3);
}

TEST_F(Dbase, ValuesTooWideForTheirColumnsAreNamed) {
  TDbfTable t(kSmallDeclared);
  t.SetFileName(Path("wide.dbf"));
  CreateDbfFile(t.Path(), 3, kSmall);
  t.Exclusive = true;
  t.Open();
  // Record 2 overflows VAL, because 12345.6 needs 7 characters in 6. Record 3 overflows CNT,
  // because 12345 needs 5 in 4. Record 4 overflows both, with -99999.0 and -1000.
  const struct {
    double val;
    int64_t cnt;
  } rows[] = {{1.5, 12}, {12345.6, 5}, {2.0, 12345}, {-99999, -1000}};
  for (const auto &r : rows) {
    t.Append();
    t.FieldByName("VAL").SetAsFloat(r.val);
    t.FieldByName("CNT").SetAsInteger(r.cnt);
    t.FieldByName("NAME").SetAsText("far too long for five"); // text is cut, not an overflow
    t.Post();
  }
  QByteArrayList told;
  // Each overflow carries its record number, counted from 1, and its column name.
  for (const TDbfOverflow &o : t.Overflows()) told << QByteArray::number(o.Record) + ":" + o.Column;
  EXPECT_EQ(told.join(' '), "2:VAL 3:CNT 4:VAL 4:CNT");
  // EmptyTable also clears the overflow list.
  t.EmptyTable();
  EXPECT_TRUE(t.Overflows().isEmpty());
}

TEST_F(Dbase, AnExclusiveOpenKeepsOthersOut) {
  const QString path = ThreeRecords();
  TDbfTable first(kSmallDeclared), second(kSmallDeclared);
  first.SetFileName(path);
  second.SetFileName(path);
  first.Exclusive = true;
  // An exclusive open keeps a later open of the same file out until Close.
  first.Open();
  try {
    second.Open();
    ADD_FAILURE();
  } catch (const ProgramError &e) {
    EXPECT_TRUE(e.Message().contains("in use"));
  }
  first.Close();
  // Closing releases the file, and the second table then reads all three records.
  second.Open();
  EXPECT_EQ(second.RecordCount(), 3);
}

TEST_F(Dbase, SettingAFileNameWithAFolderSetsBoth) {
  TDbfTable t;
  // Folder keeps the trailing separator.
  t.SetFileName("/x/y/run5.dbf");
  EXPECT_EQ(t.Folder(), "/x/y/");
  EXPECT_EQ(t.FileName(), "run5.dbf");
  // A bare name replaces only the file name and keeps the folder set before.
  t.SetFileName("Temp.dbf");
  EXPECT_EQ(t.Path(), "/x/y/Temp.dbf");
}
