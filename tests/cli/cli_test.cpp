// vantorctl run in-process against the simulated instrument: option parsing, the port
// choice, exit codes (0 success, 1 failure with the program's message, 2 usage error).
#include "cli/cli.h"
#include "cli_capture.h"
#include "common/messages.h"
#include "link/serial.h"
#include "link/settings.h"
#include "sim/sim_instrument.h"
#include "sim/sim_live.h"
#include <QFile>
#include <QLoggingCategory>
#include <QSettings>
#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include <cstdio>
#include <set>
#include <sys/stat.h>
#include <gtest/gtest.h>
#include <memory>
#include <unistd.h>

namespace {

// One run's exit code, with -1 until set, and the captured standard output and standard error.
struct TRun {
  int code = -1;
  QByteArray out;
  QByteArray err;
};


class CliTest : public ::testing::Test {
protected:
  void SetUp() override {
    // Each test starts with its own simulated instrument. A test may replace it, as the failure
    // cases do for every case.
    sim = std::make_unique<TSimInstrument>();
    ASSERT_TRUE(sim->IsValid());
  }
  void TearDown() override {
    // The settings file and the logging filter rules are reset because runs change them: tests
    // write port settings, and -v enables log categories.
    QSettings(OpenSettingsStore()->fileName(), QSettings::IniFormat).clear();
    QLoggingCategory::setFilterRules({});
  }

  // Runs vantorctl with a short tick.
  TRun Run(const QStringList &args) {
    // The capture redirects the CLI's streams for its lifetime. Both outputs are taken before it
    // goes out of scope.
    TCliCapture capture;
    TRun run;
    run.code = CliMain(args, [](TGlb &glb) { glb.SetTickPeriod(5); });
    run.out = capture.Out();
    run.err = capture.Err();
    return run;
  }
  QStringList OnSim(const QStringList &args) const {
    return QStringList {"--device", sim->DevicePath()} + args;
  }

