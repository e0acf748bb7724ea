// Fuel records: wire and file forms, the window's editing rules, fuel files and the
// country list.
#include "tables/fuel_model.h"
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {
// A record with only N, ID and Description set; every other field keeps its default, which the
// wire and file forms show as zeros.
TFuelRecord Fuel(int n, int id, const QByteArray &description) {
  TFuelRecord f;
  f.N = n;
  f.ID = id;
  f.Description = description;
  return f;
}

// Rows numbered 1..rows with IDs 100 + N and names "F" + N. For example, Numbered(3) gives (1,
// 101, "F1"), (2, 102, "F2"), (3, 103, "F3").
TFuelTable Numbered(int rows) {
  TFuelTable table;
  for (int i = 1; i <= rows; ++i) table << Fuel(i, 100 + i, "F" + QByteArray::number(i));
  return table;
}

QList<int> Ids(const TFuelTable &table) {
  QList<int> ids;
  for (const TFuelRecord &f : table) ids << f.ID;
  return ids;
}

QList<int> Numbers(const TFuelTable &table) {
  QList<int> n;
  for (const TFuelRecord &f : table) n << f.N;
  return n;
}

// True only when the file opened and every byte was written.
bool WriteBytes(const QString &path, const QByteArray &bytes) {
  QFile file(path);
  return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}
} // namespace

TEST(FuelRecord, DecodesLinesLeniently) {
  struct Case {
    QByteArray line;
    TFuelRecord expected;
  };
  TFuelRecord oil = Fuel(1, 3, "Light oil");
  oil.Co2Max = 15.4;
  oil.A2 = 0.68;
  oil.B = 0.007;
  oil.RefO2 = 3;
  oil.Vatr = 10.45;
  oil.Vaf = 11.12;
  oil.HU = 42.7;
  oil.Special = 2;
  TFuelRecord shortLine = Fuel(4, 9, "Gas");
  shortLine.Co2Max = 11.8;
  // ";;" leaves N and ID empty, which read as 0, and the 31-character description is cut to 30.
  TFuelRecord cut = Fuel(0, 0, QByteArray(30, 'x'));
  // N 99999 is clamped to 32767 while ID 70000 is kept, so ID has the wider range. Special -40000
  // is clamped to -32768, and the blanks in the description are kept as given.
  TFuelRecord clamped = Fuel(32767, 70000, " two  blanks ");
  clamped.Special = -32768;
  const Case cases[] = {
      {"1;3;Light oil;15,4;0,68;0,007;3,0;10,45;11,12;42,70;2", oil},
      {"1;3;Light oil;15.4;0.68;0.007;3.0;10.45;11.12;42.70;2", oil},  // points read alike
      {"1;3;Light oil;15,4;0,68;0,007;3,0;10,45;11,12;42,70;2;", oil}, // wire form with a final ";"
      {"4;9;Gas;11,8", shortLine},                                     // missing fields read as 0
      {"", TFuelRecord {}},                                            // an empty line: all 0
      {";;" + QByteArray(31, 'x'), cut},                               // 31 characters kept as 30
      {"99999;70000; two  blanks ;;;;;;;;-40000", clamped},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.line.constData());
    // The whole record is compared, so any field that decodes wrongly fails the case.
    EXPECT_EQ(DecodeFuelRecord(c.line), c.expected);
  }
}

