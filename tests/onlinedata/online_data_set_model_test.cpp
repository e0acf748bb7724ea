// The online data set's rows, drop rules, wire layout and table file, and its read and send
// against the simulated instrument.
#include "common/messages.h"
#include "common/quantity_catalogue.h"
#include "common/text_helpers.h"
#include "link_fixture.h"
#include "tables/online_data_set_model.h"
#include <QFile>
#include <QTemporaryDir>

namespace {
// Quantities used below by their codes.
constexpr int TAir = 0, TGas = 1, O2 = 3, CO = 4, CO2 = 10, Lambda = 13, E = kQuantityEmpty;

// Positions from the leading codes, the rest empty.
TOnlinePositions P(std::initializer_list<int> codes) {
  // The set starts from the empty set, so positions past the given codes hold the empty code. A
  // value-initialized set would hold 0 instead, which is TAir.
  TOnlinePositions p = EmptyOnlinePositions();
  int k = 0;
  for (int code : codes) p[size_t(k++)] = code;
  return p;
}

// Sixteen distinct codes, 16 to 31, so every shift and every lost code shows in a comparison.
TOnlinePositions Full() {
  TOnlinePositions p;
  for (int k = 0; k < 16; ++k) p[size_t(k)] = 16 + k;
  return p;
}

// Prints all sixteen codes, so a failing comparison shows the whole set.
std::string Show(const TOnlinePositions &p) {
  std::string s;
  for (int c : p) s += std::to_string(c) + " ";
  return s;
}

// Each call overwrites the same t.otb. The QFile closes when the function returns, before the
// caller reads the path.
QString WriteFile(const QTemporaryDir &dir, const QByteArray &bytes) {
  const QString path = dir.filePath("t.otb");
  QFile f(path);
  EXPECT_TRUE(f.open(QIODevice::WriteOnly));
  f.write(bytes);
  return path;
}
} // namespace

// Code 34 shows as the blank line and 35 as the separator. Code 36 and the out-of-range codes -1
// and 300 show as empty rows, the same as the empty code.
TEST(OnlineDataSetRows, ShowDataSetAndCollectCodes) {
  const QByteArrayList rows = ShowDataSet(P({CO, O2, TGas, 34, 35, 36, -1, 300}));
  EXPECT_EQ(rows[0], "  CO    ppm");
  EXPECT_EQ(rows[1], "  O2    V% ");
  // In these byte rows the degree sign is the single byte 0xB0.
  EXPECT_EQ(rows[2], "  TGas  \xB0"
                     "C ");
  EXPECT_EQ(rows[3], "  SPACE");
  EXPECT_EQ(rows[4], "  -----------");
  for (int k = 5; k < 16; ++k) EXPECT_EQ(rows[k], "    ---") << k; // odd codes show as empty rows
  // Back to codes: only quantity rows count; blank line and separator become empty.
  EXPECT_EQ(CollectCodes(rows), P({CO, O2, TGas}));
  // Text that is not a quantity row reads as empty. A list shorter than sixteen rows leaves the
  // remaining positions empty.
  EXPECT_EQ(CollectCodes({"  CO2   V% ", "garbage"}), P({CO2}));
  // The list of all quantities is indexed by code, so row 13 is the Lambda row.
  EXPECT_EQ(OnlineQuantityRows().size(), 34);
  EXPECT_EQ(OnlineQuantityRows()[Lambda], "  Lambda   ");
}

