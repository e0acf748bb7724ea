#pragma once
// The points a chart draws from a measured-data table: the window's chart and the report's
// take them from here, so both show the same.
#include "data/dbase_table.h"
#include <QList>
#include <QPointF>

// Points of one column over TIME (x in milliseconds since the epoch); records whose TIME
// is no date and null values are left out.
QList<QPointF> ColumnOverTime(TDbfTable &table, const QByteArray &column);
// The current record's flow values MESS1..MESS<count> over their number (null values as 0).
QList<QPointF> FlowValuesOverIndex(TDbfTable &table);
