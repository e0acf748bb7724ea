// vantorbench: measures the link engine against references taken in the same run.
//   exchange     command/answer pairs through TGlb against a plain write/read loop, both
//                talking to the in-process simulated instrument on a pseudo-terminal
//   silent wait  CPU used while ReadAnswer waits out its time-out on a silent line
//   paced        exchanges with the instrument sending at 9600 baud against their wire time
// Build with -DVT_BENCH=ON (a release build: sanitizers distort every figure) and run
// bin/vantorbench. It prints figures and exits 0; it asserts nothing.
#include "link/glb.h"
#include "sim/sim_instrument.h"
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QSocketNotifier>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <fcntl.h>
#include <memory>
#include <termios.h>
#include <unistd.h>

namespace {

constexpr int kPort = 7;

double CpuSeconds() {
  timespec ts {};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
  return double(ts.tv_sec) + double(ts.tv_nsec) / 1e9;
}

// Wall and CPU time of a stretch of work.
class TMeter {
public:
  TMeter() : cpu_(CpuSeconds()) { wall_.start(); }
  double Wall() const { return double(wall_.nsecsElapsed()) / 1e9; }
  double Cpu() const { return CpuSeconds() - cpu_; }

private:
  QElapsedTimer wall_;
  double cpu_;
};

struct TFigures {
  double wallUs = 0; // per exchange
  double cpuUs = 0;
};

[[noreturn]] void Fail(const char *what) {
  std::fprintf(stderr, "vantorbench: %s\n", what);
  std::exit(1);
}

TFigures GlbExchanges(TSimInstrument &sim, int count) {
  TGlb glb;
  glb.Settings.PortNumber = kPort;
  glb.OpenPort();
  if (!glb.Serial.IsOpen()) Fail("cannot open the simulated instrument");
  auto exchange = [&] {
    glb.SendCommand("R001\r");
    if (glb.ReadAnswer() != sim.State.Identity) Fail("wrong answer through TGlb");
  };
  for (int i = 0; i < 100; ++i) exchange();
  TMeter meter;
  for (int i = 0; i < count; ++i) exchange();
  TFigures f {meter.Wall() * 1e6 / count, meter.Cpu() * 1e6 / count};
  glb.Serial.Close();
  return f;
}

// The least a program can do on the same pseudo-terminal with the simulator in the same
// thread: write the command, then read, and when nothing is there let the event loop run
// (the simulator answers from it) until the port is readable.
class TPlainPort {
public:
  explicit TPlainPort(const QString &device) {
    fd_ = ::open(QFile::encodeName(device).constData(), O_RDWR | O_NOCTTY | O_NONBLOCK);
    if (fd_ < 0) Fail("cannot open the pseudo-terminal");
    termios tio {};
    ::tcgetattr(fd_, &tio);
    ::cfmakeraw(&tio);
    tio.c_cc[VMIN] = 1;
    tio.c_cc[VTIME] = 0;
    ::tcsetattr(fd_, TCSANOW, &tio);
    readable_ = std::make_unique<QSocketNotifier>(fd_, QSocketNotifier::Read);
  }
  ~TPlainPort() {
    readable_.reset();
    ::close(fd_);
  }
  // Sends the command line and returns the answer line without its CR.
  QByteArray Exchange(const QByteArray &commandLine) {
    if (::write(fd_, commandLine.constData(), size_t(commandLine.size())) != commandLine.size())
      Fail("write failed");
    QByteArray line;
    for (;;) {
      char buffer[256];
      const ssize_t n = ::read(fd_, buffer, sizeof buffer);
      if (n > 0) {
        line.append(buffer, n);
        if (line.endsWith('\r')) break;
      } else {
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
      }
    }
    line.chop(1);
    return line;
  }

private:
  int fd_ = -1;
  std::unique_ptr<QSocketNotifier> readable_;
};

TFigures PlainExchanges(TSimInstrument &sim, int count) {
  TPlainPort port(sim.DevicePath());
  auto exchange = [&] {
    if (port.Exchange("R001\r") != sim.State.Identity) Fail("wrong answer on the plain loop");
  };
  for (int i = 0; i < 100; ++i) exchange();
  TMeter meter;
  for (int i = 0; i < count; ++i) exchange();
  return {meter.Wall() * 1e6 / count, meter.Cpu() * 1e6 / count};
}

void BenchExchange() {
  TSimInstrument sim;
  if (!sim.IsValid()) Fail("no pseudo-terminal");
  SetPortOverride(kPort, sim.DevicePath());
  constexpr int kCount = 5000;
  TFigures glb {1e9, 1e9}, plain {1e9, 1e9};
  for (int round = 0; round < 3; ++round) { // the best of three, taken in turns
    const TFigures g = GlbExchanges(sim, kCount);
    const TFigures p = PlainExchanges(sim, kCount);
    glb = {std::min(glb.wallUs, g.wallUs), std::min(glb.cpuUs, g.cpuUs)};
    plain = {std::min(plain.wallUs, p.wallUs), std::min(plain.cpuUs, p.cpuUs)};
  }
  std::printf("exchange: glb %.1f us, plain %.1f us, ratio %.2f (goal <= 1.5)\n", glb.wallUs, plain.wallUs,
              glb.wallUs / plain.wallUs);
  std::printf("exchange CPU: glb %.1f us, plain %.1f us, ratio %.2f; %.0f exchanges/s through TGlb\n",
              glb.cpuUs, plain.cpuUs, glb.cpuUs / plain.cpuUs, 1e6 / glb.wallUs);
  SetPortOverride(kPort, {});
}

void BenchSilentWait() {
  TSimInstrument sim;
  SetPortOverride(kPort, sim.DevicePath());
  TGlb glb; // the program's own 100 ms tick
  glb.Settings.PortNumber = kPort;
  glb.OpenPort();
  if (!glb.Serial.IsOpen()) Fail("cannot open the simulated instrument");
  sim.SetSilent(true);
  TMeter meter;
  glb.SendCommand("R001\r");
  glb.ReadAnswer();
  const double wall = meter.Wall(), cpu = meter.Cpu();
  if (glb.ErrorText.isEmpty()) Fail("the silent instrument answered");
  std::printf("silent wait: %.2f s wall, %.4f s CPU, %.2f %% (goal < 1 %%)\n", wall, cpu, 100 * cpu / wall);
  SetPortOverride(kPort, {});
}

void BenchPaced() {
  TSimInstrument sim;
  SetPortOverride(kPort, sim.DevicePath());
  sim.AddHandler("R999", [](const QByteArray &) { return TSimInstrument::TAnswer(QByteArray(200, 'A')); });
  sim.SetBaudPacing(9600);
  const struct {
    QByteArray command;
    QByteArray answer;
  } cases[] = {{"R001", sim.State.Identity}, {"R999", QByteArray(200, 'A')}};
  constexpr int kRepeat = 10;
  for (const auto &c : cases) {
    const int bytes = int(c.command.size() + 1 + c.answer.size() + 1); // both ways, CRs included
    const double wire = bytes * 10.0 / 9600;
    double glbTotal = 0, plainTotal = 0;
    {
      TGlb glb;
      glb.Settings.PortNumber = kPort;
      glb.OpenPort();
      if (!glb.Serial.IsOpen()) Fail("cannot open the simulated instrument");
      for (int i = 0; i < kRepeat; ++i) {
        TMeter meter;
        glb.SendCommand(c.command + '\r');
        if (glb.ReadAnswer() != c.answer) Fail("wrong paced answer through TGlb");
        glbTotal += meter.Wall();
      }
    }
    {
      TPlainPort port(sim.DevicePath());
      for (int i = 0; i < kRepeat; ++i) {
        TMeter meter;
        if (port.Exchange(c.command + '\r') != c.answer) Fail("wrong paced answer on the plain loop");
        plainTotal += meter.Wall();
      }
    }
    const double glb = glbTotal / kRepeat, plain = plainTotal / kRepeat;
    std::printf(
        "paced %s (%d bytes): glb %.1f ms, plain %.1f ms, wire %.1f ms, glb/wire %.3f (goal <= 1.05), "
        "glb/plain %.3f\n",
        c.command.constData(), bytes, glb * 1e3, plain * 1e3, wire * 1e3, glb / wire, glb / plain);
  }
  SetPortOverride(kPort, {});
}

} // namespace

int main(int argc, char **argv) {
  QCoreApplication app(argc, argv);
  BenchExchange();
  BenchSilentWait();
  BenchPaced();
  return 0;
}
