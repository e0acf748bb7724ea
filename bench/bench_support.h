#pragma once
// What the benchmarks share: the vantorsim program in a process of its own, clocks, medians.
#include "link/serial.h"
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QStringList>
#include <algorithm>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <fcntl.h>
#include <termios.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace bench {

[[noreturn]] inline void Fail(const char *what) {
  std::fprintf(stderr, "%s: %s\n", qPrintable(QCoreApplication::applicationName()), what);
  std::exit(1);
}

inline double CpuSeconds() {
  timespec ts {};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
  return double(ts.tv_sec) + double(ts.tv_nsec) / 1e9;
}

inline double Median(std::vector<double> values) {
  if (values.empty()) return 0;
  std::sort(values.begin(), values.end());
  const size_t n = values.size();
  return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

// Wall and CPU time of a stretch of work (CPU of this process only).
class TMeter {
public:
  TMeter() : cpu_(CpuSeconds()) { wall_.start(); }
  double Wall() const { return double(wall_.nsecsElapsed()) / 1e9; }
  double Cpu() const { return CpuSeconds() - cpu_; }

private:
  QElapsedTimer wall_;
  double cpu_;
};

// A descriptor on the instrument's line in raw mode, as a plain loop without the program's
// engine uses it: VMIN=1, so a read of 0 is a hang-up and "nothing yet" is EAGAIN.
inline int OpenRawLine(const QString &device) {
  const int fd = ::open(QFile::encodeName(device).constData(), O_RDWR | O_NOCTTY | O_NONBLOCK);
  if (fd < 0) Fail("cannot open the pseudo-terminal");
  termios tio {};
  ::tcgetattr(fd, &tio);
  ::cfmakeraw(&tio);
  tio.c_cc[VMIN] = 1;
  tio.c_cc[VTIME] = 0;
  ::tcsetattr(fd, TCSANOW, &tio);
  return fd;
}

// The vantorsim program in a process of its own (as a real instrument is another party on
// the line), attached as COM<port>, stopped by its own process id when done. Started with
// fork/exec rather than QProcess: QProcess would add its pipes and process descriptor to this
// process's event loop, a cost the program does not have.
class TSimProcess {
public:
  TSimProcess(int port, const QStringList &arguments) : port_(port) {
    const QByteArray program = QFile::encodeName(QCoreApplication::applicationDirPath() + "/vantorsim");
    QList<QByteArray> words {program};
    for (const QString &a : arguments) words << a.toLocal8Bit();
    std::vector<char *> argv;
    for (QByteArray &w : words) argv.push_back(w.data());
    argv.push_back(nullptr);
    int out[2];
    if (::pipe(out) != 0) Fail("no pipe");
    pid_ = ::fork();
    if (pid_ < 0) Fail("cannot fork");
    if (pid_ == 0) {
      ::dup2(out[1], STDOUT_FILENO);
      ::close(out[0]);
      ::close(out[1]);
      ::execv(program.constData(), argv.data());
      ::_exit(127);
    }
    ::close(out[1]);
    QByteArray line;
    char c = 0;
    while (::read(out[0], &c, 1) == 1 && c != '\n') line += c;
    ::close(out[0]); // the simulator writes nothing more
    if (line.isEmpty()) Fail("vantorsim printed no device (it is built beside the benchmarks)");
    device_ = QString::fromLocal8Bit(line);
    SetPortOverride(port_, device_);
  }
  ~TSimProcess() {
    SetPortOverride(port_, {});
    ::kill(pid_, SIGTERM);
    ::waitpid(pid_, nullptr, 0);
  }
  TSimProcess(const TSimProcess &) = delete;
  TSimProcess &operator=(const TSimProcess &) = delete;
  QString Device() const { return device_; }

private:
  int port_;
  pid_t pid_ = -1;
  QString device_;
};

} // namespace bench