  std::unique_ptr<TSimInstrument> sim;
};

TEST_F(CliTest, UsageErrorsExitTwo) {
  // Each form is a command-line error: ports 0, 100 and -1, a port given as a name, missing option
  // values, an empty device, and wrong argument counts.
  const QStringList cases[] = {
      {},
      {"nosuchcommand"},
      {"--port", "0", "send", "R001"},
      {"--port", "100", "send", "R001"},
      {"--port", "COM3", "send", "R001"},
      {"--port=-1", "probe"},
      {"send", "R001", "--port"},
      {"--device=", "send", "R001"},
      {"send"},
      {"send", "R001", "R002"},
      {"probe", "extra"},
  };
  for (const QStringList &args : cases) {
    const TRun run = Run(args);
    EXPECT_EQ(run.code, 2) << args.join(' ').toStdString();
    EXPECT_FALSE(run.err.isEmpty()) << args.join(' ').toStdString();
    EXPECT_TRUE(run.out.isEmpty());
  }
  EXPECT_TRUE(sim->Received().isEmpty()); // a usage error never reaches the port
}

TEST_F(CliTest, TheUsageListsEveryCommandAndHelpGoesToStandardOutput) {
  const TRun run = Run({});
  EXPECT_EQ(run.code, 2);
  // Every command name appears at the start of a usage line, after two blanks and followed by a
  // blank.
  for (const TCliCommand &command : CliCommands())
    EXPECT_TRUE(run.err.contains("\n  " + command.Name.toLatin1() + ' ')) << command.Name.toStdString();
  const TRun help = Run({"--help"});
  EXPECT_EQ(help.code, 0);
  // --help prints exactly the usage text that a bare run puts on standard error, but on standard
  // output and with exit 0.
  EXPECT_EQ(help.out, run.err);
  EXPECT_TRUE(help.err.isEmpty());
  const TRun views = Run({"views", "--help"});
  EXPECT_EQ(views.code, 0);
  EXPECT_EQ(views.out, "usage: vantorctl views read|send FILE.vtb\n");
}

TEST_F(CliTest, SendPrintsTheAnswerOrFailsWithTheMessage) {
  TRun run = Run(OnSim({"send", "R001"}));
  EXPECT_EQ(run.code, 0);
  EXPECT_EQ(run.out, sim->State.Identity + "\n");
  EXPECT_TRUE(run.err.isEmpty());
  // The answer is printed with a newline, and R001 is the only command sent.
  EXPECT_EQ(sim->Commands(), QByteArrayList {"R001"});

  sim->SetSilent(true);
  run = Run(OnSim({"send", "R001"}));
  EXPECT_EQ(run.code, 1);
  EXPECT_TRUE(run.out.isEmpty());
  // A silent instrument gives exit 1, nothing on standard output and the message on standard
  // error.
  EXPECT_EQ(run.err, "No answer from Instrument\n");
}

TEST_F(CliTest, SendDropsALateAnswerToAnEarlierCommand) {
  sim->Inject("QMR LATE ANSWER\r"); // what a timed-out command's answer left behind
  const TRun run = Run(OnSim({"send", "R001"}));
  EXPECT_EQ(run.code, 0);
  // The answer injected beforehand is discarded, and only R001's own answer, the identity, is
  // printed.
  EXPECT_EQ(run.out, sim->State.Identity + "\n");
}

TEST_F(CliTest, DeviceWinsOverEverySettingAndPortPicksTheConfiguredDevice) {
  auto store = OpenSettingsStore();
  store->setValue("Main/COM", "100"); // out of range in the settings file
  store->sync();
  // --device is used even though the settings hold an invalid port.
  TRun run = Run(OnSim({"send", "R001"}));
  EXPECT_EQ(run.code, 0) << run.err.constData();

  store->setValue("Main/COM", "4");
  store->setValue("Ports/COM4", "/dev/nonexistent-port");
  store->setValue("Ports/COM5", sim->DevicePath());
  store->sync();
  // --port 5 takes its device from the Ports/COM5 entry in the settings.
  run = Run({"--port", "5", "send", "R001"});
  EXPECT_EQ(run.code, 0) << run.err.constData();
  run = Run({"send", "R001"}); // the configured COM4
  EXPECT_EQ(run.code, 1);
  // Without --port or --device, the configured Main/COM port is used. Its failure names the port,
  // its path and the system error.
  EXPECT_EQ(run.err, "Cannot open COM4 (/dev/nonexistent-port): No such file or directory\n");
  run = Run(OnSim({"send", "R001"}));
  EXPECT_EQ(run.code, 0) << run.err.constData();
}

TEST_F(CliTest, APortInUseNamesItsHolder) {
  QFile lock(LockFilePath(sim->DevicePath()));
  ASSERT_TRUE(lock.open(QIODevice::WriteOnly));
  // The lock file holds this test's own pid, so the holder is a live process.
  lock.write(QByteArray::number(qint64(::getpid())).rightJustified(10, ' ') + '\n');
  lock.close();
  const TRun run = Run(OnSim({"send", "R001"}));
  // The lock is removed before the checks so that a failed expectation cannot leave it behind for
  // later tests.
  lock.remove();
  EXPECT_EQ(run.code, 1);
  EXPECT_TRUE(run.err.contains("in use by process " + QByteArray::number(qint64(::getpid()))))
      << run.err.constData();
  EXPECT_TRUE(sim->Received().isEmpty());
}

TEST_F(CliTest, InternalLogLinesOnlyWithVerbose) {
  // The category is created with the name the link code logs under. Its enabled state shows the
  // filter rules the last run left in place.
  const QLoggingCategory link("vantor.link");
  Run(OnSim({"send", "R001"}));
  EXPECT_FALSE(link.isInfoEnabled());
  EXPECT_FALSE(link.isWarningEnabled());
  Run(OnSim({"-v", "send", "R001"}));
  EXPECT_TRUE(link.isInfoEnabled());
}

TEST(CliFileErrorTest, ReadAndWriteErrorsNameTheFileAndTheCause) {
  // A cause is appended after a colon, and an empty cause leaves only the path.
  EXPECT_EQ(CliReadError("/tmp/a.atb", "is a directory"), "Read error: /tmp/a.atb: is a directory");
  EXPECT_EQ(CliWriteError("/tmp/b.atb", "Permission denied"), "Write error: /tmp/b.atb: Permission denied");
  EXPECT_EQ(CliReadError("/tmp/a.atb", {}), "Read error: /tmp/a.atb");
}

} // namespace

