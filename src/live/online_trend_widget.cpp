/*
 * Paints the trend from what SetData stored. paintEvent asks the history for each chosen, named
 * slot's points over the last window and scales each line to its own padded range. It then draws
 * the time grid, the axis slot's value ticks, the lines clipped to the plot, and the legend. Each
 * paint refills the per-slot report (points, legend texts, axis slot, axis texts, duration) that
 * the accessors return until the next paint. SetData only stores its arguments and schedules a
 * repaint, so the history pointer must stay valid until that paint runs.
 */
#include "live/online_trend_widget.h"
#include <QElapsedTimer>
#include <QLocale>
#include <QPaintEvent>
#include <QPainter>
#include <QPolygonF>
#include <algorithm>
#include <cmath>

namespace {
// Sixteen colours told apart at a glance on white, the first twelve the most distinct.
constexpr QRgb kColours[Online::kSlots] = {
    0x1f77b4, 0xd62728, 0x2ca02c, 0xff7f0e, 0x9467bd, 0x8c564b, 0xe377c2, 0x17becf,
    0xbcbd22, 0x7f7f7f, 0x000000, 0x00008b, 0x8b0000, 0x006400, 0xff00ff, 0xb8860b,
};

struct TRange {
  double low = 0, high = 0;
};

// A line's own range, padded a little so its extremes do not touch the frame.
TRange Padded(double low, double high) {
  // A flat line (span below 1e-9) gets 2% of its magnitude as span, at least 0.001, so the y scale
  // never divides by zero. For example, low = high = 50 gives span 1 and the range 49.95 to 50.05.
  double span = high - low;
  if (span < 1e-9) span = std::max(1e-3, std::fabs(high) * 0.02);
  return {low - span * 0.05, high + span * 0.05};
}
} // namespace

TOnlineTrend::TOnlineTrend(QWidget *parent) : QWidget(parent) {
  setObjectName("ChartTrend");
  setAttribute(Qt::WA_OpaquePaintEvent);
  setMinimumHeight(120);
}

// Out-of-range slots are clamped to the first or last colour instead of indexing past the table.
QColor TOnlineTrend::SlotColour(int slot) { return QColor(kColours[size_t(qBound(0, slot, Online::kSlots - 1))]); }

void TOnlineTrend::SetData(const TTrendHistory *history, qint64 nowMsecs,
                           const std::array<bool, Online::kSlots> &chosen,
                           const std::array<QString, Online::kSlots> &names, int selected) {
  history_ = history;
  nowMsecs_ = nowMsecs;
  chosen_ = chosen;
  names_ = names;
  selected_ = selected;
  update();
}

QStringList TOnlineTrend::TickTexts(double low, double high, int count, const QLocale &locale,
                                    QList<double> *values) {
  QStringList texts;
  // An empty, inverted or NaN range, or a count below 1, gives no ticks.
  if (!(high > low) || count < 1) return texts;
  // The step is the smallest of 1, 2, 5 or 10 times the power of ten below the rough step that
  // still covers it. For example, low 0, high 7 and count 3 give rough 2.33, magnitude 1, step 5,
  // and the ticks 0 and 5.
  const double rough = (high - low) / count;
  const double magnitude = std::pow(10.0, std::floor(std::log10(rough)));
  double step = magnitude;
  for (const double factor : {1.0, 2.0, 5.0, 10.0})
    if (magnitude * factor >= rough) {
      step = magnitude * factor;
      break;
    }
  // Decimals follow the step: step 0.2 gives 1 decimal, step 0.05 gives 2, and any step of 1 or
  // more gives 0.
  const int decimals = std::max(0, int(-std::floor(std::log10(step) + 1e-9)));
  // The small epsilons keep a bound that lies on a step, but is off by rounding, inside the tick
  // list at both ends.
  const double first = std::ceil(low / step - 1e-9);
  for (int i = 0;; ++i) {
    const double v = (first + i) * step;
    if (v > high + step * 1e-9) break;
    // A value within a millionth of a step of zero is printed as 0, not as a tiny or negative-zero
    // number.
    const double shown = std::fabs(v) < step * 1e-6 ? 0.0 : v;
    texts << locale.toString(shown, 'f', decimals);
    if (values) values->append(shown);
  }
  return texts;
}

