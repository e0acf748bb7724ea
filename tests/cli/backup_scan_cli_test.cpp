// vantorctl backup, restore and scan in-process against simulated instruments: exit codes,
// what is printed, and that a refused restore never reaches the port.
#include "../backup/backup_support.h"
#include "cli/cli.h"
#include "link/serial.h"
#include "link/settings.h"
#include <QSettings>
#include <QTemporaryDir>
#include <cstdio>
#include <gtest/gtest.h>
#include <memory>

namespace {
// The scan test points every port from 1 to this number at a path that does not exist, so no port
// outside its map finds a device.
constexpr int kLastPort = 99;

// One in-process run: its exit code, with -1 until CliMain returns, and the bytes it wrote to
// standard output and standard error.
struct TOutput {
  int Code = -1;
  QByteArray Out;
  QByteArray Err;
};

// Flushes and rewinds the temporary file the CLI wrote into, reads it whole in 4096-byte chunks,
// then closes it. A tmpfile is removed on close, so each stream can be read back only once.
QByteArray ReadBack(FILE *f) {
  std::fflush(f);
  std::rewind(f);
  QByteArray bytes;
  char buffer[4096];
  for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, f)) > 0;) bytes.append(buffer, qsizetype(n));
  std::fclose(f);
  return bytes;
}

TOutput RunCli(const QStringList &args) {
  FILE *out = std::tmpfile();
  FILE *err = std::tmpfile();
  // The CLI writes into the two temporary files during the run. The streams are cleared again
  // before the files are read and closed.
  CliSetStreams(out, err);
  TOutput o;
  // The hook gives the run's TGlb a tick period of 5 so that waits stay short.
  o.Code = CliMain(args, [](TGlb &glb) { glb.SetTickPeriod(5); });
  CliSetStreams(nullptr, nullptr);
  o.Out = ReadBack(out);
  o.Err = ReadBack(err);
  return o;
}

class BackupCli : public ::testing::Test {
protected:
  void SetUp() override { ASSERT_TRUE(sim.IsValid()); }
  QStringList OnSim(const QStringList &args) { return QStringList {"--device", sim.DevicePath()} + args; }
  QString Folder(const QString &name) const { return QDir(scratch.path()).filePath(name); }
  // Counts the commands starting with 'W', leaving W904 out. Zero means no table write reached the
  // instrument.
  static int Writes(const QByteArrayList &commands) {
    int n = 0;
    for (const QByteArray &c : commands) n += c.startsWith('W') && c != "W904";
    return n;
  }

  TSimInstrument sim;
  QTemporaryDir scratch;
};

TEST_F(BackupCli, BackupChangeRestoreBackupGivesTheSameFiles) {
  TOutput run = RunCli(OnSim({"backup", Folder("a")}));
  ASSERT_EQ(run.Code, 0) << run.Err.constData();
  // A backup reports each of the 7 tables as it goes, starting with Options.
  EXPECT_TRUE(run.Out.startsWith("table 1 of 7: Options\n"));
  // Every table on the simulated instrument now differs from the backup in folder a, so a restore
  // has something to show.
  ChangeEveryTable(sim.State);

  // Without --yes: the differences, exit 3, nothing written.
  sim.ClearTranscript();
  run = RunCli(OnSim({"restore", Folder("a")}));
  EXPECT_EQ(run.Code, 3);
  EXPECT_TRUE(run.Out.contains("Fuel table: changes\n")) << run.Out.constData();
  EXPECT_TRUE(run.Out.contains("Options: not restored (--with-options)\n")) << run.Out.constData();
  EXPECT_EQ(Writes(sim.Commands()), 0);

  // --with-options includes the Options table, so the second backup can match the first file for
  // file.
  run = RunCli(OnSim({"restore", Folder("a"), "--yes", "--with-options"}));
  ASSERT_EQ(run.Code, 0) << run.Err.constData();
  ASSERT_EQ(RunCli(OnSim({"backup", Folder("b")})).Code, 0);
  // The restore is complete only if a fresh backup reproduces the files saved before the changes.
  EXPECT_EQ(TableFiles(Folder("b")), TableFiles(Folder("a")));
}

