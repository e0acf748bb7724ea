// The measurement report as PDF, read back with poppler's pdftotext: the head, the customer
// block, every quantity's figures, the chart's absence or presence, pages with their
// headings and numbers, and German decimal commas.
#include "common/clock.h"
#include "data/data_schemas.h"
#include "data/memory_model.h"
#include "data/report_model.h"
#include "pdf_text.h"
#include "report/report_pdf.h"
#include "sim/sim_memory.h"
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {
class Report : public ::testing::Test {
protected:
  void SetUp() override {
    // The table file lives in the temporary directory, so its name shows in the report as run.dbf.
    table.SetFileName(dir.filePath("run.dbf"));
    table.OpenFromTemplate(QString(VT_PROGRAM_DIR) + "/default/default_m.dbf");
  }
  // Each line becomes one record, appended, filled by FillMeasurementRecord and posted in that
  // order. The table is flushed only once, after the last record.
  void Add(const QByteArrayList &lines) {
    for (const QByteArray &line : lines) {
      table.Append();
      FillMeasurementRecord(table, line);
      table.Post();
    }
    table.Flush();
  }
  // WriteReportPdf returns an empty byte array on success and an error text otherwise. The check
  // is EXPECT, not ASSERT, so a failed write still reaches PdfText, which then returns an empty
  // string.
  QString Written(const TReport &report, const QString &name = "report.pdf") {
    const QString pdf = dir.filePath(name);
    const QByteArray error = WriteReportPdf(report, pdf, QPageSize::A4);
    EXPECT_EQ(error, "");
    return PdfText(pdf);
  }
  // The patterns are regular expressions because pdftotext's layout mode pads columns with runs of
  // blanks of varying length. The patterns therefore put \s+ between cells.
  static bool Has(const QString &text, const QString &pattern) {
    return text.contains(QRegularExpression(pattern));
  }

  QTemporaryDir dir;
  TDbfTable table {MeasurementColumns(), 3};
  // The three records are ten seconds apart. The second has a CO of 1200, which lifts the CO mean
  // to (35+1200+37)/3 = 424.0. The third leaves the sixth field empty, which counts as 0 NO,
  // giving a mean of (40+41+0)/3 = 27.0. The twelfth field carries fuel numbers 3, 3 and 5.
  const QByteArrayList three {
      "240315143000;21.5;100.0;8.1;35;40;0.05;9.5;0;0;42;3;3;11.9;0.5;0.007;0.01",
      "240315143010;22.0;110.0;7.9;1200;41;0.06;9.7;0;0;43;3;3;11.9;0.5;0.007;0.02",
      "240315143020;22.5;120.5;7.6;37;;0.07;9.9;0;0;44;5;3;11.9;0.5;0.007;0.03",
  };
};
} // namespace