// Each case starts from `before`, applies one operation and checks both the positions and the
// result. Refused drops, reported as Only16Positions or NoEmptyField, leave the set as it was.
TEST(OnlineDataSetDrops, RulesAsBeforeActionAfter) {
  enum Kind { Add, Move, Bin };
  const struct {
    const char *what;
    TOnlinePositions before;
    Kind kind;
    int a, b; // Add: row, code; Move: from, to; Bin: index
    TOnlinePositions after;
    TDropResult result;
  } cases[] = {
      {"add on a filled row goes before it", P({TAir, TGas, O2}), Add, 1, CO, P({TAir, CO, TGas, O2}),
       TDropResult::Changed},
      {"add on an empty row goes to the first empty", P({TAir, TGas}), Add, 9, CO, P({TAir, TGas, CO}),
       TDropResult::Changed},
      {"add below the last row", P({TAir}), Add, -1, CO, P({TAir}), TDropResult::Only16Positions},
      {"add to a full set loses the 16th", Full(), Add, 3, CO,
       [] {
         // Codes from index 3 on move one place down, code 31 falls off the end, and CO takes
         // index 3.
         auto p = Full();
         std::move_backward(p.begin() + 3, p.end() - 1, p.end());
         p[3] = CO;
         return p;
       }(),
       TDropResult::Changed},
      {"add on the separator row fills it", P({TAir, 35, TGas}), Add, 2, CO, P({TAir, CO, E, TGas}),
       TDropResult::Changed},
      {"A onto an empty row", P({TAir, TGas, O2}), Move, 0, 7, P({TGas, O2, TAir}), TDropResult::Changed},
      {"C onto A", P({TAir, TGas, O2}), Move, 2, 0, P({O2, TAir, TGas}), TDropResult::Changed},
      {"A onto C", P({TAir, TGas, O2}), Move, 0, 2, P({TGas, O2, TAir}), TDropResult::Changed},
      {"no row under the point is the last row", P({TAir, TGas, O2}), Move, 1, -1, P({TAir, O2, TGas}),
       TDropResult::Changed},
      {"onto itself", P({TAir, TGas, O2}), Move, 1, 1, P({TAir, TGas, O2}), TDropResult::NoEmptyField},
      {"empty row onto a quantity", P({TAir, TGas}), Move, 5, 0, P({TAir, TGas}), TDropResult::NoEmptyField},
      {"empty row onto an empty row", P({TAir, TGas}), Move, 5, 9, P({TAir, TGas}), TDropResult::Unchanged},
      {"drag that started on no row", P({TAir, TGas}), Move, -1, 0, P({TAir, TGas}), TDropResult::Unchanged},
      {"onto an empty top row fills the gap", P({E, TAir, TGas}), Move, 2, 0, P({TGas, E, TAir}),
       TDropResult::Changed},
      {"waste bin A", P({TAir, TGas, O2}), Bin, 0, 0, P({TGas, O2}), TDropResult::Changed},
      {"waste bin C", P({TAir, TGas, O2}), Bin, 2, 0, P({TAir, TGas}), TDropResult::Changed},
      {"waste bin last of a full set", Full(), Bin, 15, 0,
       [] {
         // Binning the sixteenth code leaves index 15 empty, with nothing below it to move up.
         auto p = Full();
         p[15] = E;
         return p;
       }(),
       TDropResult::Changed},
      {"waste bin outside the rows", P({TAir}), Bin, -1, 0, P({TAir}), TDropResult::Unchanged},
      {"waste bin an empty row", P({TAir}), Bin, 4, 0, P({TAir}), TDropResult::Unchanged},
      {"waste bin before a blank line", P({TAir, 34}), Bin, 0, 0, P({}), TDropResult::Changed},
      {"waste bin the last leaves other rows as they are", P({34, TAir}), Bin, 1, 0, P({34}),
       TDropResult::Changed},
      {"an edit turns a blank line into empty", P({34, TAir}), Add, 5, CO, P({CO, E, TAir}),
       TDropResult::Changed},
  };
  // The last three cases cover the blank-line code 34. Binning the row before it removes the blank
  // line too. Binning the last row keeps a leading blank line. An add replaces the blank line with
  // the empty code.
  for (const auto &c : cases) {
    TOnlinePositions p = c.before;
    // Add and Move use both case numbers, Bin only `a`. A value of -1 stands for no row under the
    // point.
    const TDropResult result = c.kind == Add    ? DropQuantity(p, c.a, c.b)
                               : c.kind == Move ? MovePosition(p, c.a, c.b)
                                                : DropOnWasteBin(p, c.a);
    EXPECT_EQ(Show(p), Show(c.after)) << c.what;
    EXPECT_EQ(result, c.result) << c.what;
  }
}

