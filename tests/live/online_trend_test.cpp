// The trend widget on its own: lines in colours of their own, each on its own scale, no more
// points than pixel columns, and the axis in the user's number format.
#include "live/online_trend_widget.h"
#include <QLocale>
#include <QPixmap>
#include <cmath>
#include <gtest/gtest.h>

namespace {

// Ten minutes at one sample per 100 ms: O2 about 6 %, TGas about 150 °C, Lambda about 1.3,
// pressure a few hundredths of a hPa.
TTrendHistory FullHistory(qint64 &now) {
  TTrendHistory history;
  TSlotCodes codes;
  codes.fill(Online::kEmptyCode);
  for (int k = 0; k < 4; ++k) codes[size_t(k)] = uint8_t(k);
  for (int i = 0; i < TTrendHistory::kDefaultCapacity; ++i) {
    TSlotValues values {};
    values[0] = 6.0 + std::sin(i / 50.0);
    values[1] = 150.0 + 10 * std::cos(i / 70.0);
    values[2] = 1.3 + 0.05 * std::sin(i / 30.0);
    values[3] = -0.02 + 0.01 * std::sin(i / 20.0);
    history.Add(qint64(i) * 100, codes, values);
  }
  now = qint64(TTrendHistory::kDefaultCapacity) * 100;
  return history;
}

TEST(OnlineTrend, EveryLineOnItsOwnScaleWithNoMorePointsThanPixels) {
  qint64 now = 0;
  const TTrendHistory history = FullHistory(now);
  TOnlineTrend trend;
  trend.resize(500, 220);
  std::array<bool, Online::kSlots> chosen {};
  chosen.fill(true);
  std::array<QString, Online::kSlots> names {};
  names[0] = "O2 %";
  names[1] = "TGas °C";
  names[2] = "Lambda";
  names[3] = "P hPa";
  trend.SetData(&history, now, chosen, names, 2);
  const QImage image = trend.grab().toImage();
  for (int k = 0; k < 4; ++k) {
    SCOPED_TRACE(k);
    EXPECT_GT(trend.PointsDrawn(k), 100);
    EXPECT_LE(trend.PointsDrawn(k), 2 * trend.width());
    // Its own range in its own legend entry, not flat at the bottom of a shared axis.
    EXPECT_TRUE(trend.LegendText(k).startsWith(names[size_t(k)])) << trend.LegendText(k).toStdString();
  }
  EXPECT_EQ(trend.PointsDrawn(4), 0);
  EXPECT_EQ(trend.AxisSlot(), 2);
  // Lambda's line spans most of the plot's height: count the rows its colour reaches.
  const QColor lambda = TOnlineTrend::SlotColour(2);
  int top = image.height(), bottom = -1;
  for (int y = 0; y < image.height(); ++y)
    for (int x = 60; x < 300; ++x)
      if (image.pixelColor(x, y) == lambda) {
        top = std::min(top, y);
        bottom = std::max(bottom, y);
      }
  EXPECT_GT(bottom - top, image.height() / 2);
}

TEST(OnlineTrend, TheSixteenColoursAreDistinct) {
  for (int a = 0; a < Online::kSlots; ++a)
    for (int b = a + 1; b < Online::kSlots; ++b) {
      const QColor x = TOnlineTrend::SlotColour(a), y = TOnlineTrend::SlotColour(b);
      const int distance = std::abs(x.red() - y.red()) + std::abs(x.green() - y.green()) + std::abs(x.blue() - y.blue());
      EXPECT_GT(distance, 80) << a << " " << b;
    }
}

TEST(OnlineTrend, AxisTextsFollowTheLocale) {
  const QLocale german(QLocale::German, QLocale::Germany);
  const QLocale english(QLocale::English, QLocale::UnitedStates);
  struct TCase {
    double low, high;
    QLocale locale;
    QStringList texts;
  };
  const TCase cases[] = {
      {1.21, 1.39, german, {"1,25", "1,30", "1,35"}},
      {1.21, 1.39, english, {"1.25", "1.30", "1.35"}},
      {139.5, 161, german, {"140", "150", "160"}},
      {-0.031, -0.009, german, {"-0,03", "-0,02", "-0,01"}},
      {-1.2, 1.2, english, {"-1", "0", "1"}},
      {1020.38, 1020.62, german, {"1.020,4", "1.020,5", "1.020,6"}},
  };
  for (const TCase &c : cases) {
    SCOPED_TRACE(c.low);
    EXPECT_EQ(TOnlineTrend::TickTexts(c.low, c.high, 4, c.locale), c.texts);
  }
  // The painted axis uses the widget's locale.
  qint64 now = 0;
  const TTrendHistory history = FullHistory(now);
  TOnlineTrend trend;
  trend.setLocale(german);
  trend.resize(500, 220);
  std::array<bool, Online::kSlots> chosen {};
  chosen[2] = true;
  std::array<QString, Online::kSlots> names {};
  names[2] = "Lambda";
  trend.SetData(&history, now, chosen, names, 2);
  trend.grab();
  ASSERT_EQ(trend.AxisSlot(), 2);
  EXPECT_TRUE(trend.AxisTexts().first().startsWith("1,")) << trend.AxisTexts().join(' ').toStdString();
  EXPECT_TRUE(trend.LegendText(2).startsWith("Lambda  1,")) << trend.LegendText(2).toStdString();
}

} // namespace
