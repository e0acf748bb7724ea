/*
 * Turns an open table into a TReport, the language-dependent content of a measurement or flow
 * report. BuildReport tells the kind by the presence of a COUNT column and fills the head from the
 * table and its manifest. It leaves the quantities and record rows to FillMeasurement or FillFlow,
 * then adds the chart series. These steps move the table's cursor, which BuildReport puts back on
 * its starting record. Words are looked up in an English–German table by their English text, and
 * numbers use the language's decimal separator. OpenStoredTable opens a saved file with whichever
 * table object accepts it.
 */
#include "data/report_model.h"
#include "common/program_error.h"
#include "common/text_helpers.h"
#include "common/win1252.h"
#include "data/data_schemas.h"
#include "data/data_series.h"
#include <QHash>
#include <QSet>
#include <cmath>
#include <algorithm>
#include <limits>

namespace {
// A row of the translation table. ReportText matches the English text exactly, so a word missing
// here prints in English in a German report.
struct TWord {
  const char *English;
  const char *German;
};
// Every word the report prints, English first.
const TWord kWords[] = {
    {"Measurement report", "Messprotokoll"},
    {"Flow measurement report", "Protokoll der Strömungsmessung"},
    {"Instrument", "Messgerät"},
    {"Serial number", "Seriennummer"},
    {"Date and time", "Datum und Uhrzeit"},
    {"Fuel", "Brennstoff"},
    {"Table file", "Tabellendatei"},
    {"Records", "Datensätze"},
    {"Customer and site", "Kunde und Anlage"},
    {"Customer", "Kunde"},
    {"Address", "Anschrift"},
    {"Boiler", "Anlage"},
    {"Remarks", "Bemerkungen"},
    {"Measured values", "Messwerte"},
    {"Quantity", "Messgröße"},
    {"Unit", "Einheit"},
    {"Minimum", "Minimum"},
    {"Mean", "Mittelwert"},
    {"Maximum", "Maximum"},
    {"Last", "Letzter Wert"},
    {"Table of records", "Tabelle der Messungen"},
    {"Time", "Zeit"},
    {"Count", "Anzahl"},
    {"Gas temperature", "Gastemperatur"},
    {"Average", "Mittelwert"},
    {"Flow values", "Strömungswerte"},
    {"No.", "Nr."},
    {"Chart", "Verlauf"},
    {"Page %1 of %2", "Seite %1 von %2"},
};

// The decimals a column shows: its display format's, else the file column's.
int ColumnDecimals(const TDbfField &field) {
  const QByteArray &format = field.DisplayFormat();
  const qsizetype point = format.indexOf('.');
  // The display format "0.00" has its point at index 1 of four characters, which gives 2 decimals.
  // A format without a point gives 0, and only an empty format falls back to the file column.
  if (!format.isEmpty()) return point < 0 ? 0 : int(format.size() - point - 1);
  return field.FileColumn().Decimals;
}

QString Decimal(double value, int decimals, TReportLanguage language) {
  QString text = QString::number(value, 'f', decimals);
  // Drops the sign of a negative value that rounds to zero. With 2 decimals, -0.004 gives "-0.00",
  // whose three zeros equal its length less sign and point, so "0.00" remains. "-10" keeps its
  // sign because only one of its two digits is zero.
  if (text.startsWith('-') && text.count('0') == text.size() - 1 - (decimals > 0 ? 1 : 0)) text.remove(0, 1);
  if (language == TReportLanguage::German) text.replace('.', ',');
  return text;
}

char Separator(TReportLanguage language) { return language == TReportLanguage::German ? ',' : '.'; }

QString Unit(const QByteArray &column) { return QString::fromUtf8(ColumnUnit(column)); }

QString WithUnit(const QByteArray &column) {
  const QString unit = Unit(column);
  // "TG" with the unit "°C" gives "TG [°C]"; a column without a unit gives its name alone.
  return QString::fromLatin1(column) + (unit.isEmpty() ? QString() : " [" + unit + "]");
}

bool HasColumn(TDbfTable &table, const QByteArray &name) {
  for (int i = 0; i < table.FieldCount(); ++i)
    if (table.Fields(i).FieldName().compare(name, Qt::CaseInsensitive) == 0) return true;
  return false;
}

// The fuels the records use, by name where the manifest knows it, else by number.
QString FuelText(TDbfTable &table, const TTableManifest &manifest) {
  // A table without a FUELID column gives an empty text.
  if (!HasColumn(table, "FUELID")) return {};
  TDbfField &fuel = table.FieldByName("FUELID");
  QList<int> ids;
  // Walks every record, which moves the cursor. Distinct non-null ids keep the order they first
  // appear in: ids 3, 3, 7 with only 3 known to the manifest give that name followed by "7".
  for (table.First(); !table.Eof(); table.Next())
    if (!fuel.IsNull() && !ids.contains(int(fuel.AsInteger()))) ids << int(fuel.AsInteger());
  QStringList names;
  for (int id : ids) names << manifest.Fuels.value(id, QString::number(id));
  return names.join(", ");
}

void FillMeasurement(TReport &r, TDbfTable &table) {
  const TReportLanguage lang = r.Language;
  const auto word = [lang](const char *english) { return ReportText(lang, english); };
  r.QuantitiesTitle = word("Measured values");
  r.QuantityHeadings = {word("Quantity"), word("Unit"), word("Minimum"), word("Mean"), word("Maximum"),
                        word("Last")};
  r.RecordsTitle = word("Table of records");
  for (int i = 0; i < table.FieldCount(); ++i) r.Headings << QString::fromLatin1(table.Fields(i).FieldName());

  struct TStats {
    // Min starts at the largest double and Max at the lowest, so the first value replaces both.
    double Min = std::numeric_limits<double>::max();
    double Max = std::numeric_limits<double>::lowest();
    double Sum = 0;
    double Last = 0;
    int Count = 0;
  };
  QList<TStats> stats(table.FieldCount());
  const char separator = Separator(lang);
  for (table.First(); !table.Eof(); table.Next()) {
    QStringList row;
    for (int i = 0; i < table.FieldCount(); ++i) {
      TDbfField &field = table.Fields(i);
      // Text columns are decoded from Windows-1252; every other column uses its own display text
      // with the language's separator.
      row << (field.Family() == TDbfFamily::Text ? FromCp1252(field.AsText())
                                                 : QString::fromLatin1(field.DisplayText(separator)));
      // Only non-null Float values enter the statistics. Last is the last non-null value in record
      // order, not necessarily the final record's.
      if (field.Family() != TDbfFamily::Float || field.IsNull()) continue;
      const double v = field.AsFloat();
      TStats &s = stats[i];
      s.Min = std::min(s.Min, v);
      s.Max = std::max(s.Max, v);
      s.Sum += v;
      s.Last = v;
      ++s.Count;
    }
    r.Rows << row;
  }
  for (int i = 0; i < table.FieldCount(); ++i) {
    TDbfField &field = table.Fields(i);
    if (field.Family() != TDbfFamily::Float) continue;
    const TStats &s = stats[i];
    const int d = ColumnDecimals(field);
    TReportQuantity q;
    q.Name = QString::fromLatin1(field.FieldName());
    q.Unit = Unit(field.FieldName());
    // A Float column without values still gets a line, with empty Min, Mean, Max and Last. Values
    // 1.0, 2.0 and null give Count 2 and Mean 1.5.
    if (s.Count > 0) {
      q.Min = Decimal(s.Min, d, lang);
      q.Mean = Decimal(s.Sum / s.Count, d, lang);
      q.Max = Decimal(s.Max, d, lang);
      q.Last = Decimal(s.Last, d, lang);
    }
    r.Quantities << q;
  }
}

void FillFlow(TReport &r, TDbfTable &table) {
  const TReportLanguage lang = r.Language;
  const auto word = [lang](const char *english) { return ReportText(lang, english); };
  // Count, temperature, average and values are all read from the first record.
  table.First();
  const int count = int(table.FieldByName("COUNT").AsInteger());
  const TDbfField &tg = table.FieldByName("TG");
  r.FlowValues = {{word("Count"), QString::number(count)},
                  {word("Gas temperature"), tg.IsNull() ? QString() : Decimal(tg.AsFloat(), 1, lang) + " °C"},
                  {word("Average"), Decimal(table.FieldByName("AVERAGE").AsFloat(), 1, lang) + " m/s"}};
  r.RecordsTitle = word("Flow values");
  constexpr int kPairs = 5;
  for (int k = 0; k < kPairs; ++k) r.Headings << word("No.") << "m/s";
  // Clamping keeps the columns asked for within 1..kFlowValueColumns; a zero or negative count
  // gives no rows.
  const int values = std::clamp(count, 0, kFlowValueColumns);
  // Each row holds five numbered pairs. A count of 12 gives rows starting at 1, 6 and 11, and the
  // last row holds 11 and 12 followed by three empty pairs.
  for (int first = 1; first <= values; first += kPairs) {
    QStringList row;
    for (int n = first; n < first + kPairs; ++n) {
      if (n > values) {
        row << QString() << QString();
        continue;
      }
      const TDbfField &v = table.FieldByName(FlowValueColumn(n));
      row << QString::number(n) << (v.IsNull() ? QString() : Decimal(v.AsFloat(), 2, lang));
    }
    r.Rows << row;
  }
}
} // namespace

