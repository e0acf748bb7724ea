// vantorctl memory: the command forms, exit codes, and no file at all when a download
// fails. vantorctl runs as its own process from a program folder in a temporary place,
// against the in-process simulated instrument.
#include "common/text_helpers.h"
#include "data/data_schemas.h"
#include "data/memory_model.h"
#include "data/table_manifest.h"
#include "independent_reader.h"
#include "pdf_text.h"
#include "link_fixture.h"
#include "sim/sim_memory.h"
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

namespace {
// Code stays -1 when the process did not exit normally, as RunAtOnce sets it.
struct TRun {
  int Code = -1;
  QByteArray Out;
  QByteArray Err;
};

// Each test copies vantorctl and the two template tables into a temporary program folder and runs
// vantorctl as a child process. The simulated instrument stays in this process.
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
  TRun Run(const QStringList &args) { return RunAtOnce({{sim->DevicePath(), args}}).first(); }

  // Runs several vantorctl at the same time, each against its device.
  QList<TRun> RunAtOnce(const QList<std::pair<QString, QStringList>> &runs) {
    std::vector<std::unique_ptr<QProcess>> processes;
    QEventLoop loop;
    // Both finished and errorOccurred count a process down, so one that never starts still lets
    // the loop end. One that emits both can end the loop early, which the wait after the loop
    // covers.
    int running = int(runs.size());
    for (const auto &[device, args] : runs) {
      auto p = std::make_unique<QProcess>();
      QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
      env.insert("XDG_CONFIG_HOME", dir.filePath("config")); // never the user's settings
      env.insert("XDG_DATA_HOME", dir.filePath("data"));
      // With leak detection off, a leak report at exit cannot change the child's exit code.
      env.insert("ASAN_OPTIONS", "detect_leaks=0");
      p->setProcessEnvironment(env);
      const auto done = [&] {
        if (--running == 0) loop.quit();
      };
      QObject::connect(p.get(), &QProcess::finished, &loop, done);
      QObject::connect(p.get(), &QProcess::errorOccurred, &loop, done);
      p->start(program + "vantorctl", QStringList {"--device", device} + args);
      processes.push_back(std::move(p));
    }
    loop.exec();
    QList<TRun> results;
    for (auto &p : processes) {
      // A process still running when the loop ended gets up to a minute. Its output is read only
      // afterwards.
      if (p->state() != QProcess::NotRunning) p->waitForFinished(60000);
      results.append({p->exitStatus() == QProcess::NormalExit ? p->exitCode() : -1, p->readAllStandardOutput(),
                      p->readAllStandardError()});
    }
    return results;
  }

  QTemporaryDir dir;
  QString program;
};
} // namespace

// The columns are entry number, kind, record count and start stamp. An empty memory prints nothing
// on standard output, says so on standard error and still exits 0.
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
  // Entry 1's records are 10 seconds apart: row 12 (index 11) stamps 14:31:50, 110 s after
  // 14:30:00. The CSV below starts with a UTF-8 byte-order mark, separates with semicolons and
  // writes decimals with a dot.
  EXPECT_EQ(Run({"memory", "download", "1", dbf}).Code, 0);
  const TIndependentTable read = ReadWithDbfread(dbf);
  ASSERT_TRUE(read.Ok) << read.Error.toStdString();
  EXPECT_EQ(read.Rows.size(), 12);
  EXPECT_EQ(read.Rows[11].toArray()[0].toString(), "2024-03-15 14:31:50");

  EXPECT_EQ(Run({"memory", "download", "2", csv}).Code, 0);
  QFile f(csv);
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  const QByteArrayList lines = f.readAll().split('\n');
  EXPECT_TRUE(lines[0].startsWith("\xEF\xBB\xBF"
                                  "TIME;COUNT;TG [°C];AVERAGE [m/s];MESS1 [m/s];"));
  EXPECT_TRUE(lines[1].startsWith("2024-06-01 09:30:00;23;185;7.4;3;3.35;"));
}

