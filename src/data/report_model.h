#pragma once
// The measurement report's content, built from a measurement or flow table: the head
// (instrument identity and serial number, date and time, fuel, file), the customer block,
// each quantity's minimum, mean, maximum and last value, the table of records (or the flow
// values) and the chart's points. Texts and numbers are in the report's language (German
// numbers with a decimal comma). Laying it out on pages is the PDF writer's part
// (report/report_pdf.h), which needs Qt Gui; this part needs Qt Core only.
#include "data/dbase_table.h"
#include "data/memory_model.h"
#include "data/table_manifest.h"
#include <QList>
#include <QPair>
#include <QPointF>
#include <QStringList>

enum class TReportLanguage { English, German };
// The program's language ("GERMAN" from the language files) decides.
TReportLanguage ReportLanguageOf(const QString &programLanguage);

struct TReportCustomer {
  QString Name;
  QString Address; // site: street, town
  QString Boiler;
  QString Remarks;
};

struct TReportQuantity {
  QString Name;
  QString Unit;
  QString Min, Mean, Max, Last;
};

struct TReportSeries {
  QString Name; // with its unit: "TG [°C]"
  QList<QPointF> Points;
};

using TReportPairs = QList<QPair<QString, QString>>;

struct TReport {
  TReportLanguage Language = TReportLanguage::English;
  bool Flow = false;
  QString Title;
  TReportPairs Head; // label, value
  QString CustomerTitle;
  TReportPairs Customer;
  QString QuantitiesTitle;
  QStringList QuantityHeadings;
  QList<TReportQuantity> Quantities; // a continuous measurement
  TReportPairs FlowValues;           // a flow measurement: count, gas temperature, average
  QString RecordsTitle;
  QStringList Headings; // the table of records, or of the flow values
  QList<QStringList> Rows;
  QString ChartTitle;
  QList<TReportSeries> Chart;
  bool ChartOverTime = true; // x in milliseconds since the epoch; else the value's number
  QString Foot;              // program name and version
  QString PageText;          // "Page %1 of %2"
};

// The report's own words in its language.
QString ReportText(TReportLanguage language, const char *english);

// The quantities a chart can show: the table's floating-point columns (not TIME, not
// FUELID), in table order.
QList<QByteArray> ChartableColumns(TDbfTable &table);
// The quantities charted unless the user chooses: TG, O2 and CO where the table has them.
QList<QByteArray> DefaultChartColumns(TDbfTable &table);

// Builds the report of an open table: a flow table when it has a COUNT column, else a
// measurement table. Columns the table does not have are left out of the chart. Throws
// ProgramError when the table is not open.
TReport BuildReport(TDbfTable &table, const TTableManifest &manifest, const TReportCustomer &customer,
                    TReportLanguage language, const QList<QByteArray> &chartColumns);

// Opens a stored table for a report, read-only, as the Files window loads one: the
// measurement table, the older measurement table, the flow table. Returns the table that
// opened; throws ProgramError with the flow attempt's message when none did.
TDbfTable &OpenStoredTable(TDataTables &tables, const QString &path);