TReportLanguage ReportLanguageOf(const QString &programLanguage) {
  const QString upper = programLanguage.trimmed().toUpper();
  // Any other name, an empty one included, gives English.
  return upper.startsWith("GERMAN") || upper.startsWith("DEUTSCH") ? TReportLanguage::German
                                                                  : TReportLanguage::English;
}

QString ReportText(TReportLanguage language, const char *english) {
  // A linear search by exact English text; a text not in the table is returned unchanged.
  if (language == TReportLanguage::German)
    for (const TWord &w : kWords)
      if (qstrcmp(w.English, english) == 0) return QString::fromUtf8(w.German);
  return QString::fromUtf8(english);
}

QList<QByteArray> ChartableColumns(TDbfTable &table) {
  QList<QByteArray> columns;
  for (int i = 0; i < table.FieldCount(); ++i)
    if (table.Fields(i).Family() == TDbfFamily::Float) columns << table.Fields(i).FieldName();
  return columns;
}

QList<QByteArray> DefaultChartColumns(TDbfTable &table) {
  QList<QByteArray> chosen;
  const QList<QByteArray> available = ChartableColumns(table);
  // TG, O2 and CO in that order, each only when the table has it as a Float column.
  for (const QByteArray &c : {QByteArray("TG"), QByteArray("O2"), QByteArray("CO")})
    if (available.contains(c)) chosen << c;
  return chosen;
}

