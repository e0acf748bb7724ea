// The analog outputs' scale lists, wire encodings, table file, and the read and send
// against the simulated instrument.
#include "link_fixture.h"
#include "tables/analog_outputs_model.h"
#include <QFile>
#include <QTemporaryDir>

namespace {
// Builds outputs from (signal, scale index) pairs, applied to channels 0, 1, 2 and so on in order;
// channels past the list keep their defaults. The signal is picked before the scale because
// picking a signal drops the scale.
TAnalogOutputs Outputs(std::initializer_list<std::pair<int, int>> channels) {
  TAnalogOutputs o;
  int k = 0;
  for (const auto &[signal, scale] : channels) {
    SelectSignal(o.Channels[size_t(k)], signal);
    SelectScale(o.Channels[size_t(k)], scale);
    ++k;
  }
  return o;
}

// Every case writes to the same t.otb. WriteOnly on a QFile truncates the file, so a shorter case
// keeps no tail of the case before it. The file closes when f leaves scope, so the bytes are on
// disk before the path is read.
QString WriteFile(const QTemporaryDir &dir, const QByteArray &bytes) {
  const QString path = dir.filePath("t.otb");
  QFile f(path);
  EXPECT_TRUE(f.open(QIODevice::WriteOnly));
  f.write(bytes);
  return path;
}
} // namespace

TEST(AnalogScaleList, EntriesBySignal) {
  const QByteArrayList temperature {"100", "250", "500", "1000"};
  const QByteArrayList gas {"100", "250", "500", "1000", "2000", "4000", "8000", "20000"};
  const QByteArrayList percent {"10.0", "25.0"};
  const QByteArrayList efficiency {"10.0", "50.0", "100.0", "200.0"};
  const QByteArrayList pressure {"10.0", "25.0", "50.0", "100.0"};
  // lists[i] is the expected list of signal i. Signal 9 has an empty list.
  const QByteArrayList lists[] = {temperature, temperature, pressure, percent,    gas,     gas,
                                  gas,         gas,         gas,      {},         percent, efficiency,
                                  efficiency,  efficiency,  gas,      temperature};
  for (int signal = 0; signal < 16; ++signal) EXPECT_EQ(ScaleList(signal), lists[signal]) << signal;
  // Signals 16 to 33 all share the gas list.
  for (int signal = 16; signal < 34; ++signal) EXPECT_EQ(ScaleList(signal), gas) << signal;
  // Nothing selected (-1) and signals past 33 give an empty list, not an error.
  for (int signal : {-1, 34, 255}) EXPECT_TRUE(ScaleList(signal).isEmpty()) << signal;
}

TEST(AnalogWire, EncodeSignalsAndScales) {
  // CO 1000, O2 10.0, HC (no scales), nothing selected.
  const TAnalogOutputs o = Outputs({{4, 3}, {3, 0}, {9, 0}, {-1, 2}});
  // Each signal goes out right-aligned in four characters, -1 included.
  EXPECT_EQ(EncodeSignals(o), "   4   3   9  -1");
  // Each scale is an eight-character field with a comma decimal. HC (empty list) and the
  // unselected channel both go as 0,0.
  EXPECT_EQ(EncodeScales(o), "  1000,0    10,0     0,0     0,0");
  // A scale read from the instrument that no entry has goes back as it came; one too wide
  // for its field goes as the widest that fits.
  TAnalogOutputs read;
  DecodeSignals("   0   0   4   4", read);
  // The 32 characters split into four 8-character fields. 300,0 is not in signal 0's list (100 to
  // 1000), so it returns unchanged. 99999999 cannot fit with a decimal, so it returns as 999999,9;
  // -9999999 returns as -99999,9.
  DecodeScales("   300,0    1e9999999999-9999999", read);
  EXPECT_EQ(EncodeScales(read), "   300,0     1,0999999,9-99999,9");
}