TEST_F(BackupCli, ExitCodesOfTheFailures) {
  ASSERT_EQ(RunCli(OnSim({"backup", Folder("a")})).Code, 0);
  // Without the printer file, backup folder a is incomplete. The restore case below must be
  // refused while reading it, naming the printer tables.
  QFile::remove(Folder("a/printer.ptb"));
  sim.ClearTranscript();
  const struct {
    QStringList args;
    int code;
    const char *err;
  } cases[] = {
      {{"backup"}, 2, "usage: vantorctl backup DIR"},
      {{"backup", "x", "y"}, 2, "usage"},
      {{"restore"}, 2, "usage: vantorctl restore DIR [--yes] [--with-options]"},
      {{"restore", "--yes"}, 2, "usage"},
      {{"backup", Folder("a")}, 1, "exists already"},
      {{"restore", Folder("a"), "--yes"}, 1, "Restore refused: Printer tables: Read error"},
      {{"restore", Folder("none"), "--yes"}, 1, "Restore refused: Read error"},
  };
  for (const auto &c : cases) {
    const TOutput run = RunCli(OnSim(c.args));
    EXPECT_EQ(run.Code, c.code) << c.args.join(' ').toStdString();
    EXPECT_TRUE(run.Err.contains(c.err)) << run.Err.constData();
  }
  // The transcript was cleared before the cases, so none of them, including both refused restores,
  // may have sent a byte.
  EXPECT_TRUE(sim.Received().isEmpty()) << "a refused restore never reaches the port";

  // With R145 unanswered, the backup fails at the analog outputs. Folder c must not remain as a
  // partial backup.
  sim.SilenceCommand("R145");
  const TOutput run = RunCli(OnSim({"backup", Folder("c")}));
  EXPECT_EQ(run.Code, 1);
  EXPECT_TRUE(run.Err.startsWith("Backup failed: Analog outputs: ")) << run.Err.constData();
  EXPECT_FALSE(QFileInfo::exists(Folder("c")));
}

TEST_F(BackupCli, ARestoreToAnotherInstrumentSaysSoBeforeAnythingIsSent) {
  ASSERT_EQ(RunCli(OnSim({"backup", Folder("a")})).Code, 0);
  // Changing the simulated serial number makes the instrument differ from the one the backup came
  // from.
  sim.State.Parameters[OptionsWire::kSerial] = "5030124";
  sim.ClearTranscript();
  const TOutput run = RunCli(OnSim({"restore", Folder("a")}));
  EXPECT_EQ(run.Code, 3);
  // The first output line names both instruments, each by its model name and by its serial number
  // in parentheses.
  EXPECT_TRUE(run.Out.startsWith("other instrument: the backup is of KRWC-0123 (05030123), the instrument is "
                                 "KRWC-0124 (05030124)\n"))
      << run.Out.constData();
  // Exit code 3 comes with no writes: the mismatch is reported before anything is sent.
  EXPECT_EQ(Writes(sim.Commands()), 0);
}

// Two instruments, a silent device, and a port another program holds, all in the port
// map of the settings; every other port number leads nowhere.
TEST(ScanCli, ListsEveryPortWithItsInstrumentOrReason) {
  QTemporaryDir missing;
  TSimInstrument first, second, silent, held;
  silent.SetSilent(true);
  second.State.Identity = "QMR VANTOR NT V1.23";
  // Every port first points at a missing path in a temporary folder. Only the four ports cleared
  // below can reach a simulated device.
  for (int n = 1; n <= kLastPort; ++n) SetPortOverride(n, missing.filePath(QString("none%1").arg(n)));
  const struct {
    int port;
    TSimInstrument *sim;
  } ports[] = {{3, &silent}, {34, &second}, {40, &held}, {66, &first}};
  {
    auto store = OpenSettingsStore();
    for (const auto &p : ports) {
      // Clearing the override lets this port's entry in the settings port map decide its device
      // path.
      SetPortOverride(p.port, {});
      store->setValue(QString("Ports/COM%1").arg(p.port), p.sim->DevicePath());
    }
    // The settings are synced to disk before the scan opens its own settings store.
    store->sync();
  }
  // Process 1 is always alive: the lock is not stale.
  QFile lock(LockFilePath(held.DevicePath()));
  ASSERT_TRUE(lock.open(QIODevice::WriteOnly));
  // The lock file holds the pid right-justified in 10 columns followed by a newline. That is the
  // form the CLI reads to name the holder.
  lock.write(QByteArray::number(1).rightJustified(10, ' ') + "\n");
  lock.close();

  TOutput run = RunCli({"scan"});
  EXPECT_EQ(run.Code, 0) << run.Err.constData();
  const QByteArray expected = "COM3 " + QFile::encodeName(silent.DevicePath()) + " no answer\n" + "COM34 " +
                              QFile::encodeName(second.DevicePath()) + " QMR VANTOR NT V1.23\n" + "COM40 " +
                              QFile::encodeName(held.DevicePath()) + " in use by process 1\n" + "COM66 " +
                              QFile::encodeName(first.DevicePath()) + " QMR VANTOR NT V1.10\n";
  EXPECT_EQ(run.Out, expected);
  // The port held by process 1 is reported from its lock file alone and is never opened.
  EXPECT_TRUE(held.Received().isEmpty()) << "a held port is never opened";

  // With no simulated instrument answering, the scan exits 1.
  first.SetSilent(true);
  second.SetSilent(true);
  run = RunCli({"scan"});
  EXPECT_EQ(run.Code, 1);

  // The settings, all port overrides and the lock file are cleared so later tests start without
  // this port map.
  QSettings(OpenSettingsStore()->fileName(), QSettings::IniFormat).clear();
  for (int n = 1; n <= kLastPort; ++n) SetPortOverride(n, {});
  lock.remove();
}
} // namespace
