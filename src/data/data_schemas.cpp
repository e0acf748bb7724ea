/*
 * Derives every view of the measured-data tables from the single kMeasurement table and a fixed
 * flow layout. The declared views (name, family, display format) are used when a table is opened.
 * The file specs (type, width, decimals) are used when templates are written, and ColumnUnit looks
 * units up in the same rows. Adding or changing a kMeasurement row therefore changes the declared
 * columns, the template and the exported unit together.
 */
#include "data/data_schemas.h"
#include <QDir>

namespace {
// One row feeds three views: name, family and format for binding, width and decimals for the
// template file, and unit for exports.
struct TMeasurementColumn {
  const char *name;
  TDbfFamily family;
  const char *format;
  int width;
  int decimals;
  const char *unit;
};

// Declaration order = template column order.
const TMeasurementColumn kMeasurement[] = {
    {"TIME", TDbfFamily::Text, "", 20, 0, ""},       {"TG", TDbfFamily::Float, "", 8, 1, "°C"},
    {"TR", TDbfFamily::Float, "0.0", 8, 1, "°C"},    {"O2", TDbfFamily::Float, "0.0", 6, 2, "%"},
    {"CO", TDbfFamily::Float, "", 9, 1, "ppm"},      {"NO", TDbfFamily::Float, "", 9, 1, "ppm"},
    {"P", TDbfFamily::Float, "0.00", 9, 3, "hPa"},   {"CO2", TDbfFamily::Float, "0.0", 6, 2, "%"},
    {"SO2", TDbfFamily::Float, "", 9, 1, "ppm"},     {"NO2", TDbfFamily::Float, "", 9, 1, "ppm"},
    {"NOX", TDbfFamily::Float, "", 9, 1, "ppm"},     {"FUELID", TDbfFamily::Integer, "", 4, 0, ""},
    {"CO2MAX", TDbfFamily::Float, "0.0", 6, 2, "%"}, {"O2REF", TDbfFamily::Float, "0.0", 6, 2, "%"},
    {"A2", TDbfFamily::Float, "0.00", 8, 4, ""},     {"B", TDbfFamily::Float, "0.000", 8, 4, ""},
    {"HC", TDbfFamily::Float, "0.00", 8, 3, "%"},
};

constexpr int kFlowWidth = 8;
constexpr int kFlowDecimals = 2;
} // namespace

QByteArray FlowValueColumn(int number) { return "MESS" + QByteArray::number(number); }

QList<TDbfColumn> MeasurementColumns() {
  QList<TDbfColumn> columns;
  for (const auto &c : kMeasurement) columns.append({c.name, c.family, c.format});
  return columns;
}

QList<TDbfColumn> OlderMeasurementColumns() {
  QList<TDbfColumn> columns;
  // HC is the only column dropped, and formats stay empty, so this schema binds to stored files
  // that never had HC.
  for (const auto &c : kMeasurement)
    if (QByteArray(c.name) != "HC") columns.append({c.name, c.family, {}});
  return columns;
}

QList<TDbfColumn> FlowColumns() {
  QList<TDbfColumn> columns {{"TIME", TDbfFamily::Text, {}},
                             {"COUNT", TDbfFamily::Float, {}},
                             {"TG", TDbfFamily::Float, {}},
                             {"AVERAGE", TDbfFamily::Float, {}}};
  for (int i = 1; i <= kFlowValueColumns; ++i) columns.append({FlowValueColumn(i), TDbfFamily::Float, {}});
  return columns;
}

QList<TDbfColumnSpec> MeasurementTemplateColumns() {
  QList<TDbfColumnSpec> columns;
  for (const auto &c : kMeasurement)
    columns.append({c.name, c.family == TDbfFamily::Text ? 'C' : 'N', c.width, c.decimals});
  return columns;
}

QList<TDbfColumnSpec> FlowTemplateColumns() {
  QList<TDbfColumnSpec> columns {{"TIME", 'C', 20, 0},
                                 {"COUNT", 'N', 5, 1},
                                 {"TG", 'N', 7, 1},
                                 {"AVERAGE", 'N', kFlowWidth, kFlowDecimals}};
  for (int i = 1; i <= kFlowValueColumns; ++i)
    columns.append({FlowValueColumn(i), 'N', kFlowWidth, kFlowDecimals});
  return columns;
}

void WriteDataTemplates(const QString &folder) {
  // absolutePath carries no trailing slash, so one is added before the file names are appended.
  const QString base = QDir(folder).absolutePath() + '/';
  CreateDbfFile(base + "default_m.dbf", 3, MeasurementTemplateColumns());
  CreateDbfFile(base + "default_F.dbf", 3, FlowTemplateColumns());
}

QByteArray ColumnUnit(const QByteArray &column) {
  const QByteArray name = column.toUpper();
  // Flow value columns have no kMeasurement row: AVERAGE and every MESSn report m/s. The name is
  // upper-cased first, so "mess7" matches too.
  if (name == "AVERAGE" || name.startsWith("MESS")) return "m/s";
  for (const auto &c : kMeasurement)
    if (name == c.name) return c.unit;
  // A name in neither place, such as COUNT, gets an empty unit, as do the kMeasurement rows whose
  // unit is empty.
  return {};
}