TEST_F(Report, TheHeadTheCustomerAndEveryQuantitysFigures) {
  Add(three);
  TTableManifest manifest;
  manifest.Identity = "QMR VANTOR NT V1.10";
  manifest.Serial = "KRWC-0123";
  // Only fuel 3 gets a name, so the head lists "Light oil, 5": named fuels by name, the rest by
  // number.
  manifest.Fuels = {{3, "Light oil"}};
  const TReportCustomer customer {QString::fromUtf8("Jörg Müller"), "Lindenweg 4\nHeidelberg", "Boiler 2",
                                  "Yearly check"};
  // TG and CO are the chart's quantities, which is why the headings "TG [°C]" and "CO [ppm]"
  // appear.
  const QString text = Written(BuildReport(table, manifest, customer, TReportLanguage::English, {"TG", "CO"}));
  ASSERT_FALSE(text.isEmpty());
  // The time range runs from the first record to the last. The customer address's line break puts
  // "Lindenweg 4" and "Heidelberg" on separate lines.
  for (const char *expected : {"Measurement report", "QMR VANTOR NT V1.10", "KRWC-0123",
                               "2024-03-15 14:30:00 – 2024-03-15 14:30:20", "Light oil, 5", "run.dbf",
                               "Jörg Müller", "Lindenweg 4", "Heidelberg", "Boiler 2", "Yearly check",
                               "VantorTools NT 1.1,006", "Page 1 of ", "TG [°C]", "CO [ppm]"})
    EXPECT_TRUE(text.contains(QString::fromUtf8(expected))) << expected << "\n" << text.toStdString();
  // Quantity, unit, minimum, mean, maximum, last, as the records give them (a missing NO
  // is stored as 0).
  const struct {
    const char *row;
  } rows[] = {{R"(TG\s+°C\s+100\.0\s+110\.2\s+120\.5\s+120\.5)"},
              {R"(CO\s+ppm\s+35\.0\s+424\.0\s+1200\.0\s+37\.0)"},
              {R"(NO\s+ppm\s+0\.0\s+27\.0\s+41\.0\s+0\.0)"},
              {R"(O2\s+%\s+7\.6\s+7\.9\s+8\.1\s+7\.6)"},
              {R"(HC\s+%\s+0\.01\s+0\.02\s+0\.03\s+0\.03)"}};
  // TG's mean is (100.0+110.0+120.5)/3 = 110.17, shown as 110.2. The last column is the third
  // record's value.
  for (const auto &r : rows) EXPECT_TRUE(Has(text, QString::fromUtf8(r.row))) << r.row;
  // The table of records, with the window's display formats.
  EXPECT_TRUE(Has(text, R"(2024-03-15 14:30:10\s+110\s+22\.0\s+7\.9\s+1200\s)"));
}

TEST_F(Report, GermanReportsUseDecimalCommasAndNamelessFuelsTheirNumber) {
  Add(three);
  // Neither a manifest nor a customer is given, and TG is the only chart quantity.
  const QString text = Written(BuildReport(table, {}, {}, TReportLanguage::German, {"TG"}));
  for (const char *expected : {"Messprotokoll", "Seriennummer", "Brennstoff", "Mittelwert", "Seite 1 von "})
    EXPECT_TRUE(text.contains(QString::fromUtf8(expected))) << expected;
  EXPECT_TRUE(Has(text, QString::fromUtf8(R"(TG\s+°C\s+100,0\s+110,2\s+120,5\s+120,5)"))) << text.toStdString();
  EXPECT_TRUE(Has(text, R"(2024-03-15 14:30:10\s+110\s+22,0\s+7,9)"));
  EXPECT_TRUE(Has(text, R"(Brennstoff\s+3, 5\s*\n)")); // no manifest: the numbers
  // The program version string is removed first because it contains a decimal point. Any
  // digit-dot-digit left after that would be a number still in English format. Dates use hyphens
  // and colons, so they cannot match.
  EXPECT_FALSE(Has(QString(text).remove("VantorTools NT 1.1,006"), R"(\d\.\d)")); // not one decimal point
}

TEST_F(Report, AThousandRecordsTakeSeveralPagesWithTheHeadingsOnEach) {
  QByteArrayList lines;
  // RecordLine supplies the 1000 records, enough to spread the record table over several pages.
  for (int k = 0; k < 1000; ++k) lines << TSimMemory::RecordLine(k);
  Add(lines);
  const QStringList pages =
      PdfPages(Written(BuildReport(table, {}, {}, TReportLanguage::English, DefaultChartColumns(table))));
  ASSERT_GT(pages.size(), 2);
  // The multiline pattern counts lines that begin with a timestamp followed by a digit. This
  // leaves out the head's time-range line, where a dash follows the first timestamp.
  const QRegularExpression record(R"(^ *2024-03-15 \d\d:\d\d:\d\d +\d)", QRegularExpression::MultilineOption);
  const QRegularExpression heading(R"(TIME\s+TG\s+TR\s+O2\s+CO\s+NO\s+P\s+CO2)");
  int records = 0;
  for (int i = 0; i < pages.size(); ++i) {
    SCOPED_TRACE(i + 1);
    const int onPage = int(pages[i].count(record));
    records += onPage;
    // Only pages that carry records must repeat the column heading. The first pages, with the head
    // and the figures, may have none.
    if (onPage > 0) {
      EXPECT_TRUE(pages[i].contains(heading));
    }
    // Every page, records or not, carries its own number and the total page count.
    EXPECT_TRUE(pages[i].contains(QString("Page %1 of %2").arg(i + 1).arg(pages.size())));
  }
  EXPECT_EQ(records, 1000);
  // 17:16:30 matches 999 ten-second steps after 14:30:00.
  EXPECT_TRUE(pages.last().contains("2024-03-15 17:16:30"));
}