TEST(AnalogWire, DecodeClampsSignalsAndSelectsTheScaleOfEqualValue) {
  TAnalogOutputs o;
  // Signals are clamped to 0..33: 40 becomes 33 and -3 becomes 0.
  DecodeSignals("  40  -3   2  13", o);
  EXPECT_EQ(o.Channels[0].Signal, 33);
  EXPECT_EQ(o.Channels[1].Signal, 0);
  // Values are matched against the list of each channel's signal, and a dot is read like a comma.
  // 8000 is entry 6 of the gas list. 250.0 is entry 1 of signal 0's list. 25,0 is entry 1 of
  // signal 2's list.
  DecodeScales("  8000,0   250.0    25,0   300,5", o);
  EXPECT_EQ(o.Channels[0].ScaleIndex, 6);
  // ScaleText shows the list entry ("8000"), not the wire text.
  EXPECT_EQ(ScaleText(o.Channels[0]), "8000");
  EXPECT_EQ(o.Channels[1].ScaleIndex, 1);
  EXPECT_EQ(ScaleText(o.Channels[2]), "25.0");
  EXPECT_EQ(o.Channels[3].ScaleIndex, -1); // Lambda has no 300.5
  EXPECT_EQ(ScaleText(o.Channels[3]), "300,5");
  // Whole scales above 100 without their decimal; any other keeps it, so it goes back as it came.
  const struct {
    double value;
    const char *text;
  } texts[] = {{100, "100,0"}, {2.5, "2,5"},       {300, "300"},       {1234.5, "1234,5"},
               {100.5, "100,5"}, {20000, "20000"}, {-150.5, "-150,5"}, {999999.9, "999999,9"}};
  // 100 is not above 100, so it keeps ",0". 300 and 20000 lose it. 1234.5, 100.5 and -150.5 keep
  // their decimal.
  for (const auto &t : texts) EXPECT_EQ(ScaleReadText(t.value), t.text) << t.value;
  // Picking another signal drops the scale.
  SelectSignal(o.Channels[3], 4);
  EXPECT_EQ(ScaleText(o.Channels[3]), "");
  // A short answer reads the missing fields as 0.
  DecodeSignals("   4", o);
  EXPECT_EQ(o.Channels[1].Signal, 0);
}

TEST(AnalogFile, RoundTripAndStrictReading) {
  QTemporaryDir dir;
  const QString path = dir.filePath("aout.otb");
  const TAnalogOutputs o = Outputs({{4, 3}, {3, 1}, {9, -1}, {-1, -1}});
  ASSERT_TRUE(WriteAnalogOutputsFile(path, o));
  QFile f(path);
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  // One line per channel, "signal;scale index", ending in CRLF. The scale is stored as its list
  // index, not its value.
  EXPECT_EQ(f.readAll(), "4;3\r\n3;1\r\n9;-1\r\n-1;-1\r\n");
  // Start values differ from o, so equality shows every field was read.
  TAnalogOutputs back = Outputs({{0, 0}, {0, 0}, {0, 0}, {0, 0}});
  EXPECT_TRUE(ReadAnalogOutputsFile(path, back));
  EXPECT_EQ(back, o);

  const TAnalogOutputs before = Outputs({{1, 1}, {1, 1}, {1, 1}, {1, 1}});
  // Every case starts from before, where each channel is {1,1}. A channel left at {1,1} was not
  // reached. Lines may end in \n, \r or \r\n. An index or signal outside its list becomes -1.
  // Reading stops at the first bad line, keeping the lines before it, and at most the signal of
  // the bad line. An overflowing number, binary bytes or an empty file leave everything untouched.
  const struct {
    QByteArray file;
    bool ok;
    TAnalogOutputs after;
  } cases[] = {
      {"4;3\n3;1\r9;8\r\n40;0\r\n", true,
       Outputs({{4, 3}, {3, 1}, {9, -1}, {-1, -1}})},                              // outside a list: none
      {"4;3\r\n3;1\r\n0;0\r\n", false, Outputs({{4, 3}, {3, 1}, {0, 0}, {1, 1}})}, // three lines
      {"4;3\r\n3;x\r\n0;0\r\n0;0\r\n", false, Outputs({{4, 3}, {3, -1}, {1, 1}, {1, 1}})},
      {"4;3\r\n 3;1\r\n", false, Outputs({{4, 3}, {1, 1}, {1, 1}, {1, 1}})},
      {"4\r\n", false, Outputs({{4, -1}, {1, 1}, {1, 1}, {1, 1}})}, // no scale field
      {"4;3.0\r\n", false, Outputs({{4, -1}, {1, 1}, {1, 1}, {1, 1}})},
      {"99999999999;0\r\n", false, before},
      {QByteArray("\x00\xFF;\x01", 4), false, before},
      {"", false, before},
  };
  for (const auto &c : cases) {
    TAnalogOutputs p = before;
    EXPECT_EQ(ReadAnalogOutputsFile(WriteFile(dir, c.file), p), c.ok) << c.file.constData();
    EXPECT_EQ(p, c.after) << c.file.constData();
  }
  TAnalogOutputs untouched = before;
  // A missing file returns false and leaves the outputs as they were.
  EXPECT_FALSE(ReadAnalogOutputsFile(dir.filePath("missing.otb"), untouched));
  EXPECT_EQ(untouched, before);
}

