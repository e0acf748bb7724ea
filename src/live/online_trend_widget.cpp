#include "live/online_trend_widget.h"
#include <QLegend>
#include <QLineSeries>
#include <QValueAxis>
#include <algorithm>

TOnlineTrend::TOnlineTrend(QWidget *parent) : QChartView(parent) {
  setObjectName("ChartTrend");
  auto *chart = new QChart;
  chart->legend()->setAlignment(Qt::AlignRight);
  chart->setMargins(QMargins(2, 2, 2, 2));
  axisX_ = new QValueAxis(chart);
  axisX_->setRange(-double(kWindowMsecs) / 1000.0, 0);
  axisX_->setLabelFormat("%.0f s");
  axisY_ = new QValueAxis(chart);
  chart->addAxis(axisX_, Qt::AlignBottom);
  chart->addAxis(axisY_, Qt::AlignLeft);
  for (int k = 0; k < Online::kSlots; ++k) {
    auto *series = new QLineSeries(chart);
    chart->addSeries(series);
    series->attachAxis(axisX_);
    series->attachAxis(axisY_);
    series->setVisible(false);
    series_[size_t(k)] = series;
  }
  setChart(chart);
  setRenderHint(QPainter::Antialiasing, false);
}

void TOnlineTrend::Redraw(const TTrendHistory &history, qint64 nowMsecs,
                          const std::array<bool, Online::kSlots> &chosen,
                          const std::array<QString, Online::kSlots> &names) {
  double low = 0, high = 0;
  bool any = false;
  for (int k = 0; k < Online::kSlots; ++k) {
    QLineSeries *series = series_[size_t(k)];
    const bool shown = chosen[size_t(k)] && !names[size_t(k)].isEmpty();
    if (!shown) {
      if (series->isVisible()) {
        series->clear();
        series->setVisible(false);
      }
      continue;
    }
    const QList<QPointF> points = history.Points(k, nowMsecs, kWindowMsecs, kMaxPoints);
    for (const QPointF &p : points) {
      low = any ? std::min(low, p.y()) : p.y();
      high = any ? std::max(high, p.y()) : p.y();
      any = true;
    }
    if (series->name() != names[size_t(k)]) series->setName(names[size_t(k)]);
    series->replace(points);
    if (!series->isVisible()) series->setVisible(true);
  }
  if (!any) return;
  const double pad = std::max(1e-6, (high - low) * 0.05);
  axisY_->setRange(low - pad, high + pad);
}
