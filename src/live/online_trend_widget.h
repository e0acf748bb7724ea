#pragma once
// The online display's live trend: the chosen slots over the last ten minutes, one line
// each, redrawn from the bounded history at most once per 100 ms tick.
#include "live/trend_history.h"
#include <QChartView>
#include <array>

class QLineSeries;
class QValueAxis;

class TOnlineTrend : public QChartView {
  Q_OBJECT
public:
  static constexpr qint64 kWindowMsecs = 10 * 60 * 1000;
  static constexpr int kMaxPoints = 600; // per line

  explicit TOnlineTrend(QWidget *parent = nullptr);
  // names: the legend text of each slot ("" hides the slot).
  void Redraw(const TTrendHistory &history, qint64 nowMsecs, const std::array<bool, Online::kSlots> &chosen,
              const std::array<QString, Online::kSlots> &names);
  QLineSeries *Series(int slot) const { return series_[size_t(slot)]; }
  QValueAxis *AxisY() const { return axisY_; }

private:
  std::array<QLineSeries *, Online::kSlots> series_ {};
  QValueAxis *axisX_ = nullptr;
  QValueAxis *axisY_ = nullptr;
};
