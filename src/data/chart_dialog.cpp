/*
 * Builds chart dialogs over a measured-data table; each dialog deletes itself on close and copies
 * the table's points when it is created. A measurement chart keeps the points per column and
 * rebuilds its whole chart from the checked list items whenever one changes; a flow chart is built
 * once.
 */
#include "data/chart_dialog.h"
#include "ui/handler_guard.h"
#include "ui/window_texts.h"
#include "common/messages.h"
#include "data/data_schemas.h"
#include "data/dbase_table.h"
#include <QDateTime>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>
#include <QtCharts/QChart>
#include <QtCharts/QChartView>
#include <QtCharts/QDateTimeAxis>
#include <QtCharts/QLineSeries>
#include <QtCharts/QValueAxis>

namespace {
// Column name plus its unit in brackets, e.g. TEMP with unit C gives "TEMP [C]"; with no unit,
// only the name.
QString AxisTitle(const QByteArray &column) {
  const QByteArray unit = ColumnUnit(column);
  return QString::fromLatin1(column) + (unit.isEmpty() ? QString() : " [" + QString::fromUtf8(unit) + "]");
}
} // namespace

TFormChart::TFormChart(QWidget *parent, const QString &name, const QString &title) : QDialog(parent) {
  setObjectName(name);
  setAttribute(Qt::WA_DeleteOnClose);
  setWindowTitle(title);
  auto *layout = new QHBoxLayout(this);
  ColumnList = new QListWidget(this);
  ColumnList->setObjectName("ColumnList");
  ColumnList->setMaximumWidth(120);
  ChartView = new QChartView(new QChart, this);
  ChartView->setObjectName("ChartView");
  ChartView->setRenderHint(QPainter::Antialiasing);
  ChartView->setMinimumSize(480, 320);
  BtSavePng = new QPushButton(tr("Save PNG"), this);
  BtSavePng->setObjectName("BtSavePng");
  auto *side = new QVBoxLayout;
  side->addWidget(ColumnList, 1);
  side->addWidget(BtSavePng);
  layout->addLayout(side);
  layout->addWidget(ChartView, 1);
  connect(BtSavePng, &QPushButton::clicked, this, [this] { Guarded([this] { BtSavePngClick(); }); });
  ApplyLanguage(this);
}

void TFormChart::CollectTexts() {
  // Stack objects with no parent: each is only constructed, which applies the language section of
  // its name, and destroyed again on return.
  TFormChart measurements(nullptr, "FormChart", "Chart");
  TFormChart flow(nullptr, "FormFlowChart", "Flow chart");
}

TFormChart *TFormChart::ForMeasurements(TDbfTable &table, QWidget *parent) {
  auto *chart = new TFormChart(parent, "FormChart", "Chart");
  for (int i = 0; i < table.FieldCount(); ++i) {
    // Only float columns get a list item; each column's points are copied now, keyed by the column
    // name that the item text repeats.
    if (table.Fields(i).Family() != TDbfFamily::Float) continue;
    const QByteArray name = table.Fields(i).FieldName();
    chart->points_.insert(QString::fromLatin1(name), ColumnOverTime(table, name));
    auto *item = new QListWidgetItem(QString::fromLatin1(table.Fields(i).FieldName()), chart->ColumnList);
    item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
    // count() already includes this item, so exactly the first float column starts checked.
    item->setCheckState(chart->ColumnList->count() == 1 ? Qt::Checked : Qt::Unchecked);
  }
  // Connected only after the items are filled, so setting their check states above triggers no
  // rebuild; the one rebuild follows explicitly.
  connect(chart->ColumnList, &QListWidget::itemChanged, chart, [chart] { chart->RebuildMeasurementChart(); });
  chart->RebuildMeasurementChart();
  return chart;
}

void TFormChart::RebuildMeasurementChart() {
  QChart *chart = ChartView->chart();
  // The old series and axes go first; removeAxis hands the axis back to the caller, hence the
  // delete.
  chart->removeAllSeries();
  for (QAbstractAxis *axis : chart->axes()) {
    chart->removeAxis(axis);
    delete axis;
  }
  auto *time = new QDateTimeAxis;
  time->setFormat("HH:mm:ss");
  time->setTitleText("TIME");
  auto *values = new QValueAxis;
  chart->addAxis(time, Qt::AlignBottom);
  chart->addAxis(values, Qt::AlignLeft);
  double low = 0, high = 1;
  qint64 first = 0, last = 1;
  bool any = false;
  for (int i = 0; i < ColumnList->count(); ++i) {
    QListWidgetItem *item = ColumnList->item(i);
    if (item->checkState() != Qt::Checked) continue;
    auto *series = new QLineSeries;
    series->setName(AxisTitle(item->text().toLatin1()));
    const QList<QPointF> points = points_.value(item->text());
    series->append(points);
    chart->addSeries(series);
    series->attachAxis(time);
    series->attachAxis(values);
    for (const QPointF &p : points) {
      // The first point seeds all four bounds, so the starting 0..1 values do not widen the range;
      // x is read as milliseconds since the epoch.
      if (!any) low = high = p.y(), first = last = qint64(p.x());
      any = true;
      low = std::min(low, p.y());
      high = std::max(high, p.y());
      first = std::min(first, qint64(p.x()));
      last = std::max(last, qint64(p.x()));
    }
  }
  // A flat or single-point chart still gets a span: all values 5 give 5..6, and a single time
  // stamp gives one second.
  if (high <= low) high = low + 1;
  if (last <= first) last = first + 1000;
  values->setRange(low, high);
  time->setRange(QDateTime::fromMSecsSinceEpoch(first), QDateTime::fromMSecsSinceEpoch(last));
}

TFormChart *TFormChart::ForFlow(TDbfTable &table, QWidget *parent) {
  auto *chart = new TFormChart(parent, "FormFlowChart", "Flow chart");
  chart->ColumnList->hide();
  auto *series = new QLineSeries;
  series->setName("m/s");
  const QList<QPointF> points = FlowValuesOverIndex(table);
  series->append(points);
  QChart *c = chart->ChartView->chart();
  c->addSeries(series);
  auto *index = new QValueAxis;
  index->setTitleText("No.");
  index->setLabelFormat("%d");
  // At least 1..2 on the number axis, so an empty or one-point series still has a range.
  index->setRange(1, std::max<qsizetype>(2, points.size()));
  auto *speed = new QValueAxis;
  speed->setTitleText("m/s");
  double high = 1;
  for (const QPointF &p : points) high = std::max(high, p.y());
  // From zero to 10% above the highest value, never less than 0..1.1: a highest value of 4 gives
  // 0..4.4.
  speed->setRange(0, high * 1.1);
  c->addAxis(index, Qt::AlignBottom);
  c->addAxis(speed, Qt::AlignLeft);
  series->attachAxis(index);
  series->attachAxis(speed);
  return chart;
}

bool TFormChart::SavePng(const QString &path) { return ChartView->grab().save(path, "PNG"); }

void TFormChart::BtSavePngClick() {
  const QString path = QFileDialog::getSaveFileName(this, BtSavePng->text(), {}, "PNG (*.png)");
  // An empty path means the file dialog was cancelled.
  if (path.isEmpty()) return;
  if (!SavePng(path)) ShowError(StrError(Err::WriteError).trimmed() + ": " + path.toLocal8Bit());
}