TReport BuildReport(TDbfTable &table, const TTableManifest &manifest, const TReportCustomer &customer,
                    TReportLanguage language, const QList<QByteArray> &chartColumns) {
  if (table.State() != TDbfState::Browse) throw ProgramError("The table is not open");
  // The cursor is saved because FuelText, the fill functions and the series walk the table; it is
  // restored just before returning.
  const int keep = table.RecNo();
  const auto word = [language](const char *english) { return ReportText(language, english); };
  TReport r;
  r.Language = language;
  // A COUNT column alone marks the table as a flow table.
  r.Flow = HasColumn(table, "COUNT");
  r.Title = word(r.Flow ? "Flow measurement report" : "Measurement report");

  QString when;
  if (table.RecordCount() > 0) {
    table.First();
    when = FromCp1252(table.FieldByName("TIME").AsText());
    table.MoveTo(table.RecordCount() - 1);
    const QString last = FromCp1252(table.FieldByName("TIME").AsText());
    // A measurement whose first and last times differ shows "first – last". A flow report, or
    // equal times, shows the first record's time, and an empty table shows none.
    if (!r.Flow && last != when) when += QString::fromUtf8(" – ") + last;
  }
  r.Head = {{word("Instrument"), manifest.Identity},
            {word("Serial number"), manifest.Serial},
            {word("Date and time"), when}};
  // Fuel and record count appear only for a measurement table.
  if (!r.Flow) r.Head << qMakePair(word("Fuel"), FuelText(table, manifest));
  r.Head << qMakePair(word("Table file"), table.FileName());
  if (!r.Flow) r.Head << qMakePair(word("Records"), QString::number(table.RecordCount()));

  r.CustomerTitle = word("Customer and site");
  r.Customer = {{word("Customer"), customer.Name},
                {word("Address"), customer.Address},
                {word("Boiler"), customer.Boiler},
                {word("Remarks"), customer.Remarks}};

  if (r.Flow)
    FillFlow(r, table);
  else
    FillMeasurement(r, table);

  r.ChartTitle = word("Chart");
  if (r.Flow) {
    r.ChartOverTime = false;
    // The flow series is taken with the cursor on the first record.
    table.First();
    r.Chart << TReportSeries {word("Flow values") + " [m/s]", FlowValuesOverIndex(table)};
  } else {
    const QList<QByteArray> available = ChartableColumns(table);
    // Requested names are upper-cased and kept in the requested order; a name the table cannot
    // chart is dropped without a message.
    for (const QByteArray &column : chartColumns)
      if (available.contains(column.toUpper()))
        r.Chart << TReportSeries {WithUnit(column.toUpper()), ColumnOverTime(table, column.toUpper())};
  }
  r.Foot = QString("VantorTools NT ") + VT_VERSION_TEXT;
  r.PageText = word("Page %1 of %2");
  table.MoveTo(keep);
  return r;
}

TDbfTable &OpenStoredTable(TDataTables &tables, const QString &path) {
  // Tries the three objects in order and returns the first whose Open does not throw ProgramError,
  // already open and not exclusive. The objects tried before it are left closed, with their file
  // name set to path.
  TDbfTable *attempts[] = {&tables.Measurement, &tables.OlderMeasurement, &tables.Flow};
  for (TDbfTable *table : attempts) {
    table->Close();
    table->SetFileName(path);
    table->Exclusive = false;
    try {
      table->Open();
      return *table;
    } catch (const ProgramError &) {
      // Exceptions of other types leave the loop from any attempt.
      if (table == &tables.Flow) throw; // the last attempt's error is the one reported
    }
  }
  throw ProgramError("unreachable");
}
