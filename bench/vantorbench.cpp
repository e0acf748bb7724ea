// vantorbench: measures the link engine against an honest reference taken in the same run.
// The simulated instrument runs as its own process (the vantorsim program beside this one),
// as a real instrument would be another party on the line.
//   exchange     command/answer pairs through TGlb against a raw write/poll/read loop on the
//                same pseudo-terminal (no event loop, no engine): wall and CPU time per
//                exchange, the median of several runs, and the ratio (goal <= 1.25)
//   silent wait  CPU used while ReadAnswer waits out its 2 s time-out (goal < 1 %)
//   paced        exchanges with the instrument sending at 9600 baud against their wire time
// Build with -DVT_BENCH=ON (a release build: sanitizers distort every figure) and run
// bin/vantorbench. It prints figures and exits 0; it asserts nothing.
#include "bench_support.h"
#include "link/glb.h"
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <algorithm>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <fcntl.h>
#include <memory>
#include <poll.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>
#include <vector>

namespace {

constexpr int kPort = 7;

struct TFigures {
  double wallUs = 0; // per exchange
  double cpuUs = 0;
};

[[noreturn]] void Fail(const char *what) {
  std::fprintf(stderr, "vantorbench: %s\n", what);
  std::exit(1);
}

TFigures GlbExchanges(const QByteArray &identity, int count) {
  TGlb glb;
  glb.Settings.PortNumber = kPort;
  glb.OpenPort();
  if (!glb.Serial.IsOpen()) Fail("cannot open the simulated instrument");
  auto exchange = [&] {
    glb.SendCommand("R001\r");
    if (glb.ReadAnswer() != identity) Fail("wrong answer through TGlb");
  };
  for (int i = 0; i < 100; ++i) exchange();
  bench::TMeter meter;
  for (int i = 0; i < count; ++i) exchange();
  return {meter.Wall() * 1e6 / count, meter.Cpu() * 1e6 / count};
}

// The least a program can do: write the command, poll until the port is readable, read
// until CR. No event loop, no timers, no lamps.
class TRawPort {
public:
  explicit TRawPort(const QString &device) {
    fd_ = bench::OpenRawLine(device);
  }
  ~TRawPort() { ::close(fd_); }
  // Sends the command line and returns the answer line without its CR.
  QByteArray Exchange(const QByteArray &commandLine) {
    if (::write(fd_, commandLine.constData(), size_t(commandLine.size())) != commandLine.size())
      Fail("write failed");
    QByteArray line;
    for (;;) {
      pollfd p {fd_, POLLIN, 0};
      if (::poll(&p, 1, 2000) <= 0) Fail("no answer on the raw loop");
      char buffer[256];
      const ssize_t n = ::read(fd_, buffer, sizeof buffer);
      if (n > 0) {
        line.append(buffer, n);
        if (line.endsWith('\r')) break;
      }
    }
    line.chop(1);
    return line;
  }

private:
  int fd_ = -1;
};

TFigures RawExchanges(const QString &device, const QByteArray &identity, int count) {
  TRawPort port(device);
  auto exchange = [&] {
    if (port.Exchange("R001\r") != identity) Fail("wrong answer on the raw loop");
  };
  for (int i = 0; i < 100; ++i) exchange();
  bench::TMeter meter;
  for (int i = 0; i < count; ++i) exchange();
  return {meter.Wall() * 1e6 / count, meter.Cpu() * 1e6 / count};
}

double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  const size_t n = values.size();
  return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

void BenchExchange(int rounds, int count) {
  const QByteArray identity = "QMR VANTOR NT V1.10";
  bench::TSimProcess sim(kPort, {"--identity", QString::fromLatin1(identity)});
  std::vector<double> glbWall, rawWall, glbCpu, rawCpu, wallRatio, cpuRatio;
  for (int round = 0; round < rounds; ++round) { // taken in turns, so drift hits both
    const TFigures g = GlbExchanges(identity, count);
    const TFigures r = RawExchanges(sim.Device(), identity, count);
    glbWall.push_back(g.wallUs);
    rawWall.push_back(r.wallUs);
    glbCpu.push_back(g.cpuUs);
    rawCpu.push_back(r.cpuUs);
    wallRatio.push_back(g.wallUs / r.wallUs);
    cpuRatio.push_back(g.cpuUs / r.cpuUs);
  }
  std::printf("exchange (median of %d runs of %d, simulator in another process):\n", rounds, count);
  std::printf("  wall: engine %.1f us, raw loop %.1f us, ratio %.2f (goal <= 1.25)\n", Median(glbWall),
              Median(rawWall), Median(wallRatio));
  std::printf("  CPU:  engine %.1f us, raw loop %.1f us, ratio %.2f\n", Median(glbCpu), Median(rawCpu),
              Median(cpuRatio));
}

void BenchSilentWait() {
  bench::TSimProcess sim(kPort, {"--silent"});
  TGlb glb; // the program's own 100 ms tick: a 2 s time-out
  glb.Settings.PortNumber = kPort;
  glb.OpenPort();
  if (!glb.Serial.IsOpen()) Fail("cannot open the simulated instrument");
  bench::TMeter meter;
  glb.SendCommand("R001\r");
  glb.ReadAnswer();
  const double wall = meter.Wall(), cpu = meter.Cpu();
  if (glb.ErrorText.isEmpty()) Fail("the silent instrument answered");
  std::printf("silent wait: %.2f s wall, %.4f s CPU, %.2f %% (goal < 1 %%)\n", wall, cpu, 100 * cpu / wall);
}

void BenchPaced() {
  const QByteArray answers[] = {"QMR VANTOR NT V1.10", QByteArray(200, 'A')};
  constexpr int kRepeat = 5;
  for (const QByteArray &answer : answers) {
    bench::TSimProcess sim(kPort, {"--baud", "9600", "--identity", QString::fromLatin1(answer)});
    const int bytes = int(5 + answer.size() + 1); // "R001" CR both ways
    const double wire = bytes * 10.0 / 9600;
    double glbTotal = 0, rawTotal = 0;
    {
      TGlb glb;
      glb.Settings.PortNumber = kPort;
      glb.OpenPort();
      if (!glb.Serial.IsOpen()) Fail("cannot open the simulated instrument");
      for (int i = 0; i < kRepeat; ++i) {
        bench::TMeter meter;
        glb.SendCommand("R001\r");
        if (glb.ReadAnswer() != answer) Fail("wrong paced answer through TGlb");
        glbTotal += meter.Wall();
      }
    }
    {
      TRawPort port(sim.Device());
      for (int i = 0; i < kRepeat; ++i) {
        bench::TMeter meter;
        if (port.Exchange("R001\r") != answer) Fail("wrong paced answer on the raw loop");
        rawTotal += meter.Wall();
      }
    }
    const double glb = glbTotal / kRepeat, raw = rawTotal / kRepeat;
    std::printf("paced R001 (%d bytes): engine %.1f ms, raw loop %.1f ms, wire %.1f ms, engine/wire %.3f "
                "(goal <= 1.05), engine/raw %.3f\n",
                bytes, glb * 1e3, raw * 1e3, wire * 1e3, glb / wire, glb / raw);
  }
}

} // namespace

int main(int argc, char **argv) {
  QCoreApplication app(argc, argv);
  // "vantorbench quick": fewer rounds (a smoke run); "vantorbench profile": engine
  // exchanges only, many of them, for a profiler.
  const QByteArray mode = argc > 1 ? QByteArray(argv[1]) : QByteArray();
  const bool quick = mode == "quick";
  if (mode == "profile") {
    bench::TSimProcess sim(kPort, {});
    const TFigures g = GlbExchanges("QMR VANTOR NT V1.10", 30000);
    std::printf("engine: %.1f us wall, %.1f us CPU per exchange\n", g.wallUs, g.cpuUs);
    return 0;
  }
  if (mode == "profile-raw") {
    bench::TSimProcess sim(kPort, {});
    const TFigures r = RawExchanges(sim.Device(), "QMR VANTOR NT V1.10", 30000);
    std::printf("raw loop: %.1f us wall, %.1f us CPU per exchange\n", r.wallUs, r.cpuUs);
    return 0;
  }
  BenchExchange(quick ? 3 : 7, quick ? 1000 : 3000);
  BenchSilentWait();
  BenchPaced();
  return 0;
}