TEST(FuelRecord, WritesCommasAndTheWireRecord) {
  TFuelRecord f = Fuel(7, 12, "Erdgas H");
  f.Co2Max = 11.8;
  f.A2 = 0.66;
  f.B = 0.0094; // three decimals
  f.RefO2 = 3;
  f.Vatr = 8.567;
  f.Vaf = 9.5;
  f.HU = 36;
  f.Special = 1;
  // Each field has its own number of decimals: Co2Max and RefO2 one, A2 two, B three, and Vatr,
  // Vaf and HU two. So 0.0094 becomes 0,009, 8.567 becomes 8,57 and 36 becomes 36,00, always with
  // a comma.
  EXPECT_EQ(FuelFileLine(f), "7;12;Erdgas H;11,8;0,66;0,009;3,0;8,57;9,50;36,00;1");
  // The position 3 follows "W401" directly, then the ID. The record's own N of 7 is not sent, and
  // a final ";" is added.
  EXPECT_EQ(FuelWriteCommand(3, f), "W4013;12;Erdgas H;11,8;0,66;0,009;3,0;8,57;9,50;36,00;1;");
  // Position 12 is written as "12" with no padding, and an empty record still carries every field
  // in its zero form.
  EXPECT_EQ(FuelWriteCommand(12, TFuelRecord {}), "W40112;0;;0,0;0,00;0,000;0,0;0,00;0,00;0,00;0;");
  EXPECT_EQ(FuelCountCommand(0), "W4020;X;X;");
  EXPECT_EQ(FuelCountCommand(30), "W40230;X;X;");
  // Read commands always use two digits for the position: 1 gives "01".
  EXPECT_EQ(FuelReadCommand(1), "R40101");
  EXPECT_EQ(FuelReadCommand(30), "R40130");
}

TEST(FuelRecord, EditorDescriptions) {
  EXPECT_TRUE(IsAcceptableDescription("Natural gas H"));
  EXPECT_TRUE(IsAcceptableDescription(QByteArray(30, 'a')));
  EXPECT_FALSE(IsAcceptableDescription(QByteArray(31, 'a')));
  EXPECT_FALSE(IsAcceptableDescription("Gas;oil"));
  EXPECT_FALSE(IsAcceptableDescription("Gas\noil"));
  // A ';' would split the record's fields, and a line break would split the file's lines, so all
  // three are refused. Exactly 30 characters is the longest allowed.
  EXPECT_FALSE(IsAcceptableDescription("Gas\roil"));
}

TEST(FuelRules, DropAppendsWithTheNextNumber) {
  TFuelTable table;
  // The dropped record's N, 9 here, is ignored: the new row gets size + 1. The return value is its
  // row index, and its ID is kept.
  EXPECT_EQ(DropStandardFuel(table, Fuel(9, 1, "Gas")), 0);
  EXPECT_EQ(DropStandardFuel(table, Fuel(3, 2, "Oil")), 1);
  EXPECT_EQ(Numbers(table), QList<int>({1, 2}));
  EXPECT_EQ(Ids(table), QList<int>({1, 2}));
  // Without a limit: rows beyond 30 are simply never sent.
  table = Numbered(30);
  // There is no cap: a 31st row gets index 30 and N 31.
  EXPECT_EQ(DropStandardFuel(table, Fuel(1, 5, "Coke")), 30);
  EXPECT_EQ(table.last().N, 31);
}

TEST(FuelRules, DeleteRenumbers) {
  TFuelTable table = Numbered(5);
  // Row index 2 (ID 103) goes, the rows after it move up and get new numbers, and the IDs stay
  // with their rows.
  DeleteFuel(table, 2);
  EXPECT_EQ(Numbers(table), QList<int>({1, 2, 3, 4}));
  EXPECT_EQ(Ids(table), QList<int>({101, 102, 104, 105}));
  TFuelTable empty;
  DeleteFuel(empty, 0); // nothing to remove
  EXPECT_TRUE(empty.isEmpty());
}

