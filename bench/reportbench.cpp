// reportbench: the measurement report of a 1,000-record table (building it and writing the
// PDF) against reading the same table, measured in the same run. The goal is a report in
// under 2 s. Build with -DVT_BENCH=ON in a release build and run bin/reportbench. It prints
// figures and exits 0; it asserts nothing.
#include "common/program_error.h"
#include "data/data_schemas.h"
#include "data/dbase_table.h"
#include "data/memory_model.h"
#include "data/report_model.h"
#include "report/report_pdf.h"
#include "sim/sim_memory.h"
#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>

namespace {
double Seconds(const QElapsedTimer &t) { return double(t.nsecsElapsed()) / 1e9; }

// The best of a few runs: the machine is shared, the least disturbed run counts.
template <class F> double Best(int runs, F &&work) {
  double best = 1e9;
  for (int i = 0; i < runs; ++i) {
    QElapsedTimer t;
    t.start();
    work();
    best = std::min(best, Seconds(t));
  }
  return best;
}
} // namespace

int main(int argc, char **argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QGuiApplication app(argc, argv);
  QTemporaryDir dir;
  const QString path = dir.filePath("run.dbf");
  try {
    CreateDbfFile(path, 3, MeasurementTemplateColumns());
    TDbfTable table(MeasurementColumns(), 3);
    table.SetFileName(path);
    table.Exclusive = true;
    table.Open();
    for (int k = 0; k < 1000; ++k) {
      table.Append();
      FillMeasurementRecord(table, TSimMemory::RecordLine(k));
      table.Post();
    }
    table.Close();

    // Reference: opening the table and reading every value of every record.
    double sink = 0;
    const double read = Best(5, [&] {
      TDbfTable t(MeasurementColumns(), 3);
      t.SetFileName(path);
      t.Open();
      for (t.First(); !t.Eof(); t.Next())
        for (int i = 0; i < t.FieldCount(); ++i) sink += double(t.Fields(i).DisplayText().size());
    });
    const double report = Best(3, [&] {
      TDbfTable t(MeasurementColumns(), 3);
      t.SetFileName(path);
      t.Open();
      const TReport r = BuildReport(t, {}, {"Customer", "Site", "Boiler", "Remarks"}, TReportLanguage::German,
                                    DefaultChartColumns(t));
      const QByteArray error = WriteReportPdf(r, dir.filePath("report.pdf"));
      if (!error.isEmpty()) throw ProgramError(error);
    });
    std::printf("report of 1,000 records: %.3f s (goal < 2 s); reading the table: %.4f s; ratio %.1f\n", report,
                read, report / read);
    std::printf("PDF size: %lld bytes%s\n", QFile(dir.filePath("report.pdf")).size(), sink < 0 ? " " : "");
  } catch (const ProgramError &e) {
    std::fprintf(stderr, "reportbench: %s\n", e.Message().constData());
    return 1;
  }
  return 0;
}
