// vantorctl report FILE.dbf OUT.pdf [--customer TEXT] [--site TEXT] [--chart COLUMNS]
// [--language en|de]: the measurement report of a stored table as PDF, as the data windows
// write it. The identity and serial number come from the table's manifest when it has
// one. Exit 0 only when the PDF was written; a table that cannot be read leaves no PDF.
#include "cli/cli.h"
#include "common/program_error.h"
#include "data/report_model.h"
#include "report/report_pdf.h"
#include <QFileInfo>

namespace {
int Report(TCliContext &c) {
  QStringList args = c.Args;
  TReportCustomer customer;
  customer.Name = CliTakeOption(args, "--customer");
  customer.Address = CliTakeOption(args, "--site");
  const QString chart = CliTakeOption(args, "--chart");
  const QString language = CliTakeOption(args, "--language", c.Glb.Settings.Language);
  if (args.size() != 2 || args[0].startsWith("--") || args[1].startsWith("--")) return CliUsageError(c);
  const QString lower = language.toLower();
  TReportLanguage lang = ReportLanguageOf(language);
  if (lower == "de") lang = TReportLanguage::German;
  else if (lower == "en") lang = TReportLanguage::English;
  if (QFileInfo(args[1]).suffix().compare("pdf", Qt::CaseInsensitive) != 0)
    return CliUsageError(c, "OUT must end in .pdf");

  try {
    TDataTables tables;
    TDbfTable &table = OpenStoredTable(tables, args[0]);
    QList<QByteArray> columns;
    for (const QString &column : chart.split(',', Qt::SkipEmptyParts))
      columns << column.trimmed().toUpper().toLatin1();
    if (columns.isEmpty()) columns = DefaultChartColumns(table);
    // A flow report charts the flow values; a measurement report the columns named.
    const QList<QByteArray> available = ChartableColumns(table);
    if (!available.contains("COUNT"))
      for (const QByteArray &column : columns)
        if (!available.contains(column))
          return CliUsageError(c, "--chart: the table has no column " + column);
    const TReport report = BuildReport(table, ReadManifest(args[0]), customer, lang, columns);
    const QByteArray error = WriteReportPdf(report, args[1]);
    if (!error.isEmpty()) return CliFail(error);
    return 0;
  } catch (const ProgramError &e) {
    return CliFail(e.Message());
  }
}

TCliRegistration reportCommand({"report",
                                "FILE.dbf OUT.pdf [--customer TEXT] [--site TEXT] [--chart COLUMN,...] "
                                "[--language en|de]  writes the measurement report of a stored table as PDF",
                                Report});
} // namespace
