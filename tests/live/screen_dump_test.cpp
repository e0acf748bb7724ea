// The screen dump's core against the simulated instrument: row decoding, the exact
// commands of a reading at both speeds, and the port back at 9600 baud on every way out.
#include "common/messages.h"
#include "link/command_set.h"
#include "link_fixture.h"
#include "live/screen_dump.h"
#include "live_support.h"
#include "sim/sim_live.h"

namespace {

QByteArray RowCommands(int from, int to) {
  QByteArray wire;
  for (int row = from; row < to; ++row) wire += Screen::ReadRowCommand(row) + '\r';
  return wire;
}

// A picture where every row differs: row r has byte c = (r * 30 + c) % 256.
QByteArray Pattern() {
  QByteArray bytes(Screen::kBytes, '\0');
  for (int i = 0; i < Screen::kBytes; ++i) bytes[i] = char(i % 256);
  return bytes;
}

QByteArray DumpBytes(const TScreenDump &dump) {
  QByteArray bytes;
  for (int row = 0; row < Screen::kHeight; ++row)
    for (uint8_t b : dump.Row(row)) bytes += char(b);
  return bytes;
}

class ScreenDump : public LinkFixture {
protected:
  TSimLive &Live() { return *TSimLive::Of(*sim); }
  // The next exchange works at the normal speed (an instrument left at another speed, or
  // a port left at another speed, would answer garbage).
  bool LinkWorksAtNormalSpeed() {
    // The answer to the last "R000" is not read by the reading: wait until the instrument has
    // had it, then throw away what it sent, as the next transfer's Drain would.
    WaitFor([&] { return sim->Received().isEmpty() || sim->Received().endsWith("\r"); });
    glb->FlushInput();
    glb->ErrorText.clear();
    glb->SendCommand(Cmd::Line(Cmd::kIdentity));
    return glb->ReadAnswer() == sim->State.Identity;
  }
};

} // namespace

TEST(ScreenRow, FieldsOfThreeCharacters) {
  struct Case {
    const char *name;
    QByteArray answer;
    std::vector<std::pair<int, int>> bytes; // (field, value); all others 0
  };
  const QByteArray zeros = QByteArray("000").repeated(29);
  const Case cases[] = {
      {"first field 128", "128" + zeros, {{0, 128}}},
      {"last field", QByteArray("000").repeated(29) + "255", {{29, 255}}},
      {"short answer: missing fields are 0", "255001", {{0, 255}, {1, 1}}},
      {"empty answer", "", {}},
      {"blanks and a cut field", " 12  7 9", {{0, 12}, {1, 7}, {2, 9}}},
      {"out of range is no display byte", "999256-12abc017", {{4, 17}}},
      {"longer answer: extra text ignored", QByteArray("001").repeated(30) + "255", {}},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    TScreenRow expected {};
    if (QByteArray(c.name).startsWith("longer")) expected.fill(1);
    for (auto [field, value] : c.bytes) expected[size_t(field)] = uint8_t(value);
    EXPECT_EQ(DecodeScreenRow(c.answer), expected);
  }
}

TEST(ScreenRow, DarkPixelsMostSignificantBitLeftmost) {
  TScreenDump dump;
  TScreenRow row {};
  row[0] = 0x80;
  row[29] = 0x01;
  dump.SetRow(5, row);
  EXPECT_TRUE(dump.Dark(0, 5));
  EXPECT_FALSE(dump.Dark(1, 5));
  EXPECT_TRUE(dump.Dark(239, 5));
  EXPECT_FALSE(dump.Dark(0, 4));
}

TEST_F(ScreenDump, NormalSpeedReadsSixtyFourRowsAfterTheLogin) {
  Live().FreezeDisplay(Pattern());
  TScreenDump dump;
  std::vector<int> rows;
  EXPECT_EQ(ReadScreen(*glb, false, dump, [&](int row) { rows.push_back(row); }), TTransferOutcome::Done);
  EXPECT_EQ(sim->Received(), "HFAYNUZ795\r" + RowCommands(0, 64));
  EXPECT_EQ(DumpBytes(dump), Pattern());
  EXPECT_EQ(rows.size(), 64u);
  EXPECT_EQ(rows.back(), 63);
  EXPECT_EQ(PortSpeed(*glb), 9600);
}

