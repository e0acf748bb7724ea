// Printer tables: field decoding and encoding, the printout layout with its row map and
// section bounds, the drop and trash rules, the table file and the transfers.
#include "common/messages.h"
#include "common/quantity_catalogue.h"
#include "link_fixture.h"
#include "tables/printer_model.h"
#include <QFile>
#include <QTemporaryDir>

namespace {
// A print table with the given printed lines and gas rows, the rest empty.
TPrintTable Table(std::initializer_list<int> lines, std::initializer_list<int> gases = {}) {
  // 255 marks an empty entry. Entries 0 to 15 are the printed lines and entry 16 onward the gas
  // rows. The table has 24 entries, 8 per wire part.
  TPrintTable t;
  t.fill(255);
  std::copy(lines.begin(), lines.end(), t.begin());
  std::copy(gases.begin(), gases.end(), t.begin() + 16);
  return t;
}

// Tables 1 and 2 keep whatever a default TPrinterTables holds.
TPrinterTables WithTable0(const TPrintTable &table) {
  TPrinterTables tables;
  tables.Tables[0] = table;
  return tables;
}

QByteArray ReadAll(const QString &path) {
  QFile f(path);
  // A file that cannot be opened reads as empty, so a later comparison fails instead of the
  // helper.
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void WriteAll(const QString &path, const QByteArray &bytes) {
  QFile f(path);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.write(bytes);
}
} // namespace

// Part p fills entries 8p to 8p+7. In this example 254 decodes to 34, 253 to 35 and 300 to 34.
// Encoding turns 34 into 254 and 35 into 253, and an out-of-range 12345 is written as 255.
// Commands are W132 or R132, then the table digit, then the part digit, then for writes eight
// 4-wide fields. StoredTextLine keeps the first 24 characters.
TEST(PrinterWire, DecodesFieldsAndEncodesParts) {
  TPrintTable t = Table({});
  DecodePrintPart("   5  10 255 254 253  34   0 300", t, 0);
  EXPECT_EQ(std::vector<int>(t.begin(), t.begin() + 8), (std::vector<int> {5, 10, 255, 34, 35, 34, 0, 34}));
  DecodePrintPart("   1  33", t, 2); // a short answer: the missing fields read as 0
  EXPECT_EQ(std::vector<int>(t.begin() + 16, t.end()), (std::vector<int> {1, 33, 0, 0, 0, 0, 0, 0}));
  EXPECT_EQ(DecodePrintField("  -3"), -3);

  const TPrintTable sent = Table({4, 9, 255, 34, 35, 0}, {0, 5});
  EXPECT_EQ(PrintPartWriteCommand(0, 0, sent), "W1320000   4   9 255 254 253   0 255 255");
  EXPECT_EQ(PrintPartWriteCommand(2, 2, sent), "W1320202   0   5 255 255 255 255 255 255");
  EXPECT_EQ(PrintPartWriteCommand(1, 0, Table({12345})), "W1320100 255 255 255 255 255 255 255 255");
  EXPECT_EQ(PrintPartReadCommand(1, 2), "R1320102");
  EXPECT_FALSE(IsPrintPartAnswer("?"));
  EXPECT_EQ(StoredTextLine("123456789012345678901234567890"), "123456789012345678901234");
}

TEST(PrinterPreview, LayoutRowMapAndBounds) {
  TPrinterTables tables = WithTable0(Table({4, 255, 10, 34}, {0, 7, 200, 5}));
  tables.Lines = {"Head", "", "", "Foot 1", "", ""};
  const TPrintoutLayout layout = LayoutPrintout(tables, 0);
  QList<int> ys, values;
  QByteArrayList texts;
  for (const TPrintoutRow &row : layout.Rows) {
    ys << row.Y;
    values << row.MapValue;
    texts << row.Text;
  }
  // 3 head lines, red rule row, date, fuel text, 3 quantity lines (255 takes none),
  // heading, 3 gas lines (200 takes none, 7 is shown empty), red rule row, 3 foot lines.
  ASSERT_EQ(layout.Rows.size(), 17);
  // Rows are 14 pixels apart, starting at y = 2.
  for (int i = 0; i < layout.Rows.size(); ++i) EXPECT_EQ(ys[i], 2 + 14 * i);
  // MapValue is 256 plus the text-line index for head lines (256 to 258) and foot lines (259 to
  // 261). It is 512 plus the entry index for quantity lines: 512, 514 and 515 skip the empty entry
  // 1. It is 768 plus the gas-row index for gas lines: 768, 769 and 771 skip entry 18, which holds
  // 200. Rule, date, fuel and heading rows carry 0.
  EXPECT_EQ(values, QList<int>({256, 257, 258, 0, 0, 0, 512, 514, 515, 0, 768, 769, 771, 0, 259, 260, 261}));
  // Head lines are padded to the stored width of 24 characters.
  EXPECT_EQ(texts[0], "Head                    ");
  EXPECT_EQ(texts[4], "YYYY-MM-DD HH:MM");
  EXPECT_EQ(texts[5], StrTable(Label::FuelText));
  EXPECT_EQ(texts[6], QuantityWideTemplates[4]);
  EXPECT_EQ(texts[8], QuantityWideTemplates[34]);
  EXPECT_EQ(texts[9], "         ppm   mg   mg*");
  EXPECT_EQ(texts[10], GasTripleLines[0]);
  EXPECT_EQ(texts[11], ""); // gas entry 7 has no line of its own
  EXPECT_EQ(layout.Rows[0].Rule, TPrintoutRow::GreyRule);
  EXPECT_EQ(layout.Rows[3].Rule, TPrintoutRow::RedRule);
  EXPECT_EQ(layout.Rows[13].Rule, TPrintoutRow::RedRule);
  // Q1 is the top of the first quantity row (row 6). Q2 and G1 are the bottom of the heading row
  // (row 9). G2 is the bottom of the red rule row that follows the gases (row 13).
  EXPECT_EQ(layout.Q1, 2 + 14 * 6);
  EXPECT_EQ(layout.Q2, 2 + 14 * 9 + 14);
  EXPECT_EQ(layout.G1, layout.Q2);
  EXPECT_EQ(layout.G2, 2 + 14 * 13 + 14);
  // Row 6 spans y 86 to 99. A y of 69 falls in row 4, the date row, which gives 0. Above the first
  // row, ValueAt clamps to row 0. Past the last row it gives 0.
  EXPECT_EQ(layout.ValueAt(6 * 14), 512);
  EXPECT_EQ(layout.ValueAt(0), 256);
  EXPECT_EQ(layout.ValueAt(4 * 14 + 13), 0);
  EXPECT_EQ(layout.ValueAt(5000), 0);
  EXPECT_EQ(layout.ValueAt(-100), 256);
}

TEST(PrinterEdits, DropAndTrashRules) {
  using S = TPrintDragSource;
  enum Kind { Drop, Trash };
  // Three head lines, the rule row, the date and the fuel text always come first, so Q1 is the
  // same for every case. The loop asserts this.
  const int q = 2 + 14 * 6; // Q1 for the tables below
  const struct {
    const char *what;
    TPrintTable before;
    Kind kind;
    S source;
    int value; // list row, or the dragged row's map value
    int y;     // drop position (Q1/G1 depend on the table)
    TPrintTable after;
  } cases[] = {
      {"CO2 onto the second line", Table({0, 1, 3}), Drop, S::QuantityList, 10, q + 14, Table({0, 10, 1, 3})},
      {"onto the heading row appends", Table({0, 1, 3}), Drop, S::QuantityList, 34, q + 3 * 14,
       Table({0, 1, 3, 34})},
      {"above the first line is outside", Table({0, 1}), Drop, S::QuantityList, 5, q - 1, Table({0, 1})},
      {"a full part loses its last line", Table({0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15}), Drop,
       S::QuantityList, 20, q, Table({20, 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14})},
      {"onto line 16 of a full part", Table({0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15}), Drop,
       S::QuantityList, 20, q + 15 * 14, Table({0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 20})},
      {"below a full part is refused", Table({0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15}, {0}),
       Drop, S::QuantityList, 20, q + 16 * 14,
       Table({0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15}, {0})},
      {"a gas row into the gas block", Table({0}, {0, 1}), Drop, S::GasList, 4, q + 2 * 14 + 14,
       Table({0}, {0, 4, 1})},
      {"a gas row on the quantity lines", Table({0}, {0, 1}), Drop, S::GasList, 4, q, Table({0}, {0, 1})},
      {"a list row with no selection", Table({0}), Drop, S::QuantityList, -1, q, Table({0})},
      {"move line 1 below line 3", Table({0, 1, 3}), Drop, S::Preview, 512, q + 2 * 14, Table({1, 3, 0})},
      {"move line 3 to the top", Table({0, 1, 3}), Drop, S::Preview, 514, q, Table({3, 0, 1})},
      {"move a gas line up", Table({0}, {0, 1, 2}), Drop, S::Preview, 770, q + 2 * 14, Table({0}, {2, 0, 1})},
      {"a line is not dropped among the gases", Table({0, 1}, {0}), Drop, S::Preview, 512, q + 3 * 14 + 2,
       Table({0, 1}, {0})},
      {"a dragged date row changes nothing", Table({0, 1}, {0}), Drop, S::Preview, 0, q + 3 * 14 + 2,
       Table({0, 1}, {0})},
      {"trash the third line", Table({0, 1, 3, 4, 5}), Trash, S::Preview, 514, 0, Table({0, 1, 4, 5})},
      {"trash the last of 16", Table({0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15}), Trash,
       S::Preview, 527, 0, Table({0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14})},
      {"trash a gas line", Table({0}, {0, 1, 2, 3, 4, 5}), Trash, S::Preview, 769, 0,
       Table({0}, {0, 2, 3, 4, 5})},
      {"trash the date row", Table({0, 1}), Trash, S::Preview, 0, 0, Table({0, 1})},
      {"trash a head line", Table({0, 1}), Trash, S::Preview, 257, 0, Table({0, 1})},
  };
  for (const auto &c : cases) {
    TPrintTable table = c.before;
    // The 7 and 8 act as sentinels. Any edit that overwrote these entries would show in the table
    // comparison.
    table[22] = 7; // entries 22 and 23 are never touched
    table[23] = 8;
    const TPrintoutLayout layout = LayoutPrintout(WithTable0(table), 0);
    ASSERT_EQ(layout.Q1, q);
    const bool changed =
        c.kind == Drop ? PrintoutDrop(table, layout, c.source, c.value, c.y) : PrintoutTrash(table, c.value);
    TPrintTable after = c.after;
    after[22] = 7;
    after[23] = 8;
    EXPECT_EQ(table, after) << c.what;
    // The returned flag must be true exactly when the table ends up different from its starting
    // state. The lambda rebuilds that starting state with the same sentinels.
    EXPECT_EQ(
        changed, after !=
                     [&] {
                       TPrintTable b = c.before;
                       b[22] = 7;
                       b[23] = 8;
                       return b;
                     }())
        << c.what;
  }
}

TEST(PrinterEdits, GasDropBelowTheBlockIsRefused) {
  TPrintTable table = Table({0}, {0, 1, 2, 3, 4, 5});
  table[22] = 1;
  const TPrintoutLayout layout = LayoutPrintout(WithTable0(table), 0);
  // The red rule row below six gas lines lies inside the accepted area but outside the block.
  EXPECT_TRUE(PrintoutAcceptsDrop(layout, TPrintDragSource::GasList, 2, layout.G2 - 1));
  EXPECT_FALSE(PrintoutDrop(table, layout, TPrintDragSource::GasList, 2, layout.G2 - 1));
  // A drag from the preview at G2 itself, just below the area, is refused too, and the table stays
  // as it was.
  EXPECT_FALSE(PrintoutDrop(table, layout, TPrintDragSource::Preview, 768, layout.G2));
  EXPECT_EQ(table, [] {
    TPrintTable t = Table({0}, {0, 1, 2, 3, 4, 5});
    t[22] = 1;
    return t;
  }());
  // One pixel inside the sixth gas row, the drop lands in that row's slot, entry 21. The six-row
  // block is full, so the 5 that was there is pushed out and entry 22 stays 1.
  EXPECT_TRUE(PrintoutDrop(table, layout, TPrintDragSource::GasList, 2, layout.G2 - 15));
  EXPECT_EQ(table[21], 2);
}

TEST(PrinterFile, RoundTripShortAndBadFiles) {
  QTemporaryDir dir;
  const QString path = dir.filePath("t.ptb");
  TPrinterTables tables;
  tables.Lines = {"Heating service", "", "  Main street 1", "", "Signature:", "123456789012345678901234"};
  tables.Tables[0] = Table({4, 34, 35}, {0, 1});
  tables.Tables[1] = Table({3});
  tables.Tables[2] = Table({1, 2}, {5});
  tables.Tables[2][22] = 17;
  tables.Tables[2][23] = 0;
  ASSERT_TRUE(WritePrinterFile(path, tables));
  const QByteArray bytes = ReadAll(path);
  EXPECT_TRUE(bytes.startsWith("Heating service\r\n\r\n  Main street 1\r\n\r\nSignature:\r\n"
                               "123456789012345678901234\r\n4\r\n34\r\n35\r\n255\r\n"));
  EXPECT_EQ(bytes.count("\r\n"), 78);
  EXPECT_TRUE(bytes.endsWith("17\r\n0\r\n"));
  TPrinterTables back;
  ASSERT_TRUE(ReadPrinterFile(path, back));
  EXPECT_EQ(back, tables);

  // Longer text lines are cut; the missing entries read as 0.
  WriteAll(path, "123456789012345678901234567890\nB\rC\r\n\r\n\r\nF\n4\n\n  9 trailing text\n");
  TPrinterTables shortRead;
  ASSERT_TRUE(ReadPrinterFile(path, shortRead));
  EXPECT_EQ(shortRead.Lines[0], "123456789012345678901234");
  EXPECT_EQ(shortRead.Lines[1], "B");
  EXPECT_EQ(shortRead.Lines[2], "C");
  EXPECT_EQ(shortRead.Lines[5], "F");
  EXPECT_EQ(shortRead.Tables[0][0], 4);
  EXPECT_EQ(shortRead.Tables[0][1], 9);
  EXPECT_EQ(shortRead.Tables[0][2], 0);
  EXPECT_EQ(shortRead.Tables[2][23], 0);

  // "CO" is not a number, so the read fails. Everything read before it stays in place. The entry
  // where it failed keeps what the fresh TPrinterTables held, 255 here.
  WriteAll(path, "a\nb\nc\nd\ne\nf\n4\nCO\n5\n");
  TPrinterTables bad;
  EXPECT_FALSE(ReadPrinterFile(path, bad));
  EXPECT_EQ(bad.Lines[5], "f");
  EXPECT_EQ(bad.Tables[0][0], 4);
  EXPECT_EQ(bad.Tables[0][1], 255);
  EXPECT_FALSE(ReadPrinterFile(dir.filePath("missing.ptb"), bad));
  EXPECT_FALSE(WritePrinterFile(dir.filePath("no/such/folder.ptb"), tables));
}

// Runs each plan to its end. When a completed plan ends the exchange, Run also waits for the
// simulator to record W904, because that command gets no answer.
class PrinterTransfer : public LinkFixture {
protected:
  // "W904" gets no answer: wait until the instrument has seen it.
  TTransferResult Run(TTransferPlan plan) {
    const TTransferResult result = RunPlan(*glb, plan);
    if (result.Outcome == TTransferOutcome::Done && plan.EndExchange) {
      EXPECT_TRUE(WaitFor([this] { return !sim->Commands().isEmpty() && sim->Commands().last() == "W904"; }));
    }
    return result;
  }
};

TEST_F(PrinterTransfer, ReadTakesLinesAndTablesThenEndsTheExchange) {
  sim->State.Indexed["1320000"] = "   5  10 255 254 253  34   0 300";
  TPrinterTables tables;
  TTransferPlan plan = ReadPrinterTablesPlan(tables);
  EXPECT_TRUE(Run(plan).Complete());
  // The order is login, the six text lines R13400 to R13405, then R132 followed by table and part
  // digits for every table and part, and last W904.
  EXPECT_EQ(sim->Received(), "HFAYNUZ795\rR13400\rR13401\rR13402\rR13403\rR13404\rR13405\r"
                             "R1320000\rR1320001\rR1320002\rR1320100\rR1320101\rR1320102\r"
                             "R1320200\rR1320201\rR1320202\rW904\r");
  EXPECT_EQ(tables.Lines[0], "Heating service");
  EXPECT_EQ(tables.Lines[4], "Signature:");
  EXPECT_EQ(std::vector<int>(tables.Tables[0].begin(), tables.Tables[0].begin() + 8),
            (std::vector<int> {5, 10, 255, 34, 35, 34, 0, 34}));
  // Table 1 is the simulator's default contents.
  EXPECT_EQ(tables.Tables[1], Table({1, 3, 4, 34}, {0}));
  EXPECT_FALSE(glb->Busy);
}

TEST_F(PrinterTransfer, SendWritesEveryLineAndPartAndReadsBackTheSame) {
  TPrinterTables tables;
  tables.Lines = {"A", "", "Line three", "", "", "Last"};
  tables.Tables[0] = Table({4, 9, 255, 34}, {0, 5});
  tables.Tables[2] = Table({35}, {}); // carried unchanged
  tables.Tables[2][23] = 12;
  TTransferPlan plan = SendPrinterTablesPlan(tables);
  EXPECT_TRUE(Run(plan).Complete());
  QByteArrayList expected = {"HFAYNUZ795"};
  for (int i = 0; i < 6; ++i)
    expected << "W1340" + QByteArray::number(i) + tables.Lines[size_t(i)] << "W1352951";
  for (int t = 0; t < 3; ++t)
    for (int p = 0; p < 3; ++p)
      expected << PrintPartWriteCommand(t, p, tables.Tables[size_t(t)]) << "W1338764";
  expected << "W904";
  EXPECT_EQ(sim->Commands(), expected);
  EXPECT_TRUE(sim->Received().contains("\rW1320000   4   9 255 254 255 255 255 255\rW1338764\r"));
  EXPECT_TRUE(sim->Received().contains("\rW1320202 255 255 255 255 255 255 255  12\r"));

  TPrinterTables back;
  TTransferPlan read = ReadPrinterTablesPlan(back);
  EXPECT_TRUE(Run(read).Complete());
  // Reading back gives the same tables, including table 2's 35 and the 12 in entry 23.
  EXPECT_EQ(back, tables);
}

TEST_F(PrinterTransfer, OnlyTheTextLineWritesDecideASend) {
  TPrinterTables tables;
  sim->SilenceCommand("W1320101");
  TTransferPlan plan = SendPrinterTablesPlan(tables);
  const TTransferResult result = Run(plan);
  EXPECT_EQ(result.Outcome, TTransferOutcome::Done);
  // A part write that goes unanswered is only listed in Missing. The send still counts as Done and
  // still ends with W904.
  EXPECT_EQ(result.Missing, QByteArrayList({"W1320101 255 255 255 255 255 255 255 255"}));
  EXPECT_EQ(sim->Commands().last(), "W904");

  sim->UnsilenceAll();
  sim->SilenceCommand("W13402");
  sim->ClearTranscript();
  TTransferPlan again = SendPrinterTablesPlan(tables);
  // An unanswered text-line write stops the send at that command with NoAnswer, and W904 is never
  // sent.
  EXPECT_EQ(Run(again).Outcome, TTransferOutcome::NoAnswer);
  EXPECT_EQ(sim->Commands().last(), "W13402");
  EXPECT_FALSE(sim->Commands().contains("W904"));
}

TEST_F(PrinterTransfer, PrinterCheckPrintsOnceWithoutEndingTheExchange) {
  TTransferPlan plan = PrinterCheckPlan();
  EXPECT_TRUE(Run(plan).Complete());
  // The check is the login and W202 alone, with no W904 after it. The simulator counts exactly one
  // test print.
  EXPECT_EQ(sim->Received(), "HFAYNUZ795\rW202\r");
  EXPECT_EQ(sim->State.TestPrints, 1);
  sim->SilenceCommand("W202");
  TTransferPlan silent = PrinterCheckPlan();
  EXPECT_EQ(Run(silent).Outcome, TTransferOutcome::NoAnswer);
}