// A code of -5 fits its four characters and is sent as it is.
TEST(OnlineDataSetWire, EncodeAndDecode) {
  // Three codes become three right-aligned fields, and the thirteen empty positions go as 255, 64
  // characters in all.
  EXPECT_EQ(EncodeOnlineDataSet(P({CO, O2, TGas})), "   4   3   1" + QByteArray(" 255").repeated(13));
  // A code too wide for its field goes as empty, so the fields after it keep their places.
  EXPECT_EQ(EncodeOnlineDataSet(P({123456, -5, CO})), " 255  -5   4" + QByteArray(" 255").repeated(13));
  // A short answer fills only the fields it holds and leaves the rest 0, and an empty answer gives
  // all zeros. Negative fields are read, and a field with a stray character ("  x7") still reads
  // as 7.
  const struct {
    QByteArray answer;
    TOnlinePositions positions;
  } cases[] = {
      {"   4   3   1" + QByteArray(" 255").repeated(13), P({CO, O2, TGas})},
      {"   4   3   1",
       [] {
         TOnlinePositions p {};
         p[0] = CO;
         p[1] = O2;
         p[2] = TGas;
         return p;
       }()},
      {"", TOnlinePositions {}},
      {"  40 -12  x7" + QByteArray(" 255").repeated(13), P({40, -12, 7})},
  };
  for (const auto &c : cases)
    EXPECT_EQ(Show(DecodeOnlineDataSet(c.answer)), Show(c.positions)) << c.answer.constData();
}

TEST(OnlineDataSetFile, RoundTripShortAndBadFiles) {
  QTemporaryDir dir;
  const QString path = dir.filePath("set.otb");
  const TOnlinePositions set = P({CO, O2, TGas, 34, 300});
  ASSERT_TRUE(WriteOnlineDataSetFile(path, set));
  QFile f(path);
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  // The blank-line code 34 and the out-of-range 300 are written as they are. The eleven empty
  // positions go as 255.
  EXPECT_EQ(f.readAll(), "4\r\n3\r\n1\r\n34\r\n300\r\n" + QByteArray("255\r\n").repeated(11));
  TOnlinePositions back = EmptyOnlinePositions();
  // Reading the file back gives the same set, so a written file round-trips exactly.
  EXPECT_TRUE(ReadOnlineDataSetFile(path, back));
  EXPECT_EQ(back, set);

  // On success every position is written, and any position the file lacks becomes 0. Blank lines
  // are skipped and text after a number is ignored. On a bad line the read returns false, keeping
  // the codes read before it and leaving the later positions as they were.
  const struct {
    QByteArray file;
    bool ok;
    TOnlinePositions after;
  } cases[] = {
      {"4\r\n\r\n  3 rest\r\n", true,
       [] {
         TOnlinePositions p {};
         p[0] = CO;
         p[1] = O2;
         return p;
       }()},
      {"4\r\n3\r\nCO\r\n1\r\n", false,
       [] {
         auto p = P({TAir, TAir, TAir, TAir});
         p[0] = CO;
         p[1] = O2;
         return p;
       }()},
      {QByteArray("\x00\x01\xFF", 3), false, P({TAir, TAir, TAir, TAir})},
      {QByteArray("4\r\n\x01\x02\r\n3\r\n", 10), false,
       [] {
         auto p = P({TAir, TAir, TAir, TAir});
         p[0] = CO;
         return p;
       }()},
  };
  for (const auto &c : cases) {
    // A successful read sets positions 4 to 15 to 0, while a failed one leaves them empty, so the
    // comparison shows which positions a read touched.
    TOnlinePositions p = P({TAir, TAir, TAir, TAir});
    EXPECT_EQ(ReadOnlineDataSetFile(WriteFile(dir, c.file), p), c.ok) << c.file.constData();
    EXPECT_EQ(Show(p), Show(c.after)) << c.file.constData();
  }
  // A file that does not exist returns false before any position is written.
  TOnlinePositions untouched = P({CO});
  EXPECT_FALSE(ReadOnlineDataSetFile(dir.filePath("missing.otb"), untouched));
  EXPECT_EQ(untouched, P({CO}));
}

