// vantorbench_live: the live views against references taken in the same run.
//   online   CPU time of the online display's 100 ms tick (read, decode, labels, trend)
//            while the simulated instrument sends values lines back to back at 115200 baud,
//            as a share of a core, against a tick that only drains the port (the least any
//            reader must do); both ticks are timed on the thread's own CPU clock, so the
//            simulator (in the same process) does not count
//   trend    one redraw of the trend chart (series update and painting) with 10 minutes of
//            history for 16 slots, against the same chart holding one sample per slot
// Build with -DVT_BENCH=ON (a release build) and run bin/vantorbench_live. It prints
// figures and exits 0; it asserts nothing.
#include "ui/child_window.h"
#include "app/main_window.h"
#include "link/glb.h"
#include "live/online_trend_widget.h"
#include "live/onlineview_window.h"
#include "sim/sim_instrument.h"
#include "sim/sim_live.h"
#include <QApplication>
#include <QElapsedTimer>
#include <QMdiArea>
#include <QTimer>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <vector>

namespace {
constexpr int kPort = 7;
constexpr int kSeconds = 3;

double CpuSeconds() {
  timespec ts {};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
  return double(ts.tv_sec) + double(ts.tv_nsec) / 1e9;
}

double ThreadCpuSeconds() {
  timespec ts {};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
  return double(ts.tv_sec) + double(ts.tv_nsec) / 1e9;
}

void RunFor(int milliseconds) {
  QElapsedTimer t;
  t.start();
  while (t.elapsed() < milliseconds) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
}

struct TRun {
  double tickCpu = 0; // inside the reader's ticks
  double cpu = 0;
  double wall = 0;
  int linesSent = 0;
  int linesShown = 0;
};

// One run with the instrument streaming; the reader is either the online display (with or
// without its trend) or a plain drain on a 100 ms timer.
TRun Stream(bool display, bool trend) {
  TSimInstrument sim;
  SetPortOverride(kPort, sim.DevicePath());
  TSimLive *live = TSimLive::Of(sim);
  live->SetOnlinePeriod(0);
  live->SetNamesEvery(0);
  sim.SetBaudPacing(115200);
  TGlb glb;
  glb.Settings.PortNumber = kPort;
  glb.OpenPort();
  // The instrument runs at 115200 baud, and so does the port.
  glb.SendCommand("W90505\r");
  glb.BaudRate() = 115200;
  glb.OpenPort();
  TRun run;
  {
    TFormMain main(glb);
    main.resize(1000, 800);
    main.show();
    QTimer tick;
    TFormOnlineview *window = nullptr;
    if (display) {
      OpenOnlineviewWindow();
      window = InstanceSlot<TFormOnlineview>().data();
      window->Timer1->stop(); // its tick is driven (and timed) below
      if (trend) window->BtTrendClick();
    } else {
      glb.SendCommand("W904\r");
    }
    bool measuring = false;
    QObject::connect(&tick, &QTimer::timeout, [&] {
      const double t0 = ThreadCpuSeconds();
      if (window) {
        window->Timer1Timer();
      } else {
        char buffer[4096];
        while (glb.Serial.DataAvailable()) glb.Serial.ReadBuffer(buffer, int(sizeof buffer));
      }
      if (measuring) run.tickCpu += ThreadCpuSeconds() - t0;
    });
    tick.start(100);
    RunFor(500); // settle
    const int sentBefore = live->ValuesLinesSent();
    const int decodedBefore = window ? window->LinesDecoded() : 0;
    const double cpu0 = CpuSeconds();
    QElapsedTimer wall;
    wall.start();
    measuring = true;
    RunFor(kSeconds * 1000);
    measuring = false;
    run.cpu = CpuSeconds() - cpu0;
    run.wall = double(wall.nsecsElapsed()) / 1e9;
    run.linesSent = live->ValuesLinesSent() - sentBefore;
    run.linesShown = window ? window->LinesDecoded() - decodedBefore : 0;
    if (window) window->close();
  }
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  SetPortOverride(kPort, {});
  return run;
}

double MedianMs(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2] * 1000.0;
}

// Redraw and paint of the trend with the given number of samples per slot.
std::pair<double, double> TrendRedraw(int samples) {
  TTrendHistory history(TTrendHistory::kDefaultCapacity);
  TSlotCodes codes;
  for (int k = 0; k < Online::kSlots; ++k) codes[size_t(k)] = k;
  TSlotValues values {};
  for (int i = 0; i < samples; ++i) {
    for (int k = 0; k < Online::kSlots; ++k) values[size_t(k)] = 10.0 * k + std::sin(i * 0.01 + k);
    history.Add(qint64(i) * 100, codes, values);
  }
  std::array<bool, Online::kSlots> chosen;
  chosen.fill(true);
  std::array<QString, Online::kSlots> names;
  for (int k = 0; k < Online::kSlots; ++k) names[size_t(k)] = QString("Q%1").arg(k);
  TOnlineTrend trend;
  trend.resize(800, 300);
  trend.show();
  const qint64 now = qint64(samples) * 100;
  std::vector<double> update, whole;
  for (int i = 0; i < 21; ++i) {
    const double t0 = CpuSeconds();
    trend.Redraw(history, now, chosen, names);
    const double t1 = CpuSeconds();
    trend.grab(); // paints the chart
    const double t2 = CpuSeconds();
    if (i == 0) continue; // first paint builds caches
    update.push_back(t1 - t0);
    whole.push_back(t2 - t0);
  }
  return {MedianMs(update), MedianMs(whole)};
}
} // namespace

int main(int argc, char **argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);

  const TRun reference = Stream(false, false);
  const TRun plain = Stream(true, false);
  const TRun withTrend = Stream(true, true);
  auto share = [](const TRun &r) { return 100.0 * r.tickCpu / r.wall; };
  std::printf("online display, values lines back to back at 115200 baud, %d s each (%d lines/s):\n", kSeconds,
              int(plain.linesSent / plain.wall));
  std::printf("  reference tick (drain only)   %6.3f %% of a core\n", share(reference));
  std::printf("  display tick                  %6.3f %% of a core (ratio %.1f), %d of %d lines decoded\n",
              share(plain), plain.tickCpu / reference.tickCpu, plain.linesShown, plain.linesSent);
  std::printf("  display tick with trend       %6.3f %% of a core (ratio %.1f)\n", share(withTrend),
              withTrend.tickCpu / reference.tickCpu);
  std::printf(
      "  whole process (simulator included): reference %.1f %%, display %.1f %%, with trend %.1f %%\n",
      100.0 * reference.cpu / reference.wall, 100.0 * plain.cpu / plain.wall,
      100.0 * withTrend.cpu / withTrend.wall);

  const auto [refUpdate, refWhole] = TrendRedraw(1);
  const auto [fullUpdate, fullWhole] = TrendRedraw(TTrendHistory::kDefaultCapacity);
  std::printf("trend chart, 16 slots:\n");
  std::printf("  1 sample per slot        update %6.2f ms, update and paint %6.2f ms\n", refUpdate, refWhole);
  std::printf("  10 minutes per slot      update %6.2f ms, update and paint %6.2f ms (ratio %.1f)\n",
              fullUpdate, fullWhole, fullWhole / refWhole);
  return 0;
}
