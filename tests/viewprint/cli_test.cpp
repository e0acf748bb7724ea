// vantorctl views / printer against the simulated instrument: exit codes, the files a read
// writes (only after a complete read), the bytes a send puts on the wire, and the messages.
#include "sim/sim_instrument.h"
#include "tables/printer_model.h"
#include "tables/view_model.h"
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>
#include <gtest/gtest.h>

namespace {
// Runs the built vantorctl binary against a simulated instrument that lives in this test process.
// Each test is skipped when the binary is absent.
class VantorctlTables : public ::testing::Test {
protected:
  void SetUp() override {
    program = QString(VT_PROGRAM_DIR) + "/vantorctl";
    if (!QFileInfo::exists(program)) GTEST_SKIP() << "vantorctl is not built";
    ASSERT_TRUE(sim.IsValid());
  }

  struct TRun {
    // The value stays -1 when the process did not start or was killed at the time limit, so the
    // run fails any exit-code check.
    int exitCode = -1;
    QByteArray out, err;
  };
  // Runs vantorctl on the simulated instrument while the event loop serves it.
  TRun Run(const QStringList &args) {
    QProcess process;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // Pointing XDG_CONFIG_HOME into the temporary directory keeps whatever the program stores
    // under it apart from the user's own configuration.
    env.insert("XDG_CONFIG_HOME", dir.filePath("config"));
    process.setProcessEnvironment(env);
    QEventLoop loop;
    QObject::connect(&process, &QProcess::finished, &loop, &QEventLoop::quit);
    // If the process hangs, the loop ends after 30 seconds. The state check below then kills the
    // process and returns an empty TRun.
    QTimer::singleShot(30000, &loop, &QEventLoop::quit);
    process.start(program, QStringList {"--device", sim.DevicePath()} + args);
    if (!process.waitForStarted()) return {};
    // Run cannot block in waitForFinished, because the simulator in this process has to keep
    // answering while the child process talks to it.
    loop.exec();
    if (process.state() != QProcess::NotRunning) {
      process.kill();
      process.waitForFinished();
      return {};
    }
    return {process.exitCode(), process.readAllStandardOutput(), process.readAllStandardError()};
  }

  QString program;
  QTemporaryDir dir;
  TSimInstrument sim;
};
} // namespace

TEST_F(VantorctlTables, ViewsReadWritesTheFileAndSendPutsItBack) {
  const QString path = dir.filePath("pages.vtb");
  TRun run = Run({"views", "read", path});
  ASSERT_EQ(run.exitCode, 0) << run.err.constData();
  TViewTables tables;
  ASSERT_TRUE(ReadViewFile(path, tables));
  // This is page 0 as the simulator holds it by default.
  EXPECT_EQ(tables.Pages[0], (TViewPage {1, 3, 10, 13, 0, 4, 12, 11}));

  tables.Pages[2] = {33, 255, 0, 1, 2, 3, 4, 5};
  ASSERT_TRUE(WriteViewFile(path, tables));
  sim.ClearTranscript();
  run = Run({"views", "send", path});
  ASSERT_EQ(run.exitCode, 0) << run.err.constData();
  // Page 2 goes out as W13002 followed by eight right-aligned 4-column fields, and W1319875
  // follows it before page 3 is written. The send ends with W1319875 and then W904, and the
  // simulator ends up holding the new field text.
  EXPECT_TRUE(sim.Received().contains("\rW13002  33 255   0   1   2   3   4   5\rW1319875\rW13003"));
  EXPECT_TRUE(sim.Received().endsWith("W1319875\rW904\r"));
  EXPECT_EQ(sim.State.Indexed["13002"], "  33 255   0   1   2   3   4   5");
}

TEST_F(VantorctlTables, PrinterReadSendAndTest) {
  const QString path = dir.filePath("print.ptb");
  TRun run = Run({"printer", "read", path});
  ASSERT_EQ(run.exitCode, 0) << run.err.constData();
  TPrinterTables tables;
  ASSERT_TRUE(ReadPrinterFile(path, tables));
  EXPECT_EQ(tables.Lines[0], "Heating service");
  EXPECT_EQ(tables.Tables[0][6], 35); // 253 on the wire, 35 in the file

  sim.ClearTranscript();
  run = Run({"printer", "send", path});
  ASSERT_EQ(run.exitCode, 0) << run.err.constData();
  // 32 commands in all. That is the login, then 6 text-line writes each followed by W1352951 (12),
  // then 9 part writes each followed by W1338764 (18), then W904 (1).
  EXPECT_EQ(sim.Commands().size(), 1 + 12 + 18 + 1);
  // The 35 read into the file at Tables[0][6] goes back onto the wire as 253.
  EXPECT_TRUE(sim.Commands().contains("W1320000   0   1   3   4  10  12 253 255"));

  run = Run({"printer", "test"});
  EXPECT_EQ(run.exitCode, 0) << run.err.constData();
  EXPECT_EQ(sim.State.TestPrints, 1);
}

TEST_F(VantorctlTables, FailuresWriteNothingAndSaySo) {
  // A read that misses one answer writes no file.
  sim.SilenceCommand("R1320201");
  const QString path = dir.filePath("print.ptb");
  TRun run = Run({"printer", "read", path});
  // Exit code 1 means the instrument failed. The message names the command that went unanswered.
  EXPECT_EQ(run.exitCode, 1);
  EXPECT_EQ(run.err, "No answer from Instrument (R1320201)\n");
  EXPECT_FALSE(QFileInfo::exists(path));
  sim.UnsilenceAll();

  // A write whose answer is missing fails the send (every answer counts here).
  sim.SilenceCommand("W1338764");
  // The send uses the default printer file shipped next to the program.
  run = Run({"printer", "send", QString(VT_PROGRAM_DIR) + "/default/default_print.ptb"});
  EXPECT_EQ(run.exitCode, 1);
  EXPECT_TRUE(run.err.startsWith("No answer from Instrument (W1338764)")) << run.err.constData();
  sim.UnsilenceAll();

  // A file that holds nothing is refused before the instrument is touched.
  QFile empty(dir.filePath("empty.vtb"));
  ASSERT_TRUE(empty.open(QIODevice::WriteOnly));
  empty.write("\r\n  \r\n");
  empty.close();
  sim.ClearTranscript();
  run = Run({"views", "send", empty.fileName()});
  EXPECT_EQ(run.exitCode, 1);
  EXPECT_TRUE(run.err.startsWith("Read error: ")) << run.err.constData();
  EXPECT_TRUE(sim.Received().isEmpty());

  // Each of these is a usage error and must give exit code 2: a read with no file, an extra
  // argument to test, and an unknown printer command.
  for (const QStringList &args : {QStringList {"views", "read"}, QStringList {"printer", "test", "x"},
                                  QStringList {"printer", "print", "x.ptb"}}) {
    run = Run(args);
    EXPECT_EQ(run.exitCode, 2) << args.join(' ').toStdString();
    EXPECT_TRUE(run.err.startsWith("usage: vantorctl ")) << run.err.constData();
  }
}
