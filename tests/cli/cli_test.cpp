// vantorctl run in-process against the simulated instrument: option parsing, the port
// choice, exit codes (0 success, 1 failure with the program's message, 2 usage error).
#include "cli/cli.h"
#include "common/messages.h"
#include "link/serial.h"
#include "link/settings.h"
#include "sim/sim_instrument.h"
#include <QFile>
#include <QLoggingCategory>
#include <QSettings>
#include <QTemporaryDir>
#include <cstdio>
#include <gtest/gtest.h>
#include <memory>
#include <unistd.h>

namespace {

struct TRun {
  int code = -1;
  QByteArray out;
  QByteArray err;
};

// Captures what the command line prints.
class TCapture {
public:
  TCapture() {
    out_ = ::open_memstream(&outBuffer_, &outSize_);
    err_ = ::open_memstream(&errBuffer_, &errSize_);
    CliSetStreams(out_, err_);
  }
  ~TCapture() {
    CliSetStreams(nullptr, nullptr);
    std::fclose(out_);
    std::fclose(err_);
    std::free(outBuffer_);
    std::free(errBuffer_);
  }
  QByteArray Out() {
    std::fflush(out_);
    return QByteArray(outBuffer_, qsizetype(outSize_));
  }
  QByteArray Err() {
    std::fflush(err_);
    return QByteArray(errBuffer_, qsizetype(errSize_));
  }

private:
  FILE *out_ = nullptr;
  FILE *err_ = nullptr;
  char *outBuffer_ = nullptr;
  char *errBuffer_ = nullptr;
  size_t outSize_ = 0;
  size_t errSize_ = 0;
};

class CliTest : public ::testing::Test {
protected:
  void SetUp() override {
    sim = std::make_unique<TSimInstrument>();
    ASSERT_TRUE(sim->IsValid());
  }
  void TearDown() override {
    QSettings(OpenSettingsStore()->fileName(), QSettings::IniFormat).clear();
    QLoggingCategory::setFilterRules({});
  }

  // Runs vantorctl with a short tick.
  TRun Run(const QStringList &args) {
    TCapture capture;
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

TEST_F(CliTest, TheUsageListsEveryCommand) {
  const TRun run = Run({});
  for (const char *command : {"adjust", "options", "probe", "send"})
    EXPECT_TRUE(run.err.contains(QByteArray("\n  ") + command + ' ')) << command;
}

TEST_F(CliTest, SendPrintsTheAnswerOrFailsWithTheMessage) {
  TRun run = Run(OnSim({"send", "R001"}));
  EXPECT_EQ(run.code, 0);
  EXPECT_EQ(run.out, sim->State.Identity + "\n");
  EXPECT_TRUE(run.err.isEmpty());
  EXPECT_EQ(sim->Commands(), QByteArrayList {"R001"});

  sim->SetSilent(true);
  run = Run(OnSim({"send", "R001"}));
  EXPECT_EQ(run.code, 1);
  EXPECT_TRUE(run.out.isEmpty());
  EXPECT_EQ(run.err, "No answer from Instrument\n");
}

TEST_F(CliTest, SendDropsALateAnswerToAnEarlierCommand) {
  sim->Inject("QMR LATE ANSWER\r"); // what a timed-out command's answer left behind
  const TRun run = Run(OnSim({"send", "R001"}));
  EXPECT_EQ(run.code, 0);
  EXPECT_EQ(run.out, sim->State.Identity + "\n");
}

TEST_F(CliTest, DeviceWinsOverEverySettingAndPortPicksTheConfiguredDevice) {
  auto store = OpenSettingsStore();
  store->setValue("Main/COM", "100"); // out of range in the settings file
  store->sync();
  TRun run = Run(OnSim({"send", "R001"}));
  EXPECT_EQ(run.code, 0) << run.err.constData();

  store->setValue("Main/COM", "4");
  store->setValue("Ports/COM4", "/dev/nonexistent-port");
  store->setValue("Ports/COM5", sim->DevicePath());
  store->sync();
  run = Run({"--port", "5", "send", "R001"});
  EXPECT_EQ(run.code, 0) << run.err.constData();
  run = Run({"send", "R001"}); // the configured COM4
  EXPECT_EQ(run.code, 1);
  EXPECT_EQ(run.err, "Cannot open COM4 (/dev/nonexistent-port): No such file or directory\n");
  run = Run(OnSim({"send", "R001"}));
  EXPECT_EQ(run.code, 0) << run.err.constData();
}

TEST_F(CliTest, APortInUseNamesItsHolder) {
  QFile lock(LockFilePath(sim->DevicePath()));
  ASSERT_TRUE(lock.open(QIODevice::WriteOnly));
  lock.write(QByteArray::number(qint64(::getpid())).rightJustified(10, ' ') + '\n');
  lock.close();
  const TRun run = Run(OnSim({"send", "R001"}));
  lock.remove();
  EXPECT_EQ(run.code, 1);
  EXPECT_TRUE(run.err.contains("in use by process " + QByteArray::number(qint64(::getpid()))))
      << run.err.constData();
  EXPECT_TRUE(sim->Received().isEmpty());
}

TEST_F(CliTest, InternalLogLinesOnlyWithVerbose) {
  const QLoggingCategory link("vantor.link");
  Run(OnSim({"send", "R001"}));
  EXPECT_FALSE(link.isInfoEnabled());
  EXPECT_FALSE(link.isWarningEnabled());
  Run(OnSim({"-v", "send", "R001"}));
  EXPECT_TRUE(link.isInfoEnabled());
}

TEST(CliFileErrorTest, ReadAndWriteErrorsNameTheFileAndTheCause) {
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
    sim = std::make_unique<TSimInstrument>();
    c.fault(*sim);
    QStringList args = c.args;
    for (QString &arg : args)
      if (arg.endsWith(".atb")) arg = dir.filePath(arg);
    const QByteArray fields = sim->State.Parameters.value(182);
    const TRun run = Run(OnSim(args));
    EXPECT_EQ(run.code, 1);
    EXPECT_TRUE(run.err.contains(c.message)) << run.err.constData();
    EXPECT_FALSE(QFile::exists(dir.filePath("out.atb")));
    EXPECT_EQ(FileBytes(table), before);
    EXPECT_FALSE(sim->Commands().contains("W182" + fields.mid(0, 0) + "000100010000010601"));
  }
}

TEST_F(CliTest, AdjustRefusesAFileWithoutValues) {
  QTemporaryDir dir;
  const QString table = dir.filePath("empty.atb");
  QFile file(table);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write(QByteArray("\0\0\r\n\x01", 5));
  file.close();
  const TRun run = Run(OnSim({"adjust", "send", table}));
  EXPECT_EQ(run.code, 1);
  EXPECT_TRUE(run.err.startsWith("Read error")) << run.err.constData();
  EXPECT_TRUE(sim->Commands().isEmpty());
}
