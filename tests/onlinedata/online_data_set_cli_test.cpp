// vantorctl dataset read|send FILE.otb run as a program against the in-process simulated
// instrument: exact exchanges, exit codes, and no file after a failed read.
#include "cli_runner.h"
#include "sim/sim_instrument.h"
#include "tables/online_data_set_model.h"
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {
class DatasetCli : public ::testing::Test {
protected:
  // Runs the program with the simulator's device path put in front of the given arguments, and
  // with a config path inside the test's temporary directory.
  TCliRun Run(const QStringList &args) {
    return RunVantorctl(QStringList {"--device", sim.DevicePath()} + args, dir.filePath("config"));
  }
  // Returns an empty array when the file cannot be opened, so a missing file compares as empty.
  QByteArray Read(const QString &path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
  }

  QTemporaryDir dir;
  TSimInstrument sim;
};
} // namespace

TEST_F(DatasetCli, ReadWritesTheFileAndSendSendsIt) {
  const QString path = dir.filePath("set.otb");
  // The stored layout is sixteen four-character fields: three codes, then thirteen fields of 255.
  sim.State.Parameters[142] = "   4  34 300" + QByteArray(" 255").repeated(13);
  const TCliRun read = Run({"dataset", "read", path});
  EXPECT_EQ(read.ExitCode, 0) << read.Err.constData();
  EXPECT_EQ(sim.Received(), "HFAYNUZ795\rR142\rW904\r");
  // The file holds one trimmed code per line with CRLF endings, sixteen lines in all, and the
  // empty fields stay as 255.
  EXPECT_EQ(Read(path), "4\r\n34\r\n300\r\n" + QByteArray("255\r\n").repeated(13));

  QFile f(path);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
  // This file is short. The expected write below fills the fourteen missing fields with 0, not
  // 255.
  f.write("13\r\n0\r\n");
  f.close();
  // Clearing the transcript leaves only the send's commands for the check below.
  sim.ClearTranscript();
  const TCliRun send = Run({"dataset", "send", path});
  EXPECT_EQ(send.ExitCode, 0) << send.Err.constData();
  EXPECT_EQ(sim.Received(), "HFAYNUZ795\rW142  13" + QByteArray("   0").repeated(15) + "\rW1441921\rW904\r");
}

TEST_F(DatasetCli, FailuresExitNonZeroWithTheProgramsMessage) {
  const QString path = dir.filePath("set.otb");
  sim.SilenceCommand("R142");
  const TCliRun read = Run({"dataset", "read", path});
  EXPECT_EQ(read.ExitCode, 1);
  EXPECT_EQ(read.Err, "No answer from Instrument (R142)\n");
  // A failed read leaves no file behind, not even a partial one.
  EXPECT_FALSE(QFile::exists(path));

  // A file that holds no value is refused before the instrument is touched.
  QFile f(path);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.write(QByteArray("\0\0\0", 3));
  f.close();
  sim.ClearTranscript();
  const TCliRun send = Run({"dataset", "send", path});
  EXPECT_EQ(send.ExitCode, 1);
  EXPECT_TRUE(send.Err.startsWith("Read error")) << send.Err.constData();
  EXPECT_TRUE(sim.Received().isEmpty());

  // A missing file argument and an unknown subcommand both give a non-zero exit code.
  EXPECT_NE(Run({"dataset", "read"}).ExitCode, 0);
  EXPECT_NE(Run({"dataset", "write", path}).ExitCode, 0);
}