namespace {
QByteArray FileBytes(const QString &path) {
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<none>");
}
} // namespace

// A failure is never reported as success, names the command that went unanswered or came
// garbled, and a read leaves no made-up file behind.
TEST_F(CliTest, AdjustAndOptionsFailuresExitNonZeroAndWriteNoFile) {
  QTemporaryDir dir;
  const QString table = dir.filePath("a.atb");
  QFile seed(table);
  ASSERT_TRUE(seed.open(QIODevice::WriteOnly));
  // The seed table's bytes are kept so that every failing case can be shown to leave it untouched.
  seed.write("5\r\n1\r\n0\r\n1\r\n0\r\n1.00\r\n0\r\n0\r\n1\r\n");
  seed.close();
  const QByteArray before = FileBytes(table);
  const struct {
    const char *name;
    std::function<void(TSimInstrument &)> fault;
    QStringList args;
    QByteArray message; // part of stderr
  } cases[] = {
      {"unanswered setting",
       [](TSimInstrument &s) { s.SilenceCommand("R136"); },
       {"adjust", "read", "out.atb"},
       "R136"},
      {"clock out of step",
       [](TSimInstrument &s) {
         // R148 gets this fixed answer instead of the simulated one.
         s.AddHandler("R148", [](const QByteArray &) { return QByteArray("2503071"); });
       },
       {"adjust", "read", "out.atb"},
       "R148"},
      {"unacknowledged write",
       [](TSimInstrument &s) { s.SilenceCommand("W136"); },
       {"adjust", "send", "a.atb"},
       "W136"},
      {"silent instrument",
       [](TSimInstrument &s) { s.SetSilent(true); },
       {"adjust", "send", "a.atb"},
       "HFAYNUZ795"},
      {"noisy option fields",
       [](TSimInstrument &s) {
         // The answer starts with a control byte in front of the option fields.
         s.AddHandler("R182", [](const QByteArray &) {
           return QByteArray("\x01"
                             "000100010000000601");
         });
       },
       {"options", "send", "--h2s", "1"},
       "R182"},
      {"unanswered option fields",
       [](TSimInstrument &s) { s.SilenceCommand("R182"); },
       {"options", "read"},
       "R182"},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    // A fresh instrument per case keeps one case's fault from affecting the next.
    sim = std::make_unique<TSimInstrument>();
    c.fault(*sim);
    QStringList args = c.args;
    // Only the .atb arguments are moved into the temporary folder, so out.atb and a.atb point
    // there.
    for (QString &arg : args)
      if (arg.endsWith(".atb")) arg = dir.filePath(arg);
    const QByteArray fields = sim->State.Parameters.value(182);
    const TRun run = Run(OnSim(args));
    EXPECT_EQ(run.code, 1);
    EXPECT_TRUE(run.err.contains(c.message)) << run.err.constData();
    // No read may leave an out.atb behind, even a partial one.
    EXPECT_FALSE(QFile::exists(dir.filePath("out.atb")));
    EXPECT_EQ(FileBytes(table), before);
    // In no case may this option fields payload be written: failed runs must not go on to a W182
    // with it.
    EXPECT_FALSE(sim->Commands().contains("W182" + fields.mid(0, 0) + "000100010000010601"));
  }
}

