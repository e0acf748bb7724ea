// databench: measured-data figures, each against a reference measured in the same run.
//   download   a 1,000-record download through the program's procedure against plain
//              write/poll/read exchanges of the same commands and answers (zero-delay line;
//              the in-process simulated instrument answers from its own thread, as an
//              instrument answers from outside the program); median of five runs in turns
//   paced      a download with the simulated instrument sending at 9600 baud against the
//              wire time of its bytes
//   append     records appended to a 17-column dBase table against shapelib (libshp-dev)
//              writing the same table, when the build found shapelib
// Build with -DVT_BENCH=ON in a release build and run bin/databench. It prints figures and
// exits 0; it asserts nothing.
#include "bench_support.h"
#include "common/clock.h"
#include "common/program_error.h"
#include "common/text_helpers.h"
#include "data/data_schemas.h"
#include "data/dbase_table.h"
#include "data/memory_model.h"
#include "data/memory_protocol.h"
#include "link/glb.h"
#include "sim/sim_instrument.h"
#include "sim/sim_memory.h"
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <algorithm>
#include <poll.h>
#include <vector>
#include <QTemporaryDir>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <memory>
#include <termios.h>
#include <unistd.h>
#ifdef VT_HAVE_SHAPELIB
#include <shapefil.h>
#endif

