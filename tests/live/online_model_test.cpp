// The online display's decoding and state: bytes in, labels out.
#include "common/messages.h"
#include "live/online_model.h"
#include <gtest/gtest.h>

namespace {
// Names and Values join the texts of all kSlots slots with '|', so a whole row is compared in one
// check.
QByteArray Names(const TOnlineModel &m) {
  QByteArrayList out;
  for (int k = 0; k < Online::kSlots; ++k) out << m.NameText(k);
  return out.join('|');
}
QByteArray Values(const TOnlineModel &m) {
  QByteArrayList out;
  for (int k = 0; k < Online::kSlots; ++k) out << m.ValueText(k);
  return out.join('|');
}
// Row pads the given entries with empty strings up to kSlots, so Row({}) is kSlots empty fields,
// the state of a fresh or blanked model.
QByteArray Row(std::initializer_list<QByteArray> first) {
  QByteArrayList all(first);
  while (all.size() < Online::kSlots) all << "";
  return all.join('|');
}
} // namespace

TEST(OnlineText, ValuesWithTheCodesDecimalsAndADecimalComma) {
  struct Case {
    int code;
    double value;
    QByteArray text;
  };
  const Case cases[] = {
      {0, 21.47,
       "21,5 \xB0"
       "C "},
      {13, 1.234, "1,23     "},
      {1, 148.6,
       "149 \xB0"
       "C "},
      {2, -0.125, "-0,13 hPa"},
      {4, 0, "0 ppm"},
      {33, 12.0, "12 ppm"},
      {34, 5.0, ""},
      {254, 5.0, ""},
      {255, 5.0, ""},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.code);
    EXPECT_EQ(SlotValueText(c.code, c.value), c.text);
  }
  // Name texts follow the same range: a known code has a name, and code 34 gives an empty one.
  EXPECT_EQ(SlotNameText(13), "Lmbda");
  EXPECT_EQ(SlotNameText(20), "H2S ");
  EXPECT_EQ(SlotNameText(34), "");
}

// Each case starts from a new model and feeds the chunks as successive ticks.
TEST(OnlineModel, BytesInLabelsShown) {
  struct Case {
    const char *name;
    QByteArrayList ticks;
    QByteArray names;
    QByteArray values;
    QByteArray status;
    int linkState;
  };
  // The expected statuses are taken from the same message tables the model uses, so the cases do
  // not depend on the wording.
  const QByteArray active = StrMessage(6), wait = StrTable(4), noData = StrTable(5);
  // linkState in these cases is 0 when nothing has been received, 1 when values arrive with no
  // names line known, and 2 once a names line has been decoded. In "noise bytes before a line" the
  // noise joins the "*3" line, so no names line is recognised and the following values leave state
  // 1 with empty rows. In "field 300 keeps the code" slot 0 keeps its earlier code 0, TAir, while
  // slot 1 takes code 4.
  const Case cases[] = {
      {"nothing received", {"", ""}, Row({}), Row({}), noData, 0},
      {"values before any names line show nothing", {"21.4;148\r"}, Row({}), Row({}), wait, 1},
      {"names then values",
       {"*0;1\r21.47;148.2\r"},
       Row({"TAir", "TGas"}),
       Row({"21,5 \xB0"
            "C ",
            "148 \xB0"
            "C "}),
       active,
       2},
      {"a comma counts as decimal point", {"*13\r1,234\r"}, Row({"Lmbda"}), Row({"1,23     "}), active, 2},
      {"\"*\" alone empties every slot", {"*0;1;2\r1;2;3\r", "*\r"}, Row({}), Row({}), active, 2},
      {"a slot that changes quantity loses its old value",
       {"*0;1\r1;2\r", "*0;4\r"},
       Row({"TAir", "CO"}),
       Row({"1,0 \xB0"
            "C "}),
       active,
       2},
      {"field 300 keeps the code", {"*0;1\r", "*300;4\r"}, Row({"TAir", "CO"}), Row({}), active, 2},
      {"letters give code 0", {"*x;abc\r"}, Row({"TAir", "TAir"}), Row({}), active, 2},
      {"codes 34..254 show an empty slot",
       {"*34;254;3\r1;2;20.9\r"},
       Row({"", "", "O2"}),
       Row({"", "", "20,9 V% "}),
       active,
       2},
      {"two lines in one tick, in order", {"*3\r20.1\r20.9\r"}, Row({"O2"}), Row({"20,9 V% "}), active, 2},
      {"a line split across ticks",
       {"*3;", "4\r20.", "9;17\r"},
       Row({"O2", "CO"}),
       Row({"20,9 V% ", "17 ppm"}),
       active,
       2},
      {"unreadable values read as 0",
       {"*3;4\rnoise;--\r"},
       Row({"O2", "CO"}),
       Row({"0,0 V% ", "0 ppm"}),
       active,
       2},
      {"noise bytes before a line", {"\x01\xFF\n*3\r", "\n20.9\r"}, Row({}), Row({}), wait, 1},
      {"a line longer than any real one is dropped",
       {"*3\r", QByteArray(5000, '7') + "\r", "20.9\r"},
       Row({"O2"}),
       Row({"20,9 V% "}),
       active,
       2},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    // A new model for each case, so no codes or partial line carry over from the previous case.
    TOnlineModel m;
    for (const QByteArray &tick : c.ticks) m.Tick(tick);
    EXPECT_EQ(Names(m), c.names);
    EXPECT_EQ(Values(m), c.values);
    EXPECT_EQ(m.Status(), c.status);
    EXPECT_EQ(m.LinkState(), c.linkState);
  }
}