TEST_F(CliTest, AdjustRefusesAFileWithoutValues) {
  QTemporaryDir dir;
  const QString table = dir.filePath("empty.atb");
  QFile file(table);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  // Only NUL bytes, a line break and a control byte: the file has no values. It must be refused
  // before any command is sent.
  file.write(QByteArray("\0\0\r\n\x01", 5));
  file.close();
  const TRun run = Run(OnSim({"adjust", "send", table}));
  EXPECT_EQ(run.code, 1);
  EXPECT_TRUE(run.err.startsWith("Read error")) << run.err.constData();
  EXPECT_TRUE(sim->Commands().isEmpty());
}

namespace {
// True only when the file opened and every byte was written.
bool Put(const QString &path, const QByteArray &bytes) {
  QFile f(path);
  return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}
} // namespace

// Every subcommand's forms: 0 when everything happened, 1 with the cause when something
// failed (files named with what is wrong with them), 2 with the subcommand's usage line
// when the command line itself is wrong. "@" stands for a fresh folder; the rows run in
// order, so a send uses the file a read before it wrote.
TEST_F(CliTest, EverySubcommandsFormsAndExitCodes) {
  QTemporaryDir dir;
  const QString d = dir.path();
  ASSERT_TRUE(Put(d + "/blank.atb", "\r\n \r\n\t\r\n"));
  ASSERT_TRUE(Put(d + "/words.otb", "4\r\nabc\r\n"));
  ASSERT_TRUE(Put(d + "/texts.ptb", "line one\r\nline two\r\n\r\n\r\n\r\nlast\r\n"));
  ASSERT_TRUE(Put(d + "/prose.ftb", "These are my fuels\r\n"));
  ASSERT_TRUE(Put(d + "/short.otb", "1;3\r\n3;1\r\n"));
  // The FIFO is the path that is not a regular file. A read or write that opened it could block,
  // and the stat after the loop checks that nothing replaced it.
  ASSERT_EQ(::mkfifo(QFile::encodeName(d + "/fifo").constData(), 0600), 0);
  ASSERT_TRUE(QDir(d).mkdir("folder.dbf"));
  const struct {
    QStringList args;
    int code;
    QByteArray err; // part of stderr ("@" as above)
  } cases[] = {
      {{"probe"}, 0, ""},
      {{"probe", "x"}, 2, "usage: vantorctl probe\n"},
      {{"send", "R001"}, 0, ""},
      {{"send"}, 2, "usage: vantorctl send COMMAND\n"},
      {{"adjust", "read", "@/a.atb"}, 0, ""},
      {{"adjust", "send", "@/a.atb"}, 0, ""},
      {{"adjust"}, 2, "usage: vantorctl adjust read|send FILE.atb\n"},
      {{"adjust", "read"}, 2, "usage: vantorctl adjust"},
      {{"adjust", "write", "@/a.atb"}, 2, "usage: vantorctl adjust"},
      {{"adjust", "send", "@/a.atb", "extra"}, 2, "usage: vantorctl adjust"},
      {{"adjust", "send", "@/missing.atb"}, 1, "Read error: @/missing.atb: No such file or directory\n"},
      {{"adjust", "send", "@/blank.atb"}, 1, "Read error: @/blank.atb: the file holds no record\n"},
      {{"adjust", "send", "@/fifo"}, 1, "Read error: @/fifo: is not a regular file (a pipe)\n"},
      {{"adjust", "read", "@/fifo"}, 1, "Write error: @/fifo: is not a regular file (a pipe)\n"},
      {{"options", "read"}, 0, ""},
      {{"options", "send", "--startup", "120", "--h2s", "1"}, 0, ""},
      {{"options"}, 2, "usage: vantorctl options read | send [--serial"},
      {{"options", "read", "extra"}, 2, "usage: vantorctl options"},
      {{"options", "send", "--startup", "5"}, 2, "--startup takes 60 to 600 seconds\nusage: vantorctl options"},
      {{"options", "send", "--h2s", "2"}, 2, "--h2s takes 0 or 1\nusage: vantorctl options"},
      {{"options", "send", "--serial", "X"}, 2, "--serial X is no serial number"},
      {{"options", "send", "--nothing", "1"}, 2, "unknown argument --nothing"},
      {{"dataset", "read", "@/d.otb"}, 0, ""},
      {{"dataset", "send", "@/d.otb"}, 0, ""},
      {{"dataset", "send", "@/words.otb"}, 1, "Read error: @/words.otb: line 2: \"abc\" is not a number\n"},
      {{"dataset", "read", "@"}, 1, "Write error: @: is a directory\n"},
      {{"dataset", "send"}, 2, "usage: vantorctl dataset read|send FILE.otb\n"},
      {{"views", "read", "@/v.vtb"}, 0, ""},
      {{"views", "send", "@/v.vtb"}, 0, ""},
      {{"views", "send", "@/blank.atb"}, 1, "the file holds no record"},
      {{"views", "read", "x", "y"}, 2, "usage: vantorctl views read|send FILE.vtb\n"},
      {{"printer", "read", "@/p.ptb"}, 0, ""},
      {{"printer", "send", "@/p.ptb"}, 0, ""},
      {{"printer", "test"}, 0, ""},
      {{"printer", "send", "@/texts.ptb"}, 1, "Read error: @/texts.ptb: the file holds no record\n"},
      {{"printer", "test", "now"}, 2, "usage: vantorctl printer read|send FILE.ptb | test\n"},
      {{"aout", "read", "@/o.otb"}, 0, ""},
      {{"aout", "send", "@/o.otb"}, 0, ""},
      {{"aout", "send", "@/fifo"}, 1, "Read error: @/fifo: is not a regular file (a pipe)\n"},
      {{"aout", "send", "@/short.otb"}, 1, "Read error: @/short.otb: line 3: missing"},
      {{"aout", "send"}, 2, "usage: vantorctl aout read|send FILE.otb\n"},
      {{"fuel", "read", "@/f.ftb"}, 0, ""},
      {{"fuel", "send", "@/f.ftb"}, 0, ""},
      {{"fuel", "send", "@/prose.ftb"}, 1, "Read error: @/prose.ftb: the file holds no record\n"},
      {{"fuel", "send", "@/folder.dbf"}, 1, "Read error: @/folder.dbf: is a directory\n"},
      {{"fuel", "read", "@/fifo"}, 1, "Write error: @/fifo: is not a regular file (a pipe)\n"},
      {{"fuel"}, 2, "usage: vantorctl fuel read|send FILE.ftb\n"},
      {{"memory", "list"}, 0, ""},
      {{"memory", "download", "0", "@/m.dbf"}, 2, "NO must be an entry number"},
      {{"memory", "download", "1", "@/m.txt"}, 2, "FILE must end in .dbf or .csv"},
      {{"memory", "download", "1", "@/folder.dbf"}, 1, "Write error: @/folder.dbf: is a directory\n"},
      {{"memory", "clear"}, 2, "confirm with --yes\nusage: vantorctl memory"},
      {{"memory", "list", "all"}, 2, "usage: vantorctl memory list"},
      {{"online", "--lines", "0"}, 2, "usage: vantorctl online [--lines N] [--csv FILE]\n"},
      {{"online", "--lines", "x"}, 2, "usage: vantorctl online"},
      {{"online", "--csv", "@/fifo", "--lines", "1"}, 1, "Write error: @/fifo: is not a regular file (a pipe)\n"},
      {{"online", "now"}, 2, "usage: vantorctl online"},
      {{"screen", "@/s.png"}, 0, ""},
      {{"screen"}, 2, "usage: vantorctl screen FILE.png\n"},
      {{"screen", "@/fifo"}, 1, "Write error: @/fifo: is not a regular file (a pipe)\n"},
      {{"upload"}, 2, "usage: vantorctl upload FILE.h20 [--bootstrap]\n"},
      {{"upload", "@/missing.h20"}, 1, "not found"},
      {{"upload", "@/fifo"}, 1, "fifo: is not a regular file (a pipe)\n"},
      {{"map"}, 2, "usage: vantorctl map FILE.map\n"},
      {{"map", "@/missing.map"}, 1, "not found"},
      {{"map", "@/fifo"}, 1, "Read error: fifo: is not a regular file (a pipe)\n"},
      {{"backup", "@/bk"}, 0, ""},
      {{"backup"}, 2, "usage: vantorctl backup DIR\n"},
      {{"restore", "@/bk"}, 3, "nothing sent: add --yes to restore\n"},
      {{"restore", "@/bk", "--yes"}, 0, ""},
      {{"restore", "@/missing"}, 1, "Restore refused: "},
      {{"restore", "@/bk", "--now"}, 2, "usage: vantorctl restore DIR [--yes] [--with-options]\n"},
      {{"scan", "all"}, 2, "usage: vantorctl scan\n"},
      {{"memory", "download", "1", "@/m.dbf"}, 0, ""},
      {{"report", "@/m.dbf", "@/r.pdf"}, 0, ""},
      {{"report", "@/m.dbf", "@/r.txt"}, 2, "OUT must end in .pdf\nusage: vantorctl report FILE.dbf OUT.pdf"},
      {{"report", "@/missing.dbf", "@/r.pdf"}, 1, "missing.dbf"},
      {{"report"}, 2, "usage: vantorctl report FILE.dbf OUT.pdf"},
  };
  // Collects the command word of each case, to check afterwards that every command in CliCommands
  // has at least one case.
  std::set<QString> named;
  for (const auto &c : cases) {
    QStringList args = c.args;
    // '@' becomes the temporary folder in the arguments, and in the expected error as the encoded
    // path.
    for (QString &arg : args) arg.replace('@', d);
    SCOPED_TRACE(args.join(' ').toStdString());
    named.insert(args.first());
    const TRun run = Run(OnSim(args));
    EXPECT_EQ(run.code, c.code) << run.err.constData();
    EXPECT_TRUE(run.err.contains(QByteArray(c.err).replace('@', QFile::encodeName(d)))) << run.err.constData();
    if (c.code == 0) {
      // A successful run leaves standard error empty. The memory command is the one exception
      // allowed.
      EXPECT_TRUE(run.err.isEmpty() || args.first() == "memory") << run.err.constData();
    }
  }
  // Adding a command to CliCommands without a case here makes this test fail.
  for (const TCliCommand &command : CliCommands())
    EXPECT_TRUE(named.count(command.Name)) << "no case for " << command.Name.toStdString();
  struct stat st {};
  ASSERT_EQ(::stat(QFile::encodeName(d + "/fifo").constData(), &st), 0);
  EXPECT_TRUE(S_ISFIFO(st.st_mode)); // no writer replaced it
}

