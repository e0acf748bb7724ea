/*
 * Turns a measured-data table into chart points. ColumnOverTime scans every live record and puts
 * the cursor back where it was. FlowValuesOverIndex reads only the current record. Both return no
 * points unless the table is browsing.
 */
#include "data/data_series.h"
#include "data/data_schemas.h"
#include <QDateTime>
#include <algorithm>

QList<QPointF> ColumnOverTime(TDbfTable &table, const QByteArray &column) {
  QList<QPointF> points;
  if (table.State() != TDbfState::Browse) return points;
  TDbfField &time = table.FieldByName("TIME");
  TDbfField &value = table.FieldByName(column);
  // The caller's current record is saved so the full scan leaves the cursor unchanged.
  const int keep = table.RecNo();
  for (table.First(); !table.Eof(); table.Next()) {
    const QDateTime at = QDateTime::fromString(QString::fromLatin1(time.AsText()), "yyyy-MM-dd HH:mm:ss");
    if (!at.isValid() || value.IsNull()) continue;
    points.append({double(at.toMSecsSinceEpoch()), value.AsFloat()});
  }
  table.MoveTo(keep);
  return points;
}

QList<QPointF> FlowValuesOverIndex(TDbfTable &table) {
  QList<QPointF> points;
  if (table.State() != TDbfState::Browse || table.Eof()) return points;
  // COUNT is clamped to 0..kFlowValueColumns, so a stored count of 75 reads only up to MESS60, and
  // a negative count yields no points.
  const int count = std::clamp(int(table.FieldByName("COUNT").AsInteger()), 0, kFlowValueColumns);
  for (int r = 1; r <= count; ++r)
    points.append({double(r), table.FieldByName(FlowValueColumn(r)).AsFloat()});
  return points;
}
