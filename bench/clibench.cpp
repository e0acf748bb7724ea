// vantorbench_cli: the command line as a user runs it, against the wire time of the bytes
// that crossed. vantorsim --baud 9600 runs in a process of its own, vantorctl in another; the
// wall time of each vantorctl run (start to exit) is divided by the time the bytes it sent and
// received take at 9600 baud (10 bits a byte). Both are counted by vantorctl's link and
// printed with its -v output, together with the time spent in the waits the protocol demands
// after the service login and at a transfer's start (Drain: 100 ms each); the figure without
// those waits stands beside. The start of vantorctl itself (its help text, no port) is
// printed as the reference for the fixed cost of a run. Median of five runs each.
// Build with -DVT_BENCH=ON and run bin/vantorbench_cli [runs]. It prints figures; it asserts
// nothing. The download alone takes over a minute a run at 9600 baud.
#include "bench_support.h"
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

using namespace bench;

namespace {
constexpr int kPort = 7;
int gRuns = 5; // "vantorbench_cli N": N runs each (at least 5 for the median the goals ask for)
constexpr double kBaud = 9600;

struct TRun {
  double wall = 0, drain = 0, wire = 0;
};

QString Program(const char *name) { return QCoreApplication::applicationDirPath() + "/" + name; }

TRun RunCtl(const QString &device, const QStringList &arguments) {
  QProcess ctl;
  ctl.setProgram(Program("vantorctl"));
  ctl.setArguments(QStringList {"--device", device, "-v"} + arguments);
  QElapsedTimer wall;
  wall.start();
  ctl.start();
  if (!ctl.waitForFinished(600000) || ctl.exitCode() != 0) {
    std::fprintf(stderr, "%s", ctl.readAllStandardError().constData());
    Fail("vantorctl failed");
  }
  TRun run;
  run.wall = double(wall.nsecsElapsed()) / 1e9;
  static const QRegularExpression totals("link totals: (\\d+) bytes sent, (\\d+) bytes received, (\\d+) ms");
  const QRegularExpressionMatch m = totals.match(QString::fromLocal8Bit(ctl.readAllStandardError()));
  if (!m.hasMatch()) Fail("vantorctl -v printed no link totals");
  run.wire = (m.captured(1).toDouble() + m.captured(2).toDouble()) * 10.0 / kBaud;
  run.drain = m.captured(3).toDouble() / 1000.0;
  return run;
}

double StartUp() {
  std::vector<double> walls;
  for (int i = 0; i < gRuns; ++i) {
    QProcess ctl;
    QElapsedTimer wall;
    wall.start();
    ctl.start(Program("vantorctl"), {"--help"});
    ctl.waitForFinished(60000);
    walls.push_back(double(wall.nsecsElapsed()) / 1e9);
  }
  return Median(walls);
}
} // namespace

int main(int argc, char **argv) {
  QCoreApplication app(argc, argv);
  if (argc > 1) gRuns = std::max(1, atoi(argv[1]));
  QTemporaryDir dir;
  struct TTask {
    const char *name;
    QStringList arguments;
  };
  const TTask tasks[] = {
      {"views read", {"views", "read", dir.filePath("views.vtb")}},
      {"fuel read", {"fuel", "read", dir.filePath("fuel.ftb")}},
      {"1,000-record download", {"memory", "download", "5", dir.filePath("data.dbf")}},
  };
  std::printf("command line against vantorsim --baud 9600 (another process), wall time of vantorctl from start\n"
              "to exit divided by the wire time of the bytes that crossed, median of %d runs:\n",
              gRuns);
  std::printf("  reference: vantorctl start and exit without a port: %.0f ms\n", StartUp() * 1000);
  for (const TTask &task : tasks) {
    std::vector<double> walls, wires, ratios, bare;
    double drain = 0;
    {
      TSimProcess sim(kPort, {"--baud", "9600"});
      for (int i = 0; i < gRuns; ++i) {
        const TRun run = RunCtl(sim.Device(), task.arguments);
        walls.push_back(run.wall);
        wires.push_back(run.wire);
        ratios.push_back(run.wall / run.wire);
        bare.push_back((run.wall - run.drain) / run.wire);
        drain = run.drain;
      }
    }
    std::printf("  %-22s wall %7.2f s, wire %7.2f s, ratio %.3f; demanded waits %.2f s, without them %.3f\n",
                task.name, Median(walls), Median(wires), Median(ratios), drain, Median(bare));
  }
  return 0;
}