namespace {
constexpr int kPort = 7;
namespace MP = MemoryProtocol;

[[noreturn]] void Fail(const char *what) {
  std::fprintf(stderr, "databench: %s\n", what);
  std::exit(1);
}

double Seconds(const QElapsedTimer &t) { return double(t.nsecsElapsed()) / 1e9; }

double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

// Plain write, poll and read on the same pseudo-terminal, no event loop: the least any
// program can do.
class TPlainPort {
public:
  explicit TPlainPort(const QString &device) {
    fd_ = bench::OpenRawLine(device);
  }
  ~TPlainPort() { ::close(fd_); }
  QByteArray Exchange(const QByteArray &commandLine) {
    if (::write(fd_, commandLine.constData(), size_t(commandLine.size())) != commandLine.size())
      Fail("write failed");
    QByteArray line;
    for (;;) {
      char buffer[256];
      const ssize_t n = ::read(fd_, buffer, sizeof buffer);
      if (n > 0) {
        line.append(buffer, n);
        if (line.endsWith('\r')) break;
      } else {
        pollfd p {fd_, POLLIN, 0};
        if (::poll(&p, 1, 2000) <= 0) Fail("no answer on the plain loop");
      }
    }
    line.chop(1);
    return line;
  }

private:
  int fd_ = -1;
};

QString ProgramFolder(const QTemporaryDir &dir) {
  const QString program = dir.filePath("prog/");
  QDir().mkpath(program + "default");
  WriteDataTemplates(program + "default");
  return program;
}

// The record loop of one download, timed from the first record to the last one.
struct TLoop {
  double seconds = 0;
  int records = 0;
  double total = 0; // the whole download, service exchange and closing included
};

TLoop TimedDownload(TGlb &glb, const QString &program, int entry) {
  TDataTables tables;
  TDownloadOptions options;
  options.ProgramFolder = program;
  QElapsedTimer loop, whole;
  TLoop result;
  options.Progress = [&](int done, int) {
    if (done == 1) loop.start();
    result.records = done;
    result.seconds = Seconds(loop);
  };
  whole.start();
  const TDownloadResult r = DownloadEntry(glb, tables, entry, options);
  result.total = Seconds(whole);
  if (!r.Complete()) Fail("the download did not complete");
  return result;
}

void BenchDownload(const QString &program) {
  TSimInstrument sim;
  SetPortOverride(kPort, sim.DevicePath());
  TSimMemory &memory = SimMemory(sim);
  constexpr int kLarge = 4; // the 1,000-record entry
  std::vector<double> perRecord, plainPer, rawPer;
  double total = 0;
  for (int round = 0; round < 5; ++round) { // taken in turns, so drift hits all three
    {
      TGlb glb;
      glb.Settings.PortNumber = kPort;
      glb.OpenPort();
      if (!glb.Serial.IsOpen()) Fail("cannot open the simulated instrument");
      const TLoop l = TimedDownload(glb, program, kLarge);
      perRecord.push_back(l.seconds / (l.records - 1));
      total = l.total;
      // The same commands and answers as raw exchanges through the link, without the
      // record decoding and the table.
      OpenServiceExchange(glb);
      Exchange(glb, MP::SelectEntry(kLarge));
      const QByteArrayList &lines = memory.Entries[kLarge].Lines;
      QElapsedTimer t;
      t.start();
      for (int k = 0; k < lines.size(); ++k)
        if (Exchange(glb, MP::ReadLine(k)) != lines[k]) Fail("wrong record through the link");
      rawPer.push_back(Seconds(t) / lines.size());
      Exchange(glb, MP::EndEntry());
    }
    {
      TPlainPort port(sim.DevicePath());
      port.Exchange("HFAYNUZ795\r");
      port.Exchange(Cmd::Line(MP::SelectEntry(kLarge)));
      const QByteArrayList &lines = memory.Entries[kLarge].Lines;
      QElapsedTimer t;
      t.start();
      for (int k = 0; k < lines.size(); ++k)
        if (port.Exchange(Cmd::Line(MP::ReadLine(k))) != lines[k]) Fail("wrong record on the plain loop");
      plainPer.push_back(Seconds(t) / lines.size());
      port.Exchange(Cmd::Line(MP::EndEntry()));
    }
  }
  const double record = Median(perRecord), plain = Median(plainPer), raw = Median(rawPer);
  std::printf("download, simulated instrument in its own thread, median of 5 runs:\n");
  std::printf("  reference: plain write/poll/read of the same bytes %.1f us per record\n", plain * 1e6);
  std::printf("  download %.1f us per record, ratio %.2f (goal <= 1.5)\n", record * 1e6, record / plain);
  std::printf("  the same exchanges through the link alone %.1f us, ratio %.2f; whole download %.2f s with\n"
              "  the program's 100 ms tick (service login and closing waits included)\n",
              raw * 1e6, raw / plain, total);
  SetPortOverride(kPort, {});
}

void BenchPacedDownload(const QString &program) {
  TSimInstrument sim;
  SetPortOverride(kPort, sim.DevicePath());
  TSimMemory &memory = SimMemory(sim);
  constexpr int kRecords = 40;
  TSimEntry entry;
  entry.Stamp = "240604120000";
  for (int k = 0; k < kRecords; ++k) entry.Lines << TSimMemory::RecordLine(k);
  memory.Entries = {entry};
  sim.SetBaudPacing(9600);
  TGlb glb;
  glb.Settings.PortNumber = kPort;
  glb.OpenPort();
  if (!glb.Serial.IsOpen()) Fail("cannot open the simulated instrument");
  const TLoop l = TimedDownload(glb, program, 0);
  // Records 2..n: the loop's time runs from the first record's end to the last one's.
  qint64 bytes = 0;
  for (int k = 1; k < kRecords; ++k) bytes += Cmd::Line(MP::ReadLine(k)).size() + entry.Lines[k].size() + 1;
  const double wire = bytes * 10.0 / 9600;
  std::printf(
      "paced download (%d records at 9600 baud): record loop %.3f s, wire %.3f s, ratio %.3f (goal <= "
      "1.05); whole download %.2f s\n",
      kRecords, l.seconds, wire, l.seconds / wire, l.total);
  SetPortOverride(kPort, {});
}

double OwnAppend(const QString &path, int count) {
  const QList<TDbfColumnSpec> specs = MeasurementTemplateColumns();
  CreateDbfFile(path, 3, specs);
  QElapsedTimer t;
  t.start();
  TDbfTable table(MeasurementColumns());
  table.SetFileName(path);
  table.Exclusive = true;
  table.Open();
  table.EmptyTable();
  for (int k = 0; k < count; ++k) {
    table.Append();
    table.Fields(0).SetAsText("2024-03-15 14:30:00");
    for (int i = 1; i < specs.size(); ++i) {
      if (specs[i].Decimals == 0)
        table.Fields(i).SetAsInteger(k % 10);
      else
        table.Fields(i).SetAsFloat(k * 0.01 + i);
    }
    table.Post();
  }
  table.Close();
  return Seconds(t);
}

// The download's own work per record: decoding a record line into the table.
double RecordWork(const QString &program, const QTemporaryDir &dir) {
  const QString path = dir.filePath("work.dbf");
  QFile::remove(path);
  QFile::copy(program + "default/default_m.dbf", path);
  TDbfTable table(MeasurementColumns());
  table.SetFileName(path);
  table.Open();
  table.EmptyTable();
  QByteArrayList lines;
  for (int k = 0; k < 1000; ++k) lines << TSimMemory::RecordLine(k);
  QElapsedTimer t;
  t.start();
  for (const QByteArray &line : lines) {
    table.Append();
    FillMeasurementRecord(table, line);
    table.Post();
  }
  const double seconds = Seconds(t) / lines.size();
  table.Close();
  return seconds;
}

#ifdef VT_HAVE_SHAPELIB
double ShapelibAppend(const QString &path, int count) {
  const QList<TDbfColumnSpec> specs = MeasurementTemplateColumns();
  QElapsedTimer t;
  t.start();
  DBFHandle dbf = DBFCreate(QFile::encodeName(path).constData());
  if (!dbf) Fail("shapelib cannot create the table");
  for (const TDbfColumnSpec &c : specs)
    DBFAddField(dbf, c.Name.constData(), c.Type == 'C' ? FTString : (c.Decimals ? FTDouble : FTInteger),
                c.Width, c.Decimals);
  for (int k = 0; k < count; ++k) {
    DBFWriteStringAttribute(dbf, k, 0, "2024-03-15 14:30:00");
    for (int i = 1; i < specs.size(); ++i) {
      if (specs[i].Decimals == 0)
        DBFWriteIntegerAttribute(dbf, k, i, k % 10);
      else
        DBFWriteDoubleAttribute(dbf, k, i, k * 0.01 + i);
    }
  }
  DBFClose(dbf);
  return Seconds(t);
}
#endif

void BenchAppend(const QTemporaryDir &dir) {
  constexpr int kCount = 20000;
  std::vector<double> owns;
  [[maybe_unused]] std::vector<double> shps;
  for (int round = 0; round < 5; ++round) { // in turns, median of five
    owns.push_back(OwnAppend(dir.filePath("own.dbf"), kCount));
#ifdef VT_HAVE_SHAPELIB
    shps.push_back(ShapelibAppend(dir.filePath("shp.dbf"), kCount));
#endif
  }
  const double own = Median(owns);
  std::printf("append of %d records, median of 5 runs: %.0f records/s", kCount, kCount / own);
#ifdef VT_HAVE_SHAPELIB
  const double shp = Median(shps);
  std::printf(", reference shapelib %.0f records/s, ratio %.2f (goal >= 1.0)\n", kCount / shp, shp / own);
#else
  std::printf(" (shapelib not found at build time: install libshp-dev for the reference)\n");
#endif
}
} // namespace

int main(int argc, char **argv) {
  QCoreApplication app(argc, argv);
  QTemporaryDir dir;
  try {
    const QString program = ProgramFolder(dir);
    std::vector<double> works;
    for (int round = 0; round < 5; ++round) works.push_back(RecordWork(program, dir));
    std::printf("record decoding and append alone: %.1f us per record (median of 5)\n", Median(works) * 1e6);
    BenchDownload(program);
    BenchPacedDownload(program);
    BenchAppend(dir);
  } catch (const ProgramError &e) {
    Fail(e.Message().constData());
  }
  return 0;
}
