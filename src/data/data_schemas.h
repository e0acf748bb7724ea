#pragma once
// The measured-data tables: the declared columns of the measurement table (current and
// older schema) and of the flow table, the column layouts of their templates, their files
// below the program folder, and the units shown in exports.
#include "data/dbase_table.h"
#include <QList>
#include <QString>

namespace DataFiles {
// Below the program folder, as written (separators and letter case are mapped).
inline constexpr char kMeasurementTemplate[] = "default\\default_m.dbf";
inline constexpr char kFlowTemplate[] = "default\\default_F.dbf";
inline constexpr char kWorkFolder[] = "daten";
inline constexpr char kMeasurementWork[] = "Temp.dbf";
inline constexpr char kFlowWork[] = "Tempf.dbf";
} // namespace DataFiles

inline constexpr int kFlowValueColumns = 60; // "MESS1" ... "MESS60"
QByteArray FlowValueColumn(int number);      // "MESS" + number, 1-based

// The measurement table of the current schema, with display formats (level 3).
QList<TDbfColumn> MeasurementColumns();
// The same without "HC" and without display formats (level 4): stored files of old.
QList<TDbfColumn> OlderMeasurementColumns();
// TIME, COUNT, TG, AVERAGE, MESS1..MESS60, all numbers floating-point.
QList<TDbfColumn> FlowColumns();

// The templates' file columns (widths hold the instrument's values; every floating-point
// column has decimals, FUELID is N(4,0), TIME C(20)).
QList<TDbfColumnSpec> MeasurementTemplateColumns();
QList<TDbfColumnSpec> FlowTemplateColumns();
// Writes default_m.dbf and default_F.dbf into the folder; throws ProgramError.
void WriteDataTemplates(const QString &folder);

// "°C", "ppm", "%", "hPa", "m/s" or empty: the unit of a column of these tables.
QByteArray ColumnUnit(const QByteArray &column);