TEST(AnalogFile, WhatTheFileCannotHoldIsNamed) {
  const struct {
    TAnalogOutputs outputs;
    QByteArray problem;
  } cases[] = {
      {Outputs({{4, 3}, {3, 1}, {9, -1}, {13, 0}}), ""}, // HC has no scale list
      {Outputs({{4, 3}, {-1, -1}, {9, -1}, {13, 0}}), "Channel 2: no signal"},
      {Outputs({{4, 3}, {3, 1}, {9, -1}, {4, -1}}), "Channel 4: no scale of its signal's list"},
  };
  // The text names the first channel the file cannot hold. It is empty when a signal without a
  // scale list (HC) has no scale.
  for (const auto &c : cases) EXPECT_EQ(UnsavableChannel(c.outputs), c.problem);
  TAnalogOutputs read = Outputs({{4, 3}, {3, 1}, {9, -1}, {13, 0}});
  // Channel 3 has signal 13, whose list has no 300,5. The scale read from the instrument is named
  // by its read text.
  DecodeScales("  1000,0    25,0     0,0   300,5", read);
  EXPECT_EQ(UnsavableChannel(read), "Channel 4: the scale 300,5 is not in the scale list of its signal");
}

class AnalogTransfer : public LinkFixture {};

TEST_F(AnalogTransfer, ReadThenSendSendsTheSameScales) {
  // Parameter 145 holds the signals and 146 the scales. 300,0 is not in the gas list and 1234,5 is
  // not in signal 13's list, so both are kept as ReadScale, 300 without its decimal.
  sim->State.Parameters[145] = "   1   3   4  13";
  sim->State.Parameters[146] = "  1000,0    25.0   300,0  1234,5";
  TAnalogOutputs o;
  TTransferPlan read = ReadAnalogOutputsPlan(o);
  EXPECT_TRUE(RunPlan(*glb, read).Complete());
  // The signals are read before the scales because the scales are matched against each channel's
  // signal.
  EXPECT_EQ(sim->Received(), "HFAYNUZ795\rR145\rR146\r");
  EXPECT_EQ(o.Channels[1].ScaleIndex, 1);
  EXPECT_EQ(o.Channels[2].ReadScale, "300");
  EXPECT_EQ(o.Channels[3].ReadScale, "1234,5");

  sim->ClearTranscript();
  TTransferPlan send = SendAnalogOutputsPlan(o);
  EXPECT_TRUE(RunPlan(*glb, send).Complete());
  // The dotted 25.0 goes back as 25,0, the kept read scales go back unchanged, and the closing
  // write W1478721 ends the send.
  EXPECT_EQ(sim->Received(),
            "HFAYNUZ795\rW145   1   3   4  13\rW146  1000,0    25,0   300,0  1234,5\rW1478721\r");
  EXPECT_EQ(sim->State.LastClosingWrite, "W1478721");
  EXPECT_EQ(sim->State.Parameters[146], "  1000,0    25,0   300,0  1234,5");
  EXPECT_TRUE(sim->State.ServiceMode); // no "W904"
}

TEST_F(AnalogTransfer, OnlyTheSignalAnswersDecide) {
  // With only R146 unanswered the read still completes. The missing command is listed, and all
  // four scales read as 0.
  sim->SilenceCommand("R146");
  TAnalogOutputs o;
  TTransferPlan read = ReadAnalogOutputsPlan(o);
  const TTransferResult partial = RunPlan(*glb, read);
  EXPECT_EQ(partial.Outcome, TTransferOutcome::Done);
  EXPECT_EQ(partial.Missing, QByteArrayList({"R146"}));
  EXPECT_EQ(EncodeScales(o), QByteArray("     0,0").repeated(4)); // the missing answer reads as 0
  // Without an answer to the first block (R145 on read, W145 on send) the plan stops: nothing
  // after it goes out, and the outputs are not touched.
  for (const char *silenced : {"R145", "W145"}) {
    sim->UnsilenceAll();
    sim->ClearTranscript();
    sim->SilenceCommand(silenced);
    TAnalogOutputs kept = Outputs({{4, 3}});
    // The first letter of the silenced command picks the read plan or the send plan.
    TTransferPlan plan = silenced[0] == 'R' ? ReadAnalogOutputsPlan(kept) : SendAnalogOutputsPlan(kept);
    EXPECT_EQ(RunPlan(*glb, plan).Outcome, TTransferOutcome::NoAnswer) << silenced;
    EXPECT_EQ(sim->Commands(), QByteArrayList({"HFAYNUZ795", plan.Blocks[0].Command})) << silenced;
    EXPECT_EQ(kept, Outputs({{4, 3}}));
  }
}
