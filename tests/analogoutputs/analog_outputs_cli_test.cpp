// vantorctl aout read|send FILE.otb run as a program against the in-process simulated
// instrument: exact exchanges, exit codes, and no file after a failed or unstorable read.
#include "cli_runner.h"
#include "sim/sim_instrument.h"
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {
// Each run points vantorctl at the simulated instrument's device and at a config file inside the
// temporary directory.
class AoutCli : public ::testing::Test {
protected:
  TCliRun Run(const QStringList &args) {
    return RunVantorctl(QStringList {"--device", sim.DevicePath()} + args, dir.filePath("config"));
  }
  // A file that cannot be opened reads as empty.
  QByteArray Read(const QString &path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
  }

  QTemporaryDir dir;
  TSimInstrument sim;
};
} // namespace

// The read stores one "channel;scale" line per channel in the file. The send writes both parameter
// strings back unchanged, followed by a closing command.
TEST_F(AoutCli, ReadWritesTheFileAndSendSendsItBack) {
  const QString path = dir.filePath("aout.otb");
  sim.State.Parameters[145] = "   1   3   4   9";
  sim.State.Parameters[146] = "  1000,0    25,0  4000,0     0,0";
  const TCliRun read = Run({"aout", "read", path});
  EXPECT_EQ(read.ExitCode, 0) << read.Err.constData();
  EXPECT_EQ(sim.Received(), "HFAYNUZ795\rR145\rR146\r");
  EXPECT_EQ(Read(path), "1;3\r\n3;1\r\n4;5\r\n9;-1\r\n");

  sim.ClearTranscript();
  const TCliRun send = Run({"aout", "send", path});
  EXPECT_EQ(send.ExitCode, 0) << send.Err.constData();
  EXPECT_EQ(sim.Received(),
            "HFAYNUZ795\rW145   1   3   4   9\rW146  1000,0    25,0  4000,0     0,0\rW1478721\r");
}

// A read whose scale cannot be stored fails with exit code 1, and so does a read with a missing
// answer. In both cases no file is left behind.
TEST_F(AoutCli, FailuresExitNonZeroAndLeaveNoFile) {
  const QString path = dir.filePath("aout.otb");
  // A scale the file cannot hold.
  sim.State.Parameters[146] = "   300,0    25,0  4000,0    10,0";
  const TCliRun unstorable = Run({"aout", "read", path});
  EXPECT_EQ(unstorable.ExitCode, 1);
  EXPECT_TRUE(unstorable.Err.startsWith("Channel 1: the scale 300")) << unstorable.Err.constData();
  EXPECT_FALSE(QFile::exists(path));

  sim.SilenceCommand("R146");
  const TCliRun partial = Run({"aout", "read", path});
  EXPECT_EQ(partial.ExitCode, 1);
  EXPECT_EQ(partial.Err, "No answer from Instrument (R146)\n");
  EXPECT_FALSE(QFile::exists(path));

  // Files that cannot be sent, or whose send a later read could not save: nothing goes out.
  const struct {
    QByteArray file;
    QByteArray error;
  } refused[] = {
      {"4;3\r\n3;1\r\n", "Read error"},
      {"4;3\r\n3;1\r\n-1;-1\r\n9;-1\r\n", path.toLocal8Bit() + ": Channel 3: no signal\n"},
      {"4;3\r\n3;1\r\n4;8\r\n9;-1\r\n", path.toLocal8Bit() + ": Channel 3: no scale of its signal's list\n"},
  };
  // The transcript stays empty, not even a login, so every file is checked before the instrument
  // is contacted. Each error starts with the file's path except the plain read error.
  for (const auto &c : refused) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(c.file);
    f.close();
    sim.ClearTranscript();
    const TCliRun send = Run({"aout", "send", path});
    EXPECT_EQ(send.ExitCode, 1);
    EXPECT_TRUE(send.Err.startsWith(c.error)) << send.Err.constData();
    EXPECT_TRUE(sim.Received().isEmpty());
  }
}
