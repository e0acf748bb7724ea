#pragma once
// TFormChart: a chart of a measured-data table. For a measurement table the chosen columns
// over TIME, for a flow table the flow values over their number. The chart can be saved as
// a PNG picture.
#include "data/data_series.h"
#include <QDialog>
#include <QHash>
#include <QPointF>

class QChart;
class QChartView;
class QListWidget;
class QPushButton;
class TDbfTable;


class TFormChart : public QDialog {
  Q_OBJECT
public:
  // Measurement table: one check box per numeric column (the first one checked).
  static TFormChart *ForMeasurements(TDbfTable &table, QWidget *parent);
  static TFormChart *ForFlow(TDbfTable &table, QWidget *parent);
  // Collect mode: both kinds of chart once, so that their texts are collected.
  static void CollectTexts();

  // Saves the chart as shown; false when the file cannot be written.
  bool SavePng(const QString &path);
  void BtSavePngClick();

  QListWidget *ColumnList = nullptr;
  QChartView *ChartView = nullptr;
  QPushButton *BtSavePng = nullptr;

private:
  // name: the language files' section ("FormChart", "FormFlowChart").
  TFormChart(QWidget *parent, const QString &name, const QString &title);
  void RebuildMeasurementChart();
  // The points are taken when the chart opens: the table may go while it is shown.
  QHash<QString, QList<QPointF>> points_;
};