class OnlineDataSetTransfer : public LinkFixture {};

TEST_F(OnlineDataSetTransfer, ReadSendAndReadBack) {
  TOnlinePositions p = EmptyOnlinePositions();
  TTransferPlan read = ReadOnlineDataSetPlan(p);
  EXPECT_TRUE(RunPlan(*glb, read).Complete());
  // RunPlan can return before W904 reaches the simulator, so the test waits for it before reading
  // the transcript.
  EXPECT_TRUE(WaitFor([&] { return sim->Commands().contains("W904"); }));
  EXPECT_EQ(sim->Received(), "HFAYNUZ795\rR142\rW904\r");
  // These are the simulator's default twelve codes; the last four positions are empty.
  EXPECT_EQ(p, P({TAir, TGas, O2, CO2, CO, 5, 14, Lambda, 12, 11, 2, 15}));
  EXPECT_FALSE(sim->State.ServiceMode);

  sim->ClearTranscript();
  TTransferPlan send = SendOnlineDataSetPlan(P({Lambda, TAir}));
  EXPECT_TRUE(RunPlan(*glb, send).Complete());
  EXPECT_TRUE(WaitFor([&] { return sim->Commands().contains("W904"); }));
  // The two codes are sent with fourteen empty fields of 255 after them.
  const QByteArray layout = "  13   0" + QByteArray(" 255").repeated(14);
  EXPECT_EQ(sim->Received(), "HFAYNUZ795\rW142" + layout + "\rW1441921\rW904\r");
  EXPECT_EQ(sim->State.LastClosingWrite, "W1441921");

  // Reading again returns exactly what was sent, so the simulator kept the layout.
  TTransferPlan again = ReadOnlineDataSetPlan(p);
  EXPECT_TRUE(RunPlan(*glb, again).Complete());
  EXPECT_EQ(p, P({Lambda, TAir}));
}

// Silencing the first data command of either plan ends it with NoAnswer. The problem text names
// that command, and the positions passed in stay unchanged.
TEST_F(OnlineDataSetTransfer, NoAnswerEndsWithoutW904AndKeepsThePositions) {
  for (const char *silenced : {"R142", "W142"}) {
    sim->ClearTranscript();
    sim->UnsilenceAll();
    sim->SilenceCommand(silenced);
    TOnlinePositions p = P({CO});
    TTransferPlan plan =
        QByteArray(silenced).startsWith('R') ? ReadOnlineDataSetPlan(p) : SendOnlineDataSetPlan(p);
    const TTransferResult result = RunPlan(*glb, plan);
    EXPECT_EQ(result.Outcome, TTransferOutcome::NoAnswer) << silenced;
    // The expected text is the trimmed error followed by the command in parentheses, as in "No
    // answer from Instrument (R142)".
    EXPECT_EQ(result.Problem(*glb),
              TrimSpaces(StrError(Err::NoAnswer)) + " (" + plan.Blocks[0].Command + ")");
    EXPECT_EQ(sim->Commands().last(), plan.Blocks[0].Command) << silenced; // neither closing write nor W904
    EXPECT_EQ(p, P({CO}));
  }
}

// In service mode the simulator answers "?" to one field, to sixteen non-numeric fields or to
// seventeen fields. It answers "OK" to exactly sixteen numeric fields.
TEST_F(OnlineDataSetTransfer, SimulatorRefusesALayoutOfAnotherShape) {
  sim->State.ServiceMode = true;
  for (const QByteArray &data :
       {QByteArray("   4"), QByteArray("   x").repeated(16), QByteArray(" 255").repeated(17)})
    EXPECT_EQ(sim->Answer("W142" + data), QByteArray("?")) << data.constData();
  EXPECT_EQ(sim->Answer("W142" + QByteArray(" 255").repeated(16)), QByteArray("OK"));
}