TEST_F(CliMemory, FailuresExitNonZeroAndLeaveNoFile) {
  const QString target = dir.filePath("cut.dbf");
  // FailAfterLines 0 stops the line before the first record. The -1 set afterwards turns the cut
  // off for the cases below.
  SimMemory(*sim).FailAfterLines = 0; // not one record came
  const TRun cut = Run({"memory", "download", "1", target});
  EXPECT_EQ(cut.Code, 1);
  EXPECT_EQ(cut.Err.simplified(), "No answer from Instrument - Transmission interrupted");
  EXPECT_FALSE(QFile::exists(target));
  SimMemory(*sim).FailAfterLines = -1;
  TSimEntry odd; // a kind this program does not know
  // Appended after the five entries that list showed, it becomes entry 6, which the kind check
  // rejects.
  odd.Kind = 5;
  odd.Stamp = "240601093000";
  SimMemory(*sim).Entries << odd;

  // Exit code 2 marks usage errors and 1 failures during the run. No case may leave the target,
  // and the refused clear keeps the entries.
  const struct {
    QStringList args;
    const char *message;
    int code; // 2: a usage error
  } cases[] = {
      {{"memory", "download", "0", target}, "NO must be", 2},
      {{"memory", "download", "1", dir.filePath("x.txt")}, "FILE must end in .dbf or .csv", 2},
      {{"memory", "download", "9", target}, "Error in Data! R3120008: \"?\"", 1}, // no such entry
      {{"memory", "download", "6", target}, "neither a continuous nor a flow", 1},
      {{"memory", "download", "1", dir.filePath("no/such/folder/x.dbf")}, "x.dbf", 1},
      {{"memory", "clear"}, "confirm with --yes", 2},
      {{"memory"}, "usage", 2},
  };
  for (const auto &c : cases) {
    const TRun r = Run(c.args);
    EXPECT_EQ(r.Code, c.code) << c.args.join(' ').toStdString();
    EXPECT_TRUE(r.Err.contains(c.message)) << r.Err.constData();
  }
  EXPECT_FALSE(QFile::exists(target));
  EXPECT_FALSE(SimMemory(*sim).Entries.isEmpty());
}

TEST_F(CliMemory, ClearNeedsYesAndAnAnswer) {
  EXPECT_EQ(Run({"memory", "clear", "--yes"}).Code, 0);
  EXPECT_TRUE(SimMemory(*sim).Entries.isEmpty());
  // A silent instrument makes the clear exit 1 instead of reporting success.
  sim->SetSilent(true);
  const TRun silent = Run({"memory", "clear", "--yes"});
  EXPECT_EQ(silent.Code, 1);
  EXPECT_EQ(silent.Err.trimmed(), "No answer from Instrument (HFAYNUZ795)");
}

TEST_F(CliMemory, ACutOffDownloadKeepsTheRecordsThatCameAndExitsOne) {
  const struct {
    TSimMemory::TFault fault;
    const char *file;
  } cases[] = {{TSimMemory::TFault::Silence, "cut.dbf"},
               {TSimMemory::TFault::Silence, "cut.csv"},
               {TSimMemory::TFault::HangUp, "hangup.dbf"}}; // the line is gone afterwards
  for (const auto &c : cases) {
    SCOPED_TRACE(c.file);
    // With the line cut after 5 of 12 records, the file keeps what came: the CSV has its header
    // and five lines, and the dBase table has five rows, the last at 14:30:40, 40 s after the
    // start.
    SimMemory(*sim).FailAfterLines = 5;
    SimMemory(*sim).Fault = c.fault;
    const QString target = dir.filePath(c.file);
    const TRun r = Run({"memory", "download", "1", target});
    EXPECT_EQ(r.Code, 1);
    EXPECT_TRUE(r.Err.trimmed().endsWith(" - Transmission interrupted after 5 of 12 records; " + target.toLocal8Bit() +
                                          " holds the 5 received"))
        << r.Err.constData();
    if (target.endsWith(".csv")) {
      QFile f(target);
      ASSERT_TRUE(f.open(QIODevice::ReadOnly));
      EXPECT_EQ(f.readAll().count('\n'), 6); // the header and five records
    } else {
      const TIndependentTable read = ReadWithDbfread(target);
      ASSERT_TRUE(read.Ok) << read.Error.toStdString();
      ASSERT_EQ(read.Rows.size(), 5);
      EXPECT_EQ(read.Rows[4].toArray()[0].toString(), "2024-03-15 14:30:40");
    }
  }
}

TEST_F(CliMemory, AValueTooWideForItsColumnIsNamedAfterTheFileIsWritten) {
  // Lines[2] is record 3 in the message. The value that does not fit is stored as "*" and reported
  // only after all 12 records are written, with exit 1.
  SimMemory(*sim).Entries[0].Lines[2] =
      "240315143020;21.5;180.2;8.1;123456789;40;0.05;9.5;0;0;42;3;3;11.9;0.5;0.007;0.01";
  const QString target = dir.filePath("wide.dbf");
  const TRun r = Run({"memory", "download", "1", target});
  EXPECT_EQ(r.Code, 1);
  EXPECT_EQ(r.Err.trimmed(), "Record 3, column CO: the value does not fit in its column (stored as *)");
  EXPECT_EQ(ReadWithDbfread(target).Rows.size(), 12);
}