TEST_F(Report, AFlowTableReportsItsHeaderAndValues) {
  // The flow table is filled by hand: twelve values of 3 + n × 0.25. Value 6 is 4.50, value 7 is
  // 4.75 and value 12 is 6.00, checked below with German commas.
  TDbfTable flow(FlowColumns(), 3);
  flow.SetFileName(dir.filePath("flow.dbf"));
  flow.OpenFromTemplate(QString(VT_PROGRAM_DIR) + "/default/default_F.dbf");
  flow.Append();
  flow.FieldByName("TIME").SetAsText("2024-06-01 09:30:00");
  flow.FieldByName("COUNT").SetAsInteger(12);
  flow.FieldByName("TG").SetAsFloat(1234.5);
  flow.FieldByName("AVERAGE").SetAsFloat(4.44);
  for (int n = 1; n <= 12; ++n) flow.FieldByName(FlowValueColumn(n)).SetAsFloat(3 + n * 0.25);
  flow.Post();
  const QString text = Written(BuildReport(flow, {}, {}, TReportLanguage::German, {}), "flow.pdf");
  // In the head, the gas temperature keeps one decimal (1234,5 °C), and the average 4.44 is cut to
  // one decimal, 4,4 m/s.
  for (const char *expected : {"Protokoll der Strömungsmessung", "2024-06-01 09:30:00", "Anzahl", "12",
                               "Gastemperatur", "1234,5 °C", "4,4 m/s", "Seite 1 von 1"})
    EXPECT_TRUE(text.contains(QString::fromUtf8(expected))) << expected << "\n" << text.toStdString();
  EXPECT_TRUE(Has(text, R"(Nr\.\s+m/s\s+Nr\.\s+m/s)"));
  // The \b anchors keep 6 or 12 from matching inside longer numbers.
  EXPECT_TRUE(Has(text, R"(\b6\s+4,50\s+7\s+4,75\b)"));
  EXPECT_TRUE(Has(text, R"(\b12\s+6,00\b)"));
}

TEST_F(Report, TheLocaleChoosesThePaperAndAFailedWriteLeavesNoFile) {
  // The default locale is saved and restored so that later tests keep their own.
  const QLocale keep;
  QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
  // ReportPageSize follows the default locale: Letter for US English, A4 for German.
  EXPECT_EQ(ReportPageSize(), QPageSize::Letter);
  QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
  EXPECT_EQ(ReportPageSize(), QPageSize::A4);
  QLocale::setDefault(keep);

  Add(three);
  const TReport report = BuildReport(table, {}, {}, TReportLanguage::English, {});
  const QString letter = dir.filePath("letter.pdf");
  ASSERT_EQ(WriteReportPdf(report, letter, QPageSize::Letter), "");
  QProcess info;
  info.start("pdfinfo", {letter});
  ASSERT_TRUE(info.waitForFinished(30000));
  // Letter paper is 8.5 × 11 inches, which at 72 points per inch is 612 × 792 points.
  EXPECT_TRUE(info.readAllStandardOutput().contains("612 x 792 pts"));

  // A folder that does not exist yields an error naming the file and leaves no file behind. A
  // target that is not a regular file is refused with its own message.
  EXPECT_TRUE(WriteReportPdf(report, dir.filePath("no/such/folder/r.pdf")).contains("r.pdf"));
  EXPECT_FALSE(QFile::exists(dir.filePath("no/such/folder/r.pdf")));
  EXPECT_TRUE(WriteReportPdf(report, "/dev/null").contains("not a regular file"));
}