// "-" as the file of a read: the table file's text on standard output, the printout on
// standard error.
TEST_F(CliTest, AReadIntoAMinusWritesTheFileToStandardOutput) {
  QTemporaryDir dir;
  // The first read goes to a file. What it prints on standard output is kept as the printout.
  TRun run = Run(OnSim({"adjust", "read", dir.filePath("a.atb")}));
  ASSERT_EQ(run.code, 0) << run.err.constData();
  const QByteArray clock = run.out;
  // With "-", the file text goes to standard output and the printout moves to standard error,
  // where its size must match the printout of the first run.
  run = Run(OnSim({"adjust", "read", "-"}));
  EXPECT_EQ(run.code, 0) << run.err.constData();
  EXPECT_EQ(run.out, FileBytes(dir.filePath("a.atb")));
  EXPECT_EQ(run.err.size(), clock.size());
  // No file literally named "-" is created in the working directory.
  EXPECT_FALSE(QFile::exists("-"));
}

// A fuel file saved as UTF-8 goes to the instrument in its character set.
TEST_F(CliTest, AUtf8FuelFileIsSentInTheInstrumentsCharacterSet) {
  QTemporaryDir dir;
  const QString path = dir.filePath("utf8.ftb");
  // The UTF-8 ö is the two bytes C3 B6. It must reach the instrument as the single byte \xF6, with
  // no \xC3 left.
  ASSERT_TRUE(Put(path, "1;1;Heiz\xC3\xB6l EL;15,4;0,68;0,007;3,0;10,45;11,12;42,70;0\r\n"));
  TRun run = Run(OnSim({"fuel", "send", path}));
  EXPECT_EQ(run.code, 0) << run.err.constData();
  EXPECT_TRUE(sim->Received().contains("Heiz\xF6l EL;")) << sim->Received().constData();
  EXPECT_FALSE(sim->Received().contains("\xC3"));

  ASSERT_TRUE(Put(path, "1;1;Heiz\xC3\xB6l EL\r\n2;2;W\xC4\x99giel\r\n")); // a Polish e, not in the set
  sim->ClearTranscript();
  run = Run(OnSim({"fuel", "send", path}));
  EXPECT_EQ(run.code, 1);
  EXPECT_TRUE(run.err.startsWith("Read error: " + QFile::encodeName(path) + ": line 2: ")) << run.err.constData();
  EXPECT_TRUE(sim->Received().isEmpty());
}

