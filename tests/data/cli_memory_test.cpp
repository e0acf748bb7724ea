// vantorctl memory: the command forms, exit codes, and no file at all when a download
// fails. vantorctl runs as its own process from a program folder in a temporary place,
// against the in-process simulated instrument.
#include "data/memory_model.h"
#include "independent_reader.h"
#include "link_fixture.h"
#include "sim/sim_memory.h"
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

namespace {
struct TRun {
  int Code = -1;
  QByteArray Out;
  QByteArray Err;
};

class CliMemory : public LinkFixture {
protected:
  void SetUp() override {
    LinkFixture::SetUp();
    glb->ClosePort(); // the port is vantorctl's
    program = dir.filePath("prog/");
    QDir().mkpath(program + "default");
    for (const char *name : {"vantorctl", "default/default_m.dbf", "default/default_F.dbf"})
      ASSERT_TRUE(QFile::copy(QString(VT_PROGRAM_DIR) + "/" + name, program + name)) << name;
  }

  // Runs vantorctl while this process's event loop serves the simulated instrument.
  TRun Run(const QStringList &args) {
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("XDG_CONFIG_HOME", dir.filePath("config")); // never the user's settings
    env.insert("XDG_DATA_HOME", dir.filePath("data"));
    env.insert("ASAN_OPTIONS", "detect_leaks=0");
    p.setProcessEnvironment(env);
    QEventLoop loop;
    QObject::connect(&p, &QProcess::finished, &loop, &QEventLoop::quit);
    QObject::connect(&p, &QProcess::errorOccurred, &loop, &QEventLoop::quit);
    p.start(program + "vantorctl", QStringList {"--device", sim->DevicePath()} + args);
    loop.exec();
    if (p.state() != QProcess::NotRunning) p.waitForFinished(60000);
    return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1, p.readAllStandardOutput(),
            p.readAllStandardError()};
  }

  QTemporaryDir dir;
  QString program;
};
} // namespace

TEST_F(CliMemory, ListPrintsOneLinePerEntry) {
  const TRun r = Run({"memory", "list"});
  EXPECT_EQ(r.Code, 0) << r.Err.constData();
  EXPECT_EQ(r.Out, "   1  continuous      12  2024-03-15 14:30:00\n"
                   "   2  flow             1  2024-06-01 09:30:00\n"
                   "   3  continuous       0  2024-06-02 08:00:00\n"
                   "   4  flow             1  2024-06-03 10:15:00\n"
                   "   5  continuous    1000  2024-06-04 12:00:00\n");
  SimMemory(*sim).Entries.clear();
  const TRun empty = Run({"memory", "list"});
  EXPECT_EQ(empty.Code, 0);
  EXPECT_EQ(empty.Out, "");
  EXPECT_EQ(empty.Err.trimmed(), "Memory in QMR Vantor is empty");
}

TEST_F(CliMemory, DownloadWritesTheEntryAsDbaseOrCsv) {
  const QString dbf = dir.filePath("run.dbf"), csv = dir.filePath("flow.csv");
  EXPECT_EQ(Run({"memory", "download", "1", dbf}).Code, 0);
  const TIndependentTable read = ReadWithDbfread(dbf);
  ASSERT_TRUE(read.Ok) << read.Error.toStdString();
  EXPECT_EQ(read.Rows.size(), 12);
  EXPECT_EQ(read.Rows[11].toArray()[0].toString(), "2024-03-15 14:31:50");
  EXPECT_TRUE(QDir(program + "daten").exists());

  EXPECT_EQ(Run({"memory", "download", "2", csv}).Code, 0);
  QFile f(csv);
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  const QByteArrayList lines = f.readAll().split('\n');
  EXPECT_TRUE(lines[0].startsWith("TIME;COUNT;TG [°C];AVERAGE [m/s];MESS1 [m/s];"));
  EXPECT_TRUE(lines[1].startsWith("2024-06-01 09:30:00;23;185;7.4;3;3.35;"));
}

TEST_F(CliMemory, FailuresExitNonZeroAndLeaveNoFile) {
  const QString target = dir.filePath("cut.dbf");
  SimMemory(*sim).FailAfterLines = 5;
  const TRun cut = Run({"memory", "download", "1", target});
  EXPECT_EQ(cut.Code, 1);
  EXPECT_EQ(cut.Err.simplified(), "No answer from Instrument - Transmission interrupted");
  EXPECT_FALSE(QFile::exists(target));
  SimMemory(*sim).FailAfterLines = -1;

  const struct {
    QStringList args;
    const char *message;
  } cases[] = {
      {{"memory", "download", "0", target}, "NO must be"},
      {{"memory", "download", "1", dir.filePath("x.txt")}, "FILE must end in .dbf or .csv"},
      {{"memory", "download", "9", target}, "neither a continuous nor a flow"},
      {{"memory", "download", "1", dir.filePath("no/such/folder/x.dbf")}, "x.dbf"},
      {{"memory", "clear"}, "confirm with --yes"},
      {{"memory"}, "usage"},
  };
  for (const auto &c : cases) {
    const TRun r = Run(c.args);
    EXPECT_EQ(r.Code, 1) << c.args.join(' ').toStdString();
    EXPECT_TRUE(r.Err.contains(c.message)) << r.Err.constData();
  }
  EXPECT_FALSE(QFile::exists(target));
  EXPECT_FALSE(SimMemory(*sim).Entries.isEmpty());
}

TEST_F(CliMemory, ClearNeedsYesAndAnAnswer) {
  EXPECT_EQ(Run({"memory", "clear", "--yes"}).Code, 0);
  EXPECT_TRUE(SimMemory(*sim).Entries.isEmpty());
  sim->SetSilent(true);
  const TRun silent = Run({"memory", "clear", "--yes"});
  EXPECT_EQ(silent.Code, 1);
  EXPECT_EQ(silent.Err.trimmed(), "No answer from Instrument (HFAYNUZ795)");
}