TEST(FuelRules, MovesExchangeNumbers) {
  struct Case {
    const char *name;
    bool up;
    int row;
    int expectedRow;
    QList<int> expectedIds;
  };
  const Case cases[] = {
      {"row 3 up", true, 2, 1, {101, 103, 102, 104, 105}},
      {"row 3 down", false, 2, 3, {101, 102, 104, 103, 105}},
      {"first up", true, 0, 0, {101, 102, 103, 104, 105}},
      {"last down", false, 4, 4, {101, 102, 103, 104, 105}},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    TFuelTable table = Numbered(5);
    // A move swaps two rows and renumbers them, so N always follows the position. The result is
    // the row that is now current, unchanged at either end of the table.
    EXPECT_EQ(c.up ? MoveFuelUp(table, c.row) : MoveFuelDown(table, c.row), c.expectedRow);
    EXPECT_EQ(Ids(table), c.expectedIds);
    EXPECT_EQ(Numbers(table), QList<int>({1, 2, 3, 4, 5}));
  }
  TFuelTable empty;
  // An empty table gives row 0 back from both moves and does not fail.
  EXPECT_EQ(MoveFuelUp(empty, 0), 0);
  EXPECT_EQ(MoveFuelDown(empty, 0), 0);
}

TEST(FuelRules, NewEntryGetsTheNextNumber) {
  TFuelTable table = Numbered(5);
  // The N of 0 passed in is replaced by 6; the result is the index of the new last row.
  EXPECT_EQ(AddFuel(table, Fuel(0, 77, "Own")), 5);
  EXPECT_EQ(table.last().N, 6);
}

TEST(FuelFile, ParsesLinesAndKeepsRowsBeforeBinaryData) {
  TFuelTable table = Numbered(2);
  // CRLF, LF and CR each end a line, and "\r\n\r\n" gives a single empty line, read as a row of
  // zeros with N 0. The two rows the table held before are replaced.
  EXPECT_TRUE(ParseFuelText("1;1;A;1,0\r\n\r\n3;3;C\n4;4;D\r5;5;E", table));
  EXPECT_EQ(Numbers(table), QList<int>({1, 0, 3, 4, 5})); // the empty line is a row of zeros
  EXPECT_TRUE(table[1].Description.isEmpty());
  EXPECT_TRUE(ParseFuelText("", table));
  EXPECT_TRUE(table.isEmpty());
  // The explicit length keeps the embedded '\0' inside the text, which a plain C string would end
  // at. Parsing fails at that line, and the two rows before it stay.
  EXPECT_FALSE(ParseFuelText(QByteArray("1;1;A\r\n2;2;B\r\n3;\0;C\r\n4;4;D", 26), table));
  EXPECT_EQ(Ids(table), QList<int>({1, 2}));
  QByteArray many;
  // One row more than the limit fails, and exactly kMaxFuelFileRows rows are kept.
  for (int i = 0; i <= kMaxFuelFileRows; ++i) many += "1\n";
  EXPECT_FALSE(ParseFuelText(many, table));
  EXPECT_EQ(table.size(), kMaxFuelFileRows);
}

TEST(FuelFile, RoundTripRoundsToTheDecimals) {
  QTemporaryDir dir;
  const QString path = dir.filePath("fuel.ftb");
  TFuelTable table = Numbered(3);
  table[1].Co2Max = 15.44;
  table[1].B = 0.0071;
  table[1].Description = "Heiz\xf6l EL";
  // -1.005 is not exact in binary, so two decimals may give -1,00 or -1,01. The tolerance of 0.011
  // below accepts both.
  table[2].HU = -1.005;
  ASSERT_TRUE(WriteFuelFile(path, table));
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  const QByteArray bytes = file.readAll();
  // The file uses the comma form with CRLF after every line, including the last, and a byte above
  // 127 in the description is written as it is.
  EXPECT_TRUE(bytes.startsWith("1;101;F1;0,0;0,00;0,000;0,0;0,00;0,00;0,00;0\r\n2;102;Heiz\xf6l EL;15,4;"));
  EXPECT_TRUE(bytes.endsWith(";0\r\n"));
  TFuelTable back;
  ASSERT_TRUE(ReadFuelFile(path, back));
  ASSERT_EQ(back.size(), 3);
  EXPECT_DOUBLE_EQ(back[1].Co2Max, 15.4);
  EXPECT_DOUBLE_EQ(back[1].B, 0.007);
  EXPECT_NEAR(back[2].HU, -1.0, 0.011); // two decimals
  // Once the rounded values are copied back, every other field must have survived the round trip
  // unchanged.
  table[1].Co2Max = back[1].Co2Max;
  table[1].B = back[1].B;
  table[2].HU = back[2].HU;
  EXPECT_EQ(back, table);
}