// The recording file comes into being with the first values line: a run that never got one
// leaves an earlier recording as it was.
TEST_F(CliTest, OnlineRecordingIsCreatedOnlyWhenValuesArrive) {
  QTemporaryDir dir;
  const QString csv = dir.filePath("rec.csv");
  sim->SetSilent(true);
  // With the instrument silent and this long online period, no values line arrives before the run
  // gives up.
  TSimLive::Of(*sim)->SetOnlinePeriod(1000000);
  TRun run = Run(OnSim({"online", "--csv", csv, "--lines", "1"}));
  EXPECT_EQ(run.code, 1);
  // A run that got no values line creates no recording file.
  EXPECT_FALSE(QFile::exists(csv));
  ASSERT_TRUE(Put(csv, "earlier recording\r\n"));
  run = Run(OnSim({"online", "--csv", csv, "--lines", "1"}));
  EXPECT_EQ(run.code, 1);
  // The earlier recording is neither truncated nor replaced by a run without values.
  EXPECT_EQ(FileBytes(csv), "earlier recording\r\n");
  sim->SetSilent(false);
  TSimLive::Of(*sim)->SetOnlinePeriod(20); // well inside the short tick's silence limit
  run = Run(OnSim({"online", "--csv", csv, "--lines", "2"}));
  EXPECT_EQ(run.code, 0) << run.err.constData();
  EXPECT_EQ(FileBytes(csv).count("\r\n"), 3); // the header and two values lines
}

// A FIFO in the settings file's place would block every command on its first read.
TEST_F(CliTest, ASettingsFileThatIsNoRegularFileFailsEveryCommand) {
  // A FIFO takes the place of the settings file, and the folder is created first so that mkfifo
  // can succeed.
  const QString path = SettingsStorePath();
  ASSERT_TRUE(QDir().mkpath(QFileInfo(path).path()));
  QFile::remove(path);
  ASSERT_EQ(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
  const TRun run = Run(OnSim({"send", "R001"}));
  // The FIFO is removed before the checks so that a failure does not leave it for later tests.
  QFile::remove(path);
  EXPECT_EQ(run.code, 1);
  // The run fails before reaching the port, naming the settings file and its kind.
  EXPECT_EQ(run.err, "Settings file " + QFile::encodeName(path) + ": is not a regular file (a pipe)\n");
  EXPECT_TRUE(sim->Received().isEmpty());
}