void TOnlineTrend::paintEvent(QPaintEvent *) {
  QElapsedTimer timer;
  timer.start();
  QPainter painter(this);
  painter.fillRect(rect(), Qt::white);
  const QLocale locale = this->locale();
  const QFontMetrics metrics(font());
  const int lineHeight = metrics.height();
  // The previous paint's report is cleared first, so slots not drawn this time read 0 points and
  // an empty legend.
  pointsDrawn_.fill(0);
  legend_.fill(QString());
  axisTexts_.clear();
  axisSlot_ = -1;

  // Each shown line's points and range.
  std::array<QPolygonF, Online::kSlots> lines;
  std::array<TRange, Online::kSlots> ranges {};
  std::array<double, Online::kSlots> current {};
  QList<int> shown;
  // The legend takes at most two fifths of the width. The plot gets the rest, but never less than
  // 10 by 10 pixels.
  const int legendWidth = std::min(width() * 2 / 5, metrics.horizontalAdvance("MMMMMMMMMM 00000,00  ") + 14);
  const int axisWidth = metrics.horizontalAdvance("-00000,00") + 6;
  const QRect plot(axisWidth, lineHeight + 2, std::max(10, width() - axisWidth - legendWidth - 8),
                   std::max(10, height() - 2 * lineHeight - 6));
  if (history_) {
    for (int k = 0; k < Online::kSlots; ++k) {
      if (!chosen_[size_t(k)] || names_[size_t(k)].isEmpty()) continue;
      // Two points per pixel column keep every peak; more would only cost time.
      const QList<QPointF> points = history_->Points(k, nowMsecs_, kWindowMsecs, 2 * plot.width());
      if (points.isEmpty()) continue;
      double low = points.first().y(), high = low;
      for (const QPointF &p : points) {
        low = std::min(low, p.y());
        high = std::max(high, p.y());
      }
      ranges[size_t(k)] = Padded(low, high);
      current[size_t(k)] = points.last().y();
      // xScale is pixels per second of the window, and a point's x is placed relative to the right
      // edge, as seconds before now. For example, a 600-pixel plot gives 1 pixel per second.
      const double xScale = plot.width() / (double(kWindowMsecs) / 1000.0);
      const TRange r = ranges[size_t(k)];
      // Padded always returns high above low for finite input, so this division is defined.
      const double yScale = plot.height() / (r.high - r.low);
      QPolygonF &line = lines[size_t(k)];
      line.reserve(points.size());
      for (const QPointF &p : points)
        line << QPointF(plot.right() + p.x() * xScale, plot.bottom() - (p.y() - r.low) * yScale);
      shown << k;
    }
  }
  // The axis belongs to the selected slot when it is drawn, otherwise to the first drawn slot, or
  // to none (-1) when nothing is drawn.
  axisSlot_ = shown.contains(selected_) ? selected_ : (shown.isEmpty() ? -1 : shown.first());

  // Frame, time axis (minutes before now) and the selected line's value axis with a grid.
  painter.setPen(QColor(225, 225, 225));
  const QPen text(palette().color(QPalette::Active, QPalette::WindowText));
  // Six vertical grid lines at 10, 8, 6, 4, 2 and 0 minutes before now, labelled with negative
  // minutes in the locale's format.
  for (int minutes = 10; minutes >= 0; minutes -= 2) {
    const int x = plot.right() - int(std::lround(plot.width() * minutes / 10.0));
    painter.setPen(QColor(225, 225, 225));
    painter.drawLine(x, plot.top(), x, plot.bottom());
    const QString label = locale.toString(-minutes);
    axisTexts_ << label;
    painter.setPen(text);
    painter.drawText(QRect(x - 30, plot.bottom() + 2, 60, lineHeight), Qt::AlignHCenter | Qt::AlignTop, label);
  }
  painter.drawText(QRect(plot.right() - 80, plot.bottom() + 2 + lineHeight, 80, lineHeight),
                   Qt::AlignRight | Qt::AlignTop, "min");
  if (axisSlot_ >= 0) {
    const TRange r = ranges[size_t(axisSlot_)];
    QList<double> values;
    // About one tick per two text lines of plot height is requested, and at least 2.
    const QStringList ticks = TickTexts(r.low, r.high, std::max(2, plot.height() / (2 * lineHeight)), locale, &values);
    QStringList valueTexts;
    for (int i = 0; i < ticks.size(); ++i) {
      const int y = plot.bottom() - int(std::lround((values[i] - r.low) / (r.high - r.low) * plot.height()));
      painter.setPen(QColor(225, 225, 225));
      painter.drawLine(plot.left(), y, plot.right(), y);
      painter.setPen(SlotColour(axisSlot_));
      painter.drawText(QRect(0, y - lineHeight / 2, axisWidth - 4, lineHeight), Qt::AlignRight | Qt::AlignVCenter,
                       ticks[i]);
    }
    // Value ticks come before the time labels, in the order AxisTexts reports them.
    axisTexts_ = ticks + axisTexts_;
    painter.drawText(QRect(2, 0, plot.right(), lineHeight), Qt::AlignLeft | Qt::AlignVCenter,
                     names_[size_t(axisSlot_)]);
  }
  painter.setPen(QColor(160, 160, 160));
  painter.drawRect(plot.adjusted(0, 0, -1, -1));

  // The lines, the selected one on top and thicker.
  painter.setClipRect(plot);
  // The other lines are drawn first at width 1, so the axis slot's 2-pixel line drawn afterwards
  // lies on top.
  for (int k : shown) {
    if (k == axisSlot_) continue;
    painter.setPen(QPen(SlotColour(k), 1));
    painter.drawPolyline(lines[size_t(k)]);
    pointsDrawn_[size_t(k)] = int(lines[size_t(k)].size());
  }
  if (axisSlot_ >= 0) {
    painter.setPen(QPen(SlotColour(axisSlot_), 2));
    painter.drawPolyline(lines[size_t(axisSlot_)]);
    pointsDrawn_[size_t(axisSlot_)] = int(lines[size_t(axisSlot_)].size());
  }
  painter.setClipping(false);

  // Legend: colour, name, current value and the line's own range.
  int y = plot.top();
  const int x = plot.right() + 8;
  for (int k : shown) {
    const TRange r = ranges[size_t(k)];
    const double v = current[size_t(k)];
    // Decimals grow as the range shrinks, clamped to 0 to 3. For example, range width 0.5 gives 2
    // - floor(-0.30) = 3, and width 250 gives 2 - 2 = 0.
    const int decimals = std::clamp(int(2 - std::floor(std::log10(std::max(1e-9, r.high - r.low)))), 0, 3);
    legend_[size_t(k)] = names_[size_t(k)] + "  " + locale.toString(v, 'f', decimals);
    const QString rangeText = locale.toString(r.low, 'f', decimals) + " … " + locale.toString(r.high, 'f', decimals);
    painter.fillRect(x, y + lineHeight / 2 - 4, 10, 8, SlotColour(k));
    painter.setPen(k == axisSlot_ ? SlotColour(k) : text.color());
    QFont entryFont = font();
    entryFont.setBold(k == axisSlot_);
    painter.setFont(entryFont);
    painter.drawText(QRect(x + 14, y, width() - x - 14, lineHeight), Qt::AlignLeft | Qt::AlignVCenter,
                     metrics.elidedText(legend_[size_t(k)], Qt::ElideRight, width() - x - 14));
    painter.setFont(font());
    y += lineHeight;
    // The grey range line is drawn only when it fits below and all entries at two lines each
    // roughly fit the plot height; otherwise each entry takes one line. In both cases legend_
    // keeps the range in brackets.
    if (y + lineHeight <= height() && shown.size() * 2 * lineHeight <= plot.height() + lineHeight) {
      painter.setPen(QColor(110, 110, 110));
      painter.drawText(QRect(x + 14, y, width() - x - 14, lineHeight), Qt::AlignLeft | Qt::AlignVCenter,
                       rangeText);
      y += lineHeight;
    }
    legend_[size_t(k)] += " (" + rangeText + ")";
  }
  lastPaintNs_ = timer.nsecsElapsed();
}
