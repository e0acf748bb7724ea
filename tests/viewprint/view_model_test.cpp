// View tables: wire fields, the places under a point of the preview, drops and the waste
// bin, the table file, and the transfers against the simulated instrument.
#include "common/messages.h"
#include "link_fixture.h"
#include "tables/view_model.h"
#include <QFile>
#include <QTemporaryDir>

namespace {
// Every place starts at 255, the empty place, and the given values fill the first places in order,
// so Page({}) is an empty page of eight places.
TViewPage Page(std::initializer_list<int> values) {
  TViewPage page;
  page.fill(255);
  std::copy(values.begin(), values.end(), page.begin());
  return page;
}

// A file that cannot be opened reads as an empty array.
QByteArray ReadAll(const QString &path) {
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The ASSERT only returns from this helper, so the calling test goes on even if the file did not
// open.
void WriteAll(const QString &path, const QByteArray &bytes) {
  QFile f(path);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.write(bytes);
}
} // namespace

// Read and write commands are "R130" or "W130" plus the page number; the write adds eight fields
// of four characters each.
TEST(ViewWire, CommandsAndAnswerFields) {
  EXPECT_EQ(ViewReadCommand(0), "R13000");
  EXPECT_EQ(ViewReadCommand(5), "R13005");
  EXPECT_EQ(ViewWriteCommand(2, Page({4, 3})), "W13002   4   3 255 255 255 255 255 255");
  // 6 characters of command plus 8 fields of 4 characters make 38.
  EXPECT_EQ(ViewWriteCommand(2, Page({4, 3})).size(), 38);
  // Values from a file are kept as they stand, but one that would push the later fields out
  // of place goes out as an empty place.
  EXPECT_EQ(ViewWriteCommand(0, Page({-5, 12345, 9999})), "W13000  -5 2559999 255 255 255 255 255");

  const struct {
    QByteArray answer;
    TViewPage page;
  } cases[] = {
      {"   4   3 255 255 255 255 255 255", Page({4, 3})},
      {"  10  12", {10, 12, 0, 0, 0, 0, 0, 0}}, // a short answer: the missing fields read 0
      {"", {0, 0, 0, 0, 0, 0, 0, 0}},
      {"   1   2   3   4   5   6   7   8   9", {1, 2, 3, 4, 5, 6, 7, 8}},
  };
  // Answers are cut into four-character fields: a short or empty answer leaves zeros, not 255, and
  // a ninth field is ignored.
  for (const auto &c : cases) EXPECT_EQ(DecodeViewPage(c.answer), c.page) << c.answer.constData();
  EXPECT_TRUE(IsViewPageAnswer("   4   3 255 255 255 255 255 255"));
  EXPECT_TRUE(IsViewPageAnswer("  10"));
  EXPECT_FALSE(IsViewPageAnswer("?"));
  // The shape check accepts a single field but rejects "?" and an answer one character longer than
  // eight fields.
  EXPECT_FALSE(IsViewPageAnswer("   4   3 255 255 255 255 255 2551"));
}

// On pages 0 to 3 the left column gives places 0 to 3 up to x 140 and the right column 4 to 7 from
// x 141, with rows breaking between y 22 and 23; a point above the page counts as the first row.
TEST(ViewPreview, SlotUnderPoint) {
  const struct {
    int page, x, y;
    std::optional<int> slot;
  } cases[] = {
      {0, 140, 5, 0},
      {0, 141, 5, 4},
      {0, 5, 22, 0},
      {0, 5, 23, 1},
      {0, 200, 60, 7},
      {3, 5, 185, 7},
      {0, 5, -20, 0},
      {4, 15, 23, 0},
      {4, 15, 59, 2},
      {4, 15, 76, 2},
      {4, 15, 80, std::nullopt},
      {5, 15, 95, 3},
      {5, 15, 131, 5},
      {5, 15, 167, 7},
      {4, 15, 4, -1},
      {4, 15, 10, 0},
  };
  // On pages 4 and 5 the result can be -1 above the first gas row or no place at all on the free
  // row.
  for (const auto &c : cases)
    EXPECT_EQ(ViewSlotUnderPoint(c.page, c.x, c.y), c.slot) << c.page << " " << c.x << "," << c.y;
}

// Each case acts on one page of fresh tables, so every other page must stay all 255 afterwards.
TEST(ViewEdits, DropsAndWasteBin) {
  enum Kind { Drop, Trash };
  const struct {
    const char *what;
    int page;
    TViewPage before;
    Kind kind;
    int x, y, value; // Drop: point and list row; Trash: value is the drag slot
    TViewPage after;
    bool changed;
  } cases[] = {
      {"CO into the first place", 0, Page({}), Drop, 5, 5, 4, Page({4}), true},
      {"overwrites a filled place", 0, Page({4, 3}), Drop, 20, 30, 10, Page({4, 10}), true},
      {"right column", 1, Page({}), Drop, 141, 23, 13, Page({255, 255, 255, 255, 255, 13}), true},
      {"gas row 2 on page 1 is code 2", 0, Page({}), Drop, 150, 5, 2, Page({255, 255, 255, 255, 2}), true},
      {"the free gas row takes nothing", 4, Page({0, 1, 2}), Drop, 15, 80, 5, Page({0, 1, 2}), false},
      {"far below the last gas row fills row 6", 4, Page({}), Drop, 15, 180, 3,
       Page({255, 255, 255, 255, 255, 3}), true},
      {"above the first gas row fills row 1", 5, Page({}), Drop, 15, 0, 4, Page({4}), true},
      {"no list row selected", 0, Page({1}), Drop, 5, 5, -1, Page({1}), false},
      {"waste bin empties the place", 0, Page({4, 3, 10}), Trash, 0, 0, 1, Page({4, 255, 10}), true},
      {"waste bin, place 8", 2, Page({1, 2, 3, 4, 5, 6, 7, 8}), Trash, 0, 0, 7, Page({1, 2, 3, 4, 5, 6, 7}),
       true},
      {"waste bin, no place", 0, Page({4}), Trash, 0, 0, -1, Page({4}), false},
      {"waste bin, gas row 6",
       4,
       Page({0, 1, 2, 3, 4, 5, 9, 9}),
       Trash,
       0,
       0,
       5,
       {0, 1, 2, 3, 4, 255, 9, 9},
       true},
      {"waste bin keeps the hidden gas places",
       4,
       Page({0, 1, 2, 3, 4, 5, 9, 9}),
       Trash,
       0,
       0,
       6,
       {0, 1, 2, 3, 4, 5, 9, 9},
       false},
  };
  // A drop takes the list row as its value; a trash takes the dragged place, and -1 means none.
  for (const auto &c : cases) {
    TViewTables tables;
    tables.Pages[size_t(c.page)] = c.before;
    const bool changed =
        c.kind == Drop ? ViewDrop(tables, c.page, c.x, c.y, c.value) : ViewTrash(tables, c.page, c.value);
    EXPECT_EQ(changed, c.changed) << c.what;
    EXPECT_EQ(tables.Pages[size_t(c.page)], c.after) << c.what;
    for (int p = 0; p < 6; ++p) {
      if (p == c.page) continue;
      EXPECT_EQ(tables.Pages[size_t(p)], Page({})) << c.what;
    }
  }
}

// Six pages of eight values, each on its own CRLF line, make the 48 line ends counted below.
TEST(ViewFile, RoundTripShortAndBadFiles) {
  QTemporaryDir dir;
  const QString path = dir.filePath("t.vtb");
  TViewTables tables;
  tables.Pages[0] = Page({4, 3});
  // 300 and -1 are written and read back unchanged.
  tables.Pages[5] = {0, 1, 2, 3, 4, 5, 300, -1}; // hidden places and odd values are kept
  ASSERT_TRUE(WriteViewFile(path, tables));
  const QByteArray bytes = ReadAll(path);
  EXPECT_TRUE(bytes.startsWith("4\r\n3\r\n255\r\n"));
  EXPECT_TRUE(bytes.endsWith("4\r\n5\r\n300\r\n-1\r\n"));
  EXPECT_EQ(bytes.count("\r\n"), 48);
  TViewTables back;
  ASSERT_TRUE(ReadViewFile(path, back));
  EXPECT_EQ(back, tables);

  // Blank lines and text after a value are skipped; the missing values read as 0.
  WriteAll(path, "4\r\n\r\n  3 CO2\r\n10");
  TViewTables shortRead;
  ASSERT_TRUE(ReadViewFile(path, shortRead));
  EXPECT_EQ(shortRead.Pages[0], (TViewPage {4, 3, 10, 0, 0, 0, 0, 0}));
  EXPECT_EQ(shortRead.Pages[5], (TViewPage {0, 0, 0, 0, 0, 0, 0, 0}));

  // A word where a number belongs: the values before it stay, the later ones are untouched.
  WriteAll(path, "4\r\n3\r\nCO\r\n7\r\n");
  TViewTables bad;
  EXPECT_FALSE(ReadViewFile(path, bad));
  EXPECT_EQ(bad.Pages[0], Page({4, 3}));

  // Control and high bytes also make the read fail.
  WriteAll(path, QByteArray("4\r\n\x00\x01\n\xff\xfe\n7\n", 11));
  EXPECT_FALSE(ReadViewFile(path, bad));
  EXPECT_FALSE(ReadViewFile(dir.filePath("missing.vtb"), bad));
  EXPECT_FALSE(WriteViewFile(dir.filePath("no/such/folder.vtb"), tables));
}

// Runs plans directly against the link, without any window.
class ViewTransfer : public LinkFixture {
protected:
  // "W904" gets no answer: wait until the instrument has seen it.
  TTransferResult Run(TTransferPlan plan) {
    const TTransferResult result = RunPlan(*glb, plan);
    // Only a finished plan that ends the exchange sends "W904"; any other result would make the
    // wait time out.
    if (result.Outcome == TTransferOutcome::Done && plan.EndExchange) {
      EXPECT_TRUE(WaitFor([this] { return !sim->Commands().isEmpty() && sim->Commands().last() == "W904"; }));
    }
    return result;
  }
};

// Only pages 0 and 4 are set in the simulator; the other pages answer with its own contents, as
// page 1 shows.
TEST_F(ViewTransfer, ReadTakesEveryPageThenEndsTheExchange) {
  sim->State.Indexed["13000"] = "   4   3 255 255 255 255 255 255";
  sim->State.Indexed["13004"] = "   0   1";
  TViewTables tables;
  TTransferPlan plan = ReadViewTablesPlan(tables);
  const TTransferResult result = Run(plan);
  EXPECT_TRUE(result.Complete());
  // Every command is sent with a trailing carriage return, the exchange opening first and "W904"
  // last.
  EXPECT_EQ(sim->Received(), "HFAYNUZ795\rR13000\rR13001\rR13002\rR13003\rR13004\rR13005\rW904\r");
  EXPECT_EQ(tables.Pages[0], Page({4, 3}));
  EXPECT_EQ(tables.Pages[1], Page({4, 5, 6, 7, 8, 14}));
  // A page answered with two fields gets zeros, not 255, in its other places.
  EXPECT_EQ(tables.Pages[4], (TViewPage {0, 1, 0, 0, 0, 0, 0, 0}));
  // After "W904" the simulator has left service mode and the link is no longer busy.
  EXPECT_FALSE(sim->State.ServiceMode);
  EXPECT_FALSE(glb->Busy);
}

// Each page write is followed by "W1319875" before the next page.
TEST_F(ViewTransfer, SendWritesEachPageWithItsClosingWriteAndReadsBackTheSame) {
  TViewTables tables;
  tables.Pages[0] = Page({4, 3});
  tables.Pages[3] = {33, 32, 31, 30, 29, 28, 27, 26};
  tables.Pages[5] = {5, 4, 3, 2, 1, 0, 7, 9};
  TTransferPlan plan = SendViewTablesPlan(tables);
  EXPECT_TRUE(Run(plan).Complete());
  QByteArray expected = "HFAYNUZ795\r";
  for (int p = 0; p < 6; ++p) expected += ViewWriteCommand(p, tables.Pages[size_t(p)]) + "\rW1319875\r";
  EXPECT_EQ(sim->Received(), expected + "W904\r");
  EXPECT_TRUE(sim->Received().contains("W13000   4   3 255 255 255 255 255 255\rW1319875\r"));
  EXPECT_EQ(sim->State.LastClosingWrite, "W1319875");

  // Reading back after the send gives exactly the tables sent.
  TViewTables back;
  TTransferPlan read = ReadViewTablesPlan(back);
  EXPECT_TRUE(Run(read).Complete());
  EXPECT_EQ(back, tables);
}

// The read stops at the first unanswered page: pages 0 and 1 are filled, page 2 keeps its 255s,
// and the problem text names the command.
TEST_F(ViewTransfer, MissingPageEndsTheTransferKeepingThePagesBefore) {
  sim->SilenceCommand("R13002");
  TViewTables tables;
  TTransferPlan plan = ReadViewTablesPlan(tables);
  const TTransferResult result = Run(plan);
  EXPECT_EQ(result.Outcome, TTransferOutcome::NoAnswer);
  EXPECT_EQ(result.Problem(*glb), "No answer from Instrument (R13002)");
  EXPECT_EQ(sim->Commands(), QByteArrayList({"HFAYNUZ795", "R13000", "R13001", "R13002"}));
  EXPECT_EQ(tables.Pages[1], Page({4, 5, 6, 7, 8, 14}));
  EXPECT_EQ(tables.Pages[2], Page({}));
  EXPECT_FALSE(glb->Busy);

  // A page write that goes unanswered stops the send: no later page, no "W904".
  sim->UnsilenceAll();
  // The send stops at the second page: exchange opening, page 0, its closing write, then "W13001",
  // four commands in all.
  sim->SilenceCommand("W13001");
  sim->ClearTranscript();
  TTransferPlan send = SendViewTablesPlan(tables);
  EXPECT_EQ(Run(send).Outcome, TTransferOutcome::NoAnswer);
  EXPECT_EQ(sim->Commands().size(), 4);
  EXPECT_TRUE(sim->Commands().last().startsWith("W13001"));
}

// Every "R130" command gets "?" back, which fails the shape check, so the read stops at the first
// page without changing it.
TEST_F(ViewTransfer, AnswerOfAnotherShapeIsNotTaken) {
  sim->AddHandler("R130", [](const QByteArray &) { return QByteArray("?"); });
  TViewTables tables;
  tables.Pages[0] = Page({7});
  TTransferPlan plan = ReadViewTablesPlan(tables);
  const TTransferResult result = Run(plan);
  EXPECT_EQ(result.Outcome, TTransferOutcome::WrongAnswer);
  EXPECT_EQ(result.Command, "R13000");
  EXPECT_EQ(tables.Pages[0], Page({7}));
}