TEST(FuelFile, MissingOrHugeFileLeavesTheTable) {
  QTemporaryDir dir;
  TFuelTable table = Numbered(2);
  EXPECT_FALSE(ReadFuelFile(dir.filePath("none.ftb"), table));
  const QString huge = dir.filePath("huge.ftb");
  ASSERT_TRUE(WriteBytes(huge, QByteArray(kMaxFuelFileSize + 1, '1')));
  // A file one byte over kMaxFuelFileSize is refused before parsing. Unlike a parse that fails
  // partway, this leaves the table exactly as it was.
  EXPECT_FALSE(ReadFuelFile(huge, table));
  EXPECT_EQ(table, Numbered(2));
  EXPECT_FALSE(WriteFuelFile(dir.filePath("no/such/folder/x.ftb"), table));
}

TEST(FuelFiles, PredefinedFileByLanguage) {
  // The language name is compared without regard to case, and anything other than German,
  // including an empty name, gets the default file.
  EXPECT_EQ(PredefinedFuelFile("German"), "Default\\default_fuel_Deu.ftb");
  EXPECT_EQ(PredefinedFuelFile("GERMAN"), "Default\\default_fuel_Deu.ftb");
  EXPECT_EQ(PredefinedFuelFile("ENGLISH"), "Default\\default_fuel.ftb");
  EXPECT_EQ(PredefinedFuelFile(""), "Default\\default_fuel.ftb");
}

TEST(FuelFiles, CountryListLeavesOutTheStandardFilesAndSorts) {
  QTemporaryDir dir;
  for (const char *name : {"ALL_FUEL.FTB", "default_fuel.ftb", "Default_Fuel_DEU.ftb", "uk.ftb",
                           "Austria.ftb", "Germany.ftb", "Germany.old.ftb", "notes.txt"})
    ASSERT_TRUE(WriteBytes(dir.filePath(name), "1;1;x\r\n"));
  ASSERT_TRUE(QDir(dir.path()).mkdir("sub.ftb"));
  // ALL_FUEL and both default files are left out whatever their case, and so are non-.ftb files,
  // the folder named sub.ftb and Germany.old.ftb.
  EXPECT_EQ(CountryTableNames(dir.path()), QStringList({"Austria", "Germany", "uk"}));
}

TEST(FuelFiles, ShippedFilesReadAndHoldRealisticConstants) {
  const QString folder = QString(VT_PROGRAM_DIR) + "/default/";
  for (const char *name :
       {"default_fuel.ftb", "default_fuel_Deu.ftb", "Germany.ftb", "Austria.ftb", "UK.ftb", "ALL_FUEL.FTB"}) {
    SCOPED_TRACE(name);
    TFuelTable table;
    ASSERT_TRUE(ReadFuelFile(folder + name, table));
    ASSERT_FALSE(table.isEmpty());
    for (int i = 0; i < table.size(); ++i) {
      // Shipped rows are numbered 1..n in file order with no gaps.
      EXPECT_EQ(table[i].N, i + 1);
      EXPECT_TRUE(IsAcceptableDescription(table[i].Description) && !table[i].Description.isEmpty());
      // Loose bounds that any real fuel meets; they catch a file read with the wrong decimal
      // separator or shifted fields.
      EXPECT_GT(table[i].Co2Max, 9.0);
      EXPECT_LT(table[i].Co2Max, 21.0);
      EXPECT_GT(table[i].A2, 0.5);
      EXPECT_LT(table[i].A2, 0.8);
    }
  }
  EXPECT_EQ(CountryTableNames(folder), QStringList({"Austria", "Germany", "UK"}));
}