// Matching last stamps show that neither download took the other's records. Entry 5 has 1000
// records 10 s apart, so its last is 9990 s after 14:30:00, at 17:16:30. The other instrument's 40
// records are one second apart, ending at 12:00:39. The window's open table stays empty.
TEST_F(CliMemory, DownloadsAtTheSameTimeEachWriteTheirOwnRecords) {
  // A window holds the program folder's working table meanwhile.
  TDbfTable window(MeasurementColumns(), 3);
  QDir().mkpath(program + "daten");
  window.SetFileName(program + "daten/Temp.dbf");
  window.OpenFromTemplate(program + "default/default_m.dbf");

  // A second instrument with other records.
  TSimInstrument other;
  ASSERT_TRUE(other.IsValid());
  TSimEntry entry;
  entry.Stamp = "250101120000";
  for (int k = 0; k < 40; ++k) entry.Lines << "250101" + IntToStrZero(120000 + k, 6) + ";1;2;3";
  SimMemory(other).Entries = {entry};

  const QString first = dir.filePath("first.dbf"), second = dir.filePath("second.dbf");
  const QList<TRun> runs = RunAtOnce({{sim->DevicePath(), {"memory", "download", "5", first}},
                                      {other.DevicePath(), {"memory", "download", "1", second}}});
  for (const TRun &r : runs) EXPECT_EQ(r.Code, 0) << r.Err.constData();
  const TIndependentTable a = ReadWithDbfread(first), b = ReadWithDbfread(second);
  ASSERT_EQ(a.Rows.size(), 1000);
  ASSERT_EQ(b.Rows.size(), 40);
  EXPECT_EQ(a.Rows[999].toArray()[0].toString(), "2024-03-15 17:16:30");
  EXPECT_EQ(b.Rows[39].toArray()[0].toString(), "2025-01-01 12:00:39");
  EXPECT_EQ(window.RecordCount(), 0); // the window's table is untouched
  window.Close();
  EXPECT_EQ(ReadWithDbfread(program + "daten/Temp.dbf").Rows.size(), 0);
}

// The German report writes numbers with a comma, and the pattern checks one line of TG values with
// its unit. A failing report or a usage error leaves no PDF, and the downloaded table's manifest
// remains.
TEST_F(CliMemory, AReportOfADownloadedTableNamesTheInstrumentAndItsFuel) {
  const QString table = dir.filePath("run.dbf"), pdf = dir.filePath("run.pdf");
  ASSERT_EQ(Run({"memory", "download", "1", table}).Code, 0);
  const TRun r = Run({"report", table, pdf, "--customer", QString::fromUtf8("Jörg Müller"), "--site",
                      "Lindenweg 4", "--language", "de"});
  EXPECT_EQ(r.Code, 0) << r.Err.constData();
  const QString text = PdfText(pdf);
  for (const char *expected : {"Messprotokoll", "QMR VANTOR NT V1.10", "KRWC-0123", "Light oil",
                               "Jörg Müller", "Lindenweg 4", "2024-03-15 14:30:00", "Seite 1 von "})
    EXPECT_TRUE(text.contains(QString::fromUtf8(expected))) << expected << "\n" << text.toStdString();
  EXPECT_TRUE(text.contains(QRegularExpression(R"(TG\s+°C\s+180,2\s+188,\d\s+196,7)"))) << text.toStdString();

  // A table that cannot be read gives its message and no PDF; wrong calls are usage errors.
  QFile garbage(dir.filePath("garbage.dbf"));
  ASSERT_TRUE(garbage.open(QIODevice::WriteOnly));
  garbage.write(QByteArray(300, 'x'));
  garbage.close();
  const struct {
    QStringList args;
    int code;
    const char *message;
  } cases[] = {
      {{"report", dir.filePath("garbage.dbf"), dir.filePath("g.pdf")}, 1, "garbage.dbf"},
      {{"report", dir.filePath("none.dbf"), dir.filePath("g.pdf")}, 1, "none.dbf: the file does not exist"},
      {{"report", table, dir.filePath("g.pdf"), "--chart", "XYZ"}, 2, "no column XYZ"},
      {{"report", table, dir.filePath("g.txt")}, 2, "OUT must end in .pdf"},
      {{"report", table}, 2, "usage: vantorctl report"},
  };
  for (const auto &c : cases) {
    const TRun failed = Run(c.args);
    EXPECT_EQ(failed.Code, c.code) << c.args.join(' ').toStdString();
    EXPECT_TRUE(failed.Err.contains(c.message)) << failed.Err.constData();
  }
  EXPECT_FALSE(QFile::exists(dir.filePath("g.pdf")));
  EXPECT_TRUE(QFile::exists(ManifestPath(table)));
}