TEST_F(ScreenDump, FastSwitchesBothEndsAndComesBack) {
  Live().FreezeDisplay(Pattern());
  TScreenDump dump;
  int speedDuringRows = 0;
  EXPECT_EQ(ReadScreen(*glb, true, dump, [&](int) { speedDuringRows = PortSpeed(*glb); }),
            TTransferOutcome::Done);
  EXPECT_EQ(speedDuringRows, 115200);
  EXPECT_EQ(sim->Received(), "HFAYNUZ795\rW90505\rR000\r" + RowCommands(0, 64) + "W90502\rR000\r");
  EXPECT_EQ(DumpBytes(dump), Pattern());
  EXPECT_EQ(glb->BaudRate(), 9600);
  EXPECT_EQ(PortSpeed(*glb), 9600);
  EXPECT_EQ(Live().Baud(), 9600);
  EXPECT_TRUE(LinkWorksAtNormalSpeed());
}

// Every way out of a fast reading: silent instrument, a row missing, a stop from outside.
TEST_F(ScreenDump, FastAlwaysEndsAtNormalSpeed) {
  struct Case {
    const char *name;
    std::function<void()> fault;
    int stopAtRow; // Abort set when this row has arrived (-1: never)
    QByteArray wireAfterLogin;
    int rowsRead;
  };
  const Case cases[] = {
      {"silent instrument", [this] { sim->SetSilent(true); }, -1, "W90505\rR000\rW90502\rR000\r", 0},
      {"row 20 unanswered", [this] { sim->SilenceCommand(Screen::ReadRowCommand(20)); }, -1,
       "W90505\rR000\r" + RowCommands(0, 21) + "W90502\rR000\r", 20},
      {"stopped at row 5", [] {}, 5, "W90505\rR000\r" + RowCommands(0, 6) + "W90502\rR000\r", 6},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    Live().FreezeDisplay(QByteArray(Screen::kBytes, '\xFF'));
    c.fault();
    sim->ClearTranscript();
    glb->ClearStops();
    TScreenDump dump;
    int rows = 0;
    const TTransferOutcome outcome = ReadScreen(*glb, true, dump, [&](int row) {
      ++rows;
      if (row == c.stopAtRow) glb->RequestStop(TGlb::StopBanner);
    });
    EXPECT_EQ(outcome, TTransferOutcome::NoAnswer);
    if (c.stopAtRow < 0) {
      EXPECT_EQ(glb->ErrorText, StrError(18));
    }
    EXPECT_EQ(rows, c.rowsRead);
    // Rows not read stay light.
    EXPECT_FALSE(dump.Dark(0, 63));
    EXPECT_EQ(glb->BaudRate(), 9600);
    EXPECT_EQ(PortSpeed(*glb), 9600);
    sim->SetSilent(false);
    sim->UnsilenceAll();
    glb->ClearStops();
    ASSERT_TRUE(WaitFor([&] { return sim->Received().endsWith("W90502\rR000\r"); }));
    EXPECT_EQ(sim->Received(), "HFAYNUZ795\r" + c.wireAfterLogin);
    EXPECT_EQ(Live().Baud(), 9600);
    EXPECT_TRUE(LinkWorksAtNormalSpeed());
  }
}

// The simulated instrument is strict about speeds, so the tests above mean something.
TEST_F(ScreenDump, PortLeftAtTheFastSpeedGetsNoUsableAnswer) {
  glb->BaudRate() = 115200;
  glb->OpenPort();
  EXPECT_FALSE(LinkWorksAtNormalSpeed());
  EXPECT_EQ(glb->ErrorText, StrError(18));
  glb->BaudRate() = 9600;
  glb->OpenPort();
  EXPECT_TRUE(LinkWorksAtNormalSpeed());
}

TEST_F(ScreenDump, SimulatedDisplayShowsTextAndFollowsTheValues) {
  TScreenDump dump;
  ASSERT_EQ(ReadScreen(*glb, false, dump), TTransferOutcome::Done);
  EXPECT_EQ(DumpBytes(dump), Live().Display());
  // The title bar is dark with light letters, the value area mostly light.
  int darkTitle = 0, darkValues = 0;
  for (int x = 0; x < Screen::kWidth; ++x) {
    darkTitle += dump.Dark(x, 4);
    darkValues += dump.Dark(x, 14);
  }
  EXPECT_GT(darkTitle, Screen::kWidth / 2);
  EXPECT_GT(darkValues, 0);
  EXPECT_LT(darkValues, Screen::kWidth / 2);
}
