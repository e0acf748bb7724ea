/*
 * Finds the ports with an instrument behind them. Each candidate port from the port map is first
 * checked without opening it: a live lock holder or missing read-write access ends the check. It
 * is then opened briefly in a helper thread, which separates absent devices and hanging opens from
 * usable ones, and only then probed through the link object. ScanPort borrows the link's port: it
 * closes whatever is open, probes, and puts back the port number and open state it found.
 * ScanPorts walks ScanCandidates in port order and hands each listed result to the callback as
 * soon as it is known.
 */
#include "link/port_scan.h"
#include "common/text_helpers.h"
#include "link/glb.h"
#include "link/serial.h"
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <atomic>
#include <cerrno>
#include <condition_variable>
#include <cstring>
#include <fcntl.h>
#include <memory>
#include <mutex>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <thread>
#include <unistd.h>

namespace {
// Ports 97 to 99 have no fixed device, so they become candidates only when the settings or this
// run name an existing device for them.
constexpr int kLastPort = 99;

// The open of a device, in a thread of its own so that a driver that blocks in open (a
// modem line waiting for carrier) cannot hold the search. The descriptor is closed at once:
// this only finds out whether the port can be opened.
struct TOpenTry {
  std::mutex Mutex;
  std::condition_variable Done;
  bool Finished = false;
  int Error = 0;
};

// 0 when the device opened, else errno; ETIMEDOUT when the open did not return in time.
int TryOpen(const QString &device) {
  // Shared ownership: when the wait gives up, the detached thread may still return from open later
  // and write here, so the state must outlive this call.
  auto attempt = std::make_shared<TOpenTry>();
  const QByteArray path = QFile::encodeName(device);
  std::thread([attempt, path] {
    const int fd = ::open(path.constData(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    const int error = fd < 0 ? errno : 0;
    if (fd >= 0) ::close(fd);
    std::lock_guard lock(attempt->Mutex);
    attempt->Error = error;
    attempt->Finished = true;
    attempt->Done.notify_all();
  }).detach();
  std::unique_lock lock(attempt->Mutex);
  // False only when Finished is still unset after kPortOpenGiveUpMs (1000 ms); the thread is then
  // left blocked in open, and its result is never read.
  if (!attempt->Done.wait_for(lock, std::chrono::milliseconds(kPortOpenGiveUpMs),
                              [&attempt] { return attempt->Finished; }))
    return ETIMEDOUT;
  return attempt->Error;
}

// Named means the device differs from the fixed mapping: a settings entry Ports/COM3 = /dev/pts/4
// gives /dev/pts/4 instead of /dev/ttyS2.
bool NamedBySettingsOrRun(int port) { return DeviceForPort(port) != DefaultDeviceForPort(port); }

QByteArray Reason(int error) {
  switch (error) {
  case EACCES:
  case EPERM: return "not permitted (is the user in the dialout group?)";
  case EBUSY: return "in use by another program";
  case ETIMEDOUT: return "open hangs, given up";
  default: return "cannot open: " + QByteArray(strerror(error));
  }
}
} // namespace

QByteArray TPortScanResult::Line() const {
  return "COM" + QByteArray::number(Port) + ' ' + QFile::encodeName(Device) + ' ' + Text;
}

QString DefaultDeviceForPort(int port) {
  // COM1 gives /dev/ttyS0, COM34 gives /dev/ttyUSB1 (34 - 33) and COM65 gives /dev/ttyACM0; port 0
  // and ports above 96 give an empty string.
  if (port >= 1 && port <= 32) return QString("/dev/ttyS%1").arg(port - 1);
  if (port >= 33 && port <= 64) return QString("/dev/ttyUSB%1").arg(port - 33);
  if (port >= 65 && port <= 96) return QString("/dev/ttyACM%1").arg(port - 65);
  return {};
}

bool IsPseudoTerminal(const QString &device) {
  struct stat st {};
  if (::stat(QFile::encodeName(device).constData(), &st) != 0 || !S_ISCHR(st.st_mode)) return false;
  // Unix98 slaves have majors 136 to 143; the old BSD slaves major 3.
  const unsigned m = major(st.st_rdev);
  return (m >= 136 && m <= 143) || m == 3;
}

QList<int> ScanCandidates() {
  QList<int> ports;
  for (int port = 1; port <= kLastPort; ++port) {
    const QString device = DeviceForPort(port);
    // A port whose device node does not exist is skipped without any access to it.
    if (device.isEmpty() || !QFileInfo::exists(device)) continue;
    if (IsPseudoTerminal(device) && !NamedBySettingsOrRun(port)) continue;
    ports << port;
  }
  return ports;
}

TPortScanResult ScanPort(TGlb &glb, int port) {
  TPortScanResult result;
  result.Port = port;
  result.Device = DeviceForPort(port);
  const QByteArray path = QFile::encodeName(result.Device);
  // Held by another program: named, never opened.
  if (const qint64 holder = PortLockHolder(result.Device)) {
    result.State = TPortScanState::InUse;
    result.Text = "in use by process " + QByteArray::number(holder);
    return result;
  }
  // Checked before opening, so a port the user may not use gets the dialout hint and is never
  // opened.
  if (::access(path.constData(), R_OK | W_OK) != 0) {
    result.State = TPortScanState::NotPermitted;
    result.Text = Reason(EACCES);
    return result;
  }
  if (const int error = TryOpen(result.Device)) {
    // The node exists but nothing answers behind it (no UART, unplugged adapter); ScanPorts leaves
    // such ports out of its list.
    if (error == ENXIO || error == ENODEV || error == ENOENT || error == EIO) {
      result.State = TPortScanState::Absent;
      return result;
    }
    // A hang (ETIMEDOUT from TryOpen) and a busy device get their own states; every other errno
    // counts as a plain failure.
    result.State = error == ETIMEDOUT ? TPortScanState::OpenHangs
                   : error == EBUSY   ? TPortScanState::InUse
                                      : TPortScanState::OpenFailed;
    result.Text = Reason(error);
    return result;
  }
  // The probe may leave the link on the scanned port, so the configured number and the open state
  // are saved here to be restored below.
  const int before = glb.Settings.PortNumber;
  const bool wasOpen = glb.Serial.IsOpen();
  glb.ClosePort();
  const bool found = glb.ProbeInstrument(port);
  // Read right after the probe, before ClosePort and OpenPort below can replace it.
  const int openError = glb.Serial.LastOpenError();
  if (found) {
    result.State = TPortScanState::Found;
    result.Text = TrimSpaces(glb.LastAnswer);
  } else if (openError != 0) {
    result.State = openError == EBUSY ? TPortScanState::InUse : TPortScanState::OpenFailed;
    result.Text = glb.Serial.OpenErrorText();
  } else {
    result.State = TPortScanState::NoAnswer;
    result.Text = "no answer";
  }
  // Restores the link: the scanned port is closed, the old number is put back, and that port is
  // reopened only if it was open before the scan.
  glb.ClosePort();
  glb.Settings.PortNumber = before;
  if (wasOpen) glb.OpenPort();
  return result;
}

QList<TPortScanResult> ScanPorts(TGlb &glb, const std::function<void(const TPortScanResult &)> &done) {
  QList<TPortScanResult> results;
  for (int port : ScanCandidates()) {
    const TPortScanResult result = ScanPort(glb, port);
    // Absent ports are neither returned nor passed to done.
    if (result.State == TPortScanState::Absent) continue;
    results << result;
    if (done) done(result);
  }
  return results;
}