TEST(OnlineModel, SilenceFallsBackToNoDataButKeepsTheCodes) {
  TOnlineModel m;
  m.Tick("*3;4\r20.9;17\r");
  // Up to kSilenceTicks minus one empty ticks keep state 2 and the names; the next silent tick
  // drops to no data.
  for (int tick = 1; tick < TOnlineModel::kSilenceTicks; ++tick) m.Tick("");
  EXPECT_EQ(m.LinkState(), 2);
  EXPECT_EQ(m.NameText(0), "O2");
  m.Tick(""); // the 30th silent tick
  EXPECT_EQ(m.LinkState(), 0);
  EXPECT_EQ(m.Status(), StrTable(5));
  EXPECT_EQ(Names(m), Row({}));
  EXPECT_EQ(Values(m), Row({}));
  // Blanking the labels keeps the slot codes, which lets the next values line show the names again
  // without a new names line.
  EXPECT_EQ(m.Codes()[0], 3);
  // The next line brings the names back; the state counts up again.
  m.Tick("20.5;11\r");
  // After one values line the state is 1, not 2: it counts up again from no data.
  EXPECT_EQ(m.LinkState(), 1);
  EXPECT_EQ(m.Status(), StrTable(4));
  EXPECT_EQ(Names(m), Row({"O2", "CO"}));
  EXPECT_EQ(Values(m), Row({"20,5 V% ", "11 ppm"}));
}

TEST(OnlineModel, InactiveAndLineLostChangeOnlyStatusAndValues) {
  TOnlineModel m;
  m.Tick("*3;4\r20.9;17\r");
  const int revision = m.Revision();
  // Inactive raises Revision and changes only the status and the values, which read "--" in all 16
  // slots; the names and the link state stay.
  m.Inactive();
  EXPECT_GT(m.Revision(), revision);
  EXPECT_EQ(m.Status(), StrMessage(7));
  EXPECT_EQ(Values(m), QByteArrayList(16, "--").join('|'));
  EXPECT_EQ(Names(m), Row({"O2", "CO"}));
  EXPECT_EQ(m.LinkState(), 2);
  // LineLost replaces the status with a fixed text.
  m.LineLost();
  EXPECT_EQ(m.Status(), "Line lost");
}

TEST(OnlineModel, ReportsEveryDecodedLine) {
  TOnlineModel m;
  QList<TSlotValues> lines;
  int namesLines = 0;
  // The callbacks run once for each decoded line: one names line and three values lines here,
  // delivered in order, so the last one carries 3.
  m.OnValuesLine = [&](const TSlotCodes &, const TSlotValues &v) { lines << v; };
  m.OnNamesLine = [&](const TSlotCodes &) { ++namesLines; };
  m.Tick("*3\r1\r2\r3\r");
  EXPECT_EQ(namesLines, 1);
  ASSERT_EQ(lines.size(), 3);
  EXPECT_EQ(lines[2][0], 3.0);
}
