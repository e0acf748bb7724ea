#pragma once
// The online display's live trend: the chosen slots over the last ten minutes, one line each
// in a colour of its own. Every line is scaled to its own range (so Lambda and pressure do
// not lie flat under the temperatures); the legend gives each line's current value and range,
// and the left axis shows the scale of the selected slot in the user's number format.
// The lines are painted directly, never more points than the plot has pixel columns (two per
// column, its lowest and highest value), so a redraw of a full history stays cheap.
#include "live/trend_history.h"
#include <QColor>
#include <QLocale>
#include <QStringList>
#include <QWidget>
#include <array>

class TOnlineTrend : public QWidget {
  Q_OBJECT
public:
  static constexpr qint64 kWindowMsecs = 10 * 60 * 1000;

  explicit TOnlineTrend(QWidget *parent = nullptr);

  // The colour of a slot's line (and of its mark on the value box): sixteen distinct ones.
  static QColor SlotColour(int slot);

  // What to draw at the next paint. names: the legend text of each slot ("" hides the slot);
  // selected: the slot whose scale the axis shows (another shown slot when it is not shown).
  void SetData(const TTrendHistory *history, qint64 nowMsecs, const std::array<bool, Online::kSlots> &chosen,
               const std::array<QString, Online::kSlots> &names, int selected);

  // What the last paint drew: points per slot's line (0: not drawn), the legend entry, the
  // slot the axis belonged to and the axis' texts (value ticks, then time ticks).
  int PointsDrawn(int slot) const { return pointsDrawn_[size_t(slot)]; }
  QString LegendText(int slot) const { return legend_[size_t(slot)]; }
  int AxisSlot() const { return axisSlot_; }
  QStringList AxisTexts() const { return axisTexts_; }
  // Nanoseconds the last paint took.
  qint64 LastPaintNs() const { return lastPaintNs_; }

  // Value ticks for a range: about `count` round steps inside [low, high], as the locale
  // writes them.
  static QStringList TickTexts(double low, double high, int count, const QLocale &locale,
                               QList<double> *values = nullptr);

protected:
  void paintEvent(QPaintEvent *event) override;

private:
  const TTrendHistory *history_ = nullptr;
  qint64 nowMsecs_ = 0;
  std::array<bool, Online::kSlots> chosen_ {};
  std::array<QString, Online::kSlots> names_ {};
  int selected_ = -1;

  std::array<int, Online::kSlots> pointsDrawn_ {};
  std::array<QString, Online::kSlots> legend_ {};
  int axisSlot_ = -1;
  QStringList axisTexts_;
  qint64 lastPaintNs_ = 0;
};
