// backupbench: a backup of every table against the sum of the tables' own reads, both
// measured in the same run against the simulated instrument at 9600 baud with real byte
// timing (vantorsim in a process of its own, as a real instrument is another party on the
// line). Prints the median of a few rounds and the ratio (goal <= 1.10); asserts nothing.
// Build with -DVT_BENCH=ON (a release build) and run bin/backupbench.
#include "link/glb.h"
#include "link/serial.h"
#include "tables/instrument_backup.h"
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <vector>

namespace {
constexpr int kPort = 7;
constexpr int kRounds = 3;

double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}
} // namespace

int main(int argc, char **argv) {
  QCoreApplication app(argc, argv);
  QTemporaryDir settings;
  qputenv("XDG_CONFIG_HOME", settings.path().toLocal8Bit());
  QProcess sim;
  sim.start(QCoreApplication::applicationDirPath() + "/vantorsim", {"--baud", "9600"});
  if (!sim.waitForReadyRead(10000)) {
    std::fprintf(stderr, "backupbench: vantorsim did not start\n");
    return 1;
  }
  const QString device = QString::fromLocal8Bit(sim.readLine()).trimmed();
  SetPortOverride(kPort, device);
  TGlb glb;
  glb.Settings.PortNumber = kPort;
  glb.Settings.BaudRate = 9600;
  glb.OpenPort();
  if (!glb.Serial.IsOpen()) {
    std::fprintf(stderr, "backupbench: cannot open %s\n", qPrintable(device));
    return 1;
  }

  std::vector<double> reads, backups;
  QTemporaryDir scratch;
  for (int round = 0; round < kRounds; ++round) {
    QElapsedTimer t;
    double sum = 0;
    for (const TTableDeclaration &d : TableDeclarations()) {
      auto data = d.Create();
      t.start();
      const TTransferResult result = data->Read(glb);
      sum += double(t.nsecsElapsed()) / 1e9;
      if (!result.Complete()) {
        std::fprintf(stderr, "backupbench: %s: %s\n", d.Title.constData(), result.Problem(glb).constData());
        return 1;
      }
    }
    reads.push_back(sum);
    t.start();
    const TBackupOutcome outcome =
        BackupInstrument(glb, QDir(scratch.path()).filePath(QString::number(round)));
    backups.push_back(double(t.nsecsElapsed()) / 1e9);
    if (!outcome.Ok) {
      std::fprintf(stderr, "backupbench: %s\n", outcome.Problem.constData());
      return 1;
    }
  }
  const double r = Median(reads), b = Median(backups);
  std::printf("sum of the seven reads  %.3f s\nbackup                  %.3f s\nratio                   %.3f "
              "(goal <= 1.10)\n",
              r, b, b / r);
  glb.ClosePort();
  sim.kill();
  sim.waitForFinished();
  return 0;
}
