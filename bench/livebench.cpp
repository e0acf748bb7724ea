// vantorbench_live: the online display as the program runs it, against references of the
// same run.
//   online   CPU share of a core of this whole process (window, ticks, painting) while the
//            real online window, shown in a main window, reads the values lines of vantorsim
//            (a process of its own) at 9600 baud, one line a second as the instrument sends
//            them; with the trend of every slot (12 quantities) over a full ten-minute
//            history, against the same display without the trend. Runs taken in turns,
//            median of the runs. Goal: the trend adds < 1 % of a core.
//   redraw   one paint of the trend (history thinned to the plot's pixels, lines, axes,
//            legend), 16 slots with ten minutes each, against the same trend holding one
//            sample per slot. Goal: < 3 ms.
// Painting is included: the windows are shown and paint into their backing store (the
// offscreen platform unless QT_QPA_PLATFORM says otherwise).
// Build with -DVT_BENCH=ON (a release build) and run bin/vantorbench_live [seconds per run].
// It prints figures and exits 0; it asserts nothing.
#include "ui/child_window.h"
#include "app/main_window.h"
#include "bench_support.h"
#include "link/glb.h"
#include "live/online_trend_widget.h"
#include "common/text_helpers.h"
#include "live/onlineview_window.h"
#include <QApplication>
#include <QMdiArea>
#include <cmath>

using namespace bench;

namespace {
constexpr int kPort = 7;
constexpr int kRuns = 5;

void RunFor(int milliseconds) {
  QElapsedTimer t;
  t.start();
  while (t.elapsed() < milliseconds) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
}

// Ten minutes of samples before now, with the codes the instrument sends.
void FillHistory(TTrendHistory &history, const TSlotCodes &codes, qint64 nowMsecs) {
  const int samples = history.Capacity();
  TSlotValues values {};
  for (int i = 0; i < samples; ++i) {
    for (int k = 0; k < Online::kSlots; ++k) values[size_t(k)] = 10.0 * k + std::sin(i * 0.01 + k);
    history.Add(nowMsecs - qint64(samples - i) * 100, codes, values);
  }
}

int ShownSlots(const TSlotCodes &codes) {
  return int(std::count_if(codes.begin(), codes.end(), [](uint8_t c) { return c != Online::kEmptyCode; }));
}

struct TShare {
  double percent = 0;
  int lines = 0;
  int quantities = 0;
  std::vector<double> paintMs;
};

// One run of the window for some seconds; the share of a core this process used.
TShare Run(bool trend, int seconds) {
  OpenOnlineviewWindow();
  TFormOnlineview *window = InstanceSlot<TFormOnlineview>().data();
  if (!window) Fail("no online window");
  // The first values line tells the codes; then the history is made full.
  QElapsedTimer waited;
  waited.start();
  while (window->LinesDecoded() == 0 && waited.elapsed() < 5000) RunFor(50);
  if (window->LinesDecoded() == 0) Fail("no values lines from vantorsim");
  TShare share;
  share.quantities = ShownSlots(window->Model().Codes());
  if (trend) {
    window->BtTrendClick();
    FillHistory(window->History(), window->Model().Codes(), window->ClockMsecs());
  }
  RunFor(1500); // settle: first paints, caches
  const int linesBefore = window->LinesDecoded();
  const int redrawsBefore = window->Redraws();
  TMeter meter;
  QElapsedTimer sincePaint;
  sincePaint.start();
  qint64 lastPaint = window->Trend()->LastPaintNs();
  while (meter.Wall() < seconds) {
    RunFor(20);
    if (window->Trend()->LastPaintNs() != lastPaint) {
      lastPaint = window->Trend()->LastPaintNs();
      share.paintMs.push_back(double(lastPaint) / 1e6);
    }
  }
  share.percent = 100.0 * meter.Cpu() / meter.Wall();
  share.lines = window->LinesDecoded() - linesBefore;
  if (trend && window->Redraws() == redrawsBefore) Fail("the trend was not redrawn");
  window->close();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  return share;
}

// Median paint of the trend with this many samples per slot (16 slots), as the widget times it.
double TrendPaintMs(int samples) {
  TTrendHistory history;
  TSlotCodes codes;
  for (int k = 0; k < Online::kSlots; ++k) codes[size_t(k)] = uint8_t(k);
  const qint64 now = qint64(samples) * 100 + 100;
  TSlotValues values {};
  for (int i = 0; i < samples; ++i) {
    for (int k = 0; k < Online::kSlots; ++k) values[size_t(k)] = 10.0 * k + std::sin(i * 0.01 + k);
    history.Add(now - qint64(samples - i) * 100, codes, values);
  }
  std::array<bool, Online::kSlots> chosen;
  chosen.fill(true);
  std::array<QString, Online::kSlots> names;
  for (int k = 0; k < Online::kSlots; ++k) names[size_t(k)] = QString("Q%1 unit").arg(k);
  TOnlineTrend trend;
  trend.resize(500, 260); // the window's trend at its default size
  trend.show();
  std::vector<double> ms;
  for (int i = 0; i < 31; ++i) {
    trend.SetData(&history, now, chosen, names, 0);
    trend.grab(); // paints into a pixmap of the widget's size
    if (i > 0) ms.push_back(double(trend.LastPaintNs()) / 1e6); // the first builds caches
  }
  return Median(ms);
}
} // namespace

int main(int argc, char **argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  const int seconds = argc > 1 ? std::max(2, atoi(argv[1])) : 8;

  std::vector<double> plain, withTrend, added, paints;
  int lines = 0, quantities = 0;
  {
    TSimProcess sim(kPort, {"--baud", "9600"});
    TGlb glb;
    glb.Settings.PortNumber = kPort;
    glb.OpenPort();
    if (!glb.Serial.IsOpen()) Fail("cannot open the simulated instrument");
    TFormMain main(glb);
    main.resize(ScaleToScreen(800), ScaleToScreen(560));
    main.show();
    for (int run = 0; run < kRuns; ++run) { // in turns, so drift hits both
      const TShare a = Run(false, seconds);
      const TShare b = Run(true, seconds);
      plain.push_back(a.percent);
      withTrend.push_back(b.percent);
      added.push_back(b.percent - a.percent);
      paints.insert(paints.end(), b.paintMs.begin(), b.paintMs.end());
      lines = b.lines;
      quantities = b.quantities;
    }
  }
  std::printf("online display in the real window, painting included; vantorsim --baud 9600 in another\n"
              "process; %d runs of %d s each way, taken in turns; %d quantities, %d values lines a run:\n",
              kRuns, seconds, quantities, lines);
  std::printf("  reference: display without trend   %6.2f %% of a core (median)\n", Median(plain));
  std::printf("  display with trend, full history    %6.2f %% of a core (median), ratio %.2f\n", Median(withTrend),
              Median(withTrend) / std::max(1e-9, Median(plain)));
  std::printf("  the trend adds                      %6.2f %% of a core (median of the differences; goal < 1 %%)\n",
              Median(added));
  std::printf("  trend paints in the window: %zu, median %.2f ms\n", paints.size(), Median(paints));

  const double one = TrendPaintMs(1);
  const double full = TrendPaintMs(TTrendHistory::kDefaultCapacity);
  std::printf("trend redraw, 16 slots, 500 x 260 pixels, median of 30 paints (grab: painting included):\n");
  std::printf("  reference: 1 sample per slot        %6.2f ms\n", one);
  std::printf("  10 minutes per slot                 %6.2f ms, ratio %.1f (goal < 3 ms)\n", full, full / one);
  return 0;
}
