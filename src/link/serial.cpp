#include "link/serial.h"
#include "link/settings.h"
#include <QFileInfo>
#include <QHash>
#include <QLoggingCategory>
#include <QSettings>
#include <QSocketNotifier>
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

Q_LOGGING_CATEGORY(lcSerial, "vantor.serial")

namespace {
QHash<int, QString> gPortOverrides;

speed_t SpeedCode(int baud) {
  switch (baud) {
  case 1200: return B1200;
  case 2400: return B2400;
  case 4800: return B4800;
  case 9600: return B9600;
  case 19200: return B19200;
  case 38400: return B38400;
  case 57600: return B57600;
  case 115200: return B115200;
  case 230400: return B230400;
  default: return 0;
  }
}

// --- Lock files -----------------------------------------------------------------------

QString gLockFolderOverride;

QString LockFolder() {
  const QStringList candidates = gLockFolderOverride.isEmpty() ? QStringList {"/var/lock", "/run/lock"}
                                                               : QStringList {gLockFolderOverride};
  for (const QString &folder : candidates)
    if (QFileInfo(folder).isDir()) return folder;
  return {};
}

// The PID in a lock file: ten characters of ASCII (the usual form) or, from old programs,
// a binary int of four bytes. -1 when the file holds neither.
qint64 ReadLockPid(const QString &path) {
  const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) return -1;
  char buffer[32] = {};
  const ssize_t n = ::read(fd, buffer, sizeof buffer - 1);
  ::close(fd);
  if (n == 4) {
    int binary = 0;
    memcpy(&binary, buffer, 4);
    if (binary > 0 && QByteArray(buffer, 4).trimmed().toLongLong() <= 0) return binary;
  }
  bool ok = false;
  const qint64 pid = QByteArray(buffer, n > 0 ? n : 0).trimmed().toLongLong(&ok);
  return ok && pid > 0 ? pid : -1;
}

// A zombie (ended, not yet reaped by its parent) holds no port: its state in
// /proc/PID/stat, the first field after the name in parentheses, is Z (or X while it goes).
bool ProcessEnded(qint64 pid) {
  QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
  if (!stat.open(QIODevice::ReadOnly)) return false; // no /proc: trust the signal check
  const QByteArray text = stat.read(4096);
  const qsizetype close = text.lastIndexOf(')');
  if (close < 0 || close + 2 >= text.size()) return false;
  const char state = text[close + 2];
  return state == 'Z' || state == 'X';
}

bool ProcessAlive(qint64 pid) {
  return pid > 0 && (::kill(pid_t(pid), 0) == 0 || errno == EPERM) && !ProcessEnded(pid);
}

struct TLockResult {
  QString madePath;  // the lock file we made
  qint64 holder = 0; // a live process holds the port
  QString note;      // why there is no lock file
};

TLockResult TakeLock(const QString &device) {
  TLockResult result;
  const QString path = LockFilePath(device);
  if (path.isEmpty()) {
    result.note = "no lock folder (/var/lock, /run/lock)";
    return result;
  }
  const QByteArray name = QFile::encodeName(path);
  for (int attempt = 0; attempt < 2; ++attempt) {
    const int fd = ::open(name.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
    if (fd >= 0) {
      const QByteArray content = QByteArray::number(qint64(::getpid())).rightJustified(10, ' ') + '\n';
      const bool written = ::write(fd, content.constData(), size_t(content.size())) == content.size();
      ::close(fd);
      if (written) {
        result.madePath = path;
      } else {
        ::unlink(name.constData());
        result.note = "no lock file could be made: " + path + ": cannot be written";
      }
      return result;
    }
    if (errno != EEXIST) {
      result.note = "no lock file could be made: " + path + ": " + QString::fromLocal8Bit(strerror(errno));
      return result;
    }
    const qint64 pid = ReadLockPid(path);
    if (ProcessAlive(pid)) {
      result.holder = pid;
      return result;
    }
    // Stale: its process is gone (or the file holds no PID at all).
    qCInfo(lcSerial) << "removing stale lock file" << path;
    if (::unlink(name.constData()) != 0 && errno != ENOENT) {
      result.note =
          "stale lock file " + path + " cannot be removed: " + QString::fromLocal8Bit(strerror(errno));
      return result;
    }
  }
  result.note = "no lock file could be made: " + path + ": keeps coming back";
  return result;
}

void DropLock(const QString &madePath) {
  if (madePath.isEmpty()) return;
  // Only our own: a file somebody replaced after removing ours as stale is theirs.
  if (ReadLockPid(madePath) == qint64(::getpid())) ::unlink(QFile::encodeName(madePath).constData());
}

// --- Exclusive open -------------------------------------------------------------------------

struct TOpened {
  int fd = -1;
  int error = 0;
  bool exclusiveSet = false;
  TLockResult lock;
};

// Opens the device exclusively, the way Linux terminal programs agree on it: the lock file,
// flock (which keeps out every other opener that locks, even root) and TIOCEXCL for those
// that do neither, set only when nobody had set it.
TOpened OpenExclusive(const QString &device) {
  TOpened opened;
  opened.lock = TakeLock(device);
  const auto fail = [&opened](int error) {
    if (opened.fd >= 0) ::close(opened.fd);
    opened.fd = -1;
    DropLock(opened.lock.madePath);
    opened.lock.madePath.clear();
    opened.error = error;
    return opened;
  };
  if (opened.lock.holder > 0) return fail(EBUSY);
  opened.fd = ::open(QFile::encodeName(device).constData(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  if (opened.fd < 0) return fail(errno);
  if (opened.fd == 0) { // descriptor 0 means "no handle" to the owner; move it up
    const int moved = ::fcntl(opened.fd, F_DUPFD_CLOEXEC, 3);
    const int error = errno;
    ::close(opened.fd);
    opened.fd = moved;
    if (moved < 0) return fail(error);
  }
  if (::flock(opened.fd, LOCK_EX | LOCK_NB) != 0) return fail(errno == EWOULDBLOCK ? EBUSY : errno);
  int alreadyExclusive = 0;
#ifdef TIOCGEXCL
  if (::ioctl(opened.fd, TIOCGEXCL, &alreadyExclusive) != 0) alreadyExclusive = 0;
#endif
  // Refused by some devices; the locks above are what counts.
  if (!alreadyExclusive) opened.exclusiveSet = ::ioctl(opened.fd, TIOCEXCL) == 0;
  return opened;
}

// The exclusive mark belongs to the terminal, not to the descriptor: it outlives the close
// while anyone else keeps the device open (a simulator holding its pseudo-terminal, a
// daemon watching the port). We clear it only when we set it.
void CloseExclusive(int fd, bool exclusiveSet) {
  if (exclusiveSet) ::ioctl(fd, TIOCNXCL);
  ::close(fd);
}
} // namespace

QString DeviceForPort(int port) {
  if (gPortOverrides.contains(port)) return gPortOverrides.value(port);
  {
    auto store = OpenSettingsStore();
    const QString configured = store->value(QString("Ports/COM%1").arg(port)).toString();
    if (!configured.isEmpty()) return configured;
  }
  if (port >= 1 && port <= 32) return QString("/dev/ttyS%1").arg(port - 1);
  if (port >= 33 && port <= 64) return QString("/dev/ttyUSB%1").arg(port - 33);
  if (port >= 65 && port <= 96) return QString("/dev/ttyACM%1").arg(port - 65);
  return QString("/dev/null-COM%1").arg(port); // no device: every open fails
}

QString LockFilePath(const QString &device) {
  const QString folder = LockFolder();
  if (folder.isEmpty()) return {};
  // Two names of one device share one lock: the real path names it.
  QString name = QFileInfo(device).canonicalFilePath();
  if (name.isEmpty()) name = device;
  if (name.startsWith("/dev/"))
    name = name.mid(5);
  else if (name.startsWith('/'))
    name = name.mid(1);
  name.replace('/', '_');
  return folder + "/LCK.." + name;
}

qint64 PortLockHolder(const QString &device) {
  const QString path = LockFilePath(device);
  if (path.isEmpty()) return 0;
  const qint64 pid = ReadLockPid(path);
  return ProcessAlive(pid) ? pid : 0;
}

void SetLockFolderOverride(const QString &folder) { gLockFolderOverride = folder; }

void SetPortOverride(int port, const QString &devicePath) {
  if (devicePath.isEmpty())
    gPortOverrides.remove(port);
  else
    gPortOverrides.insert(port, devicePath);
}

TSerial::TSerial() = default;
TSerial::~TSerial() { ReleaseHandle(); }

void TSerial::ReleaseHandle() {
  writable_.reset();
  outPending_.clear();
  if (handle_ > 0) CloseExclusive(handle_, exclusiveSet_);
  handle_ = 0;
  exclusiveSet_ = false;
  DropLock(lockPath_);
  lockPath_.clear();
}

QByteArray TSerial::OpenErrorText() const {
  if (lastOpenError_ == 0) return {};
  if (lastOpenError_ == EBUSY && lockHolder_ > 0)
    return "in use by process " + QByteArray::number(lockHolder_) + " (" +
           QFile::encodeName(LockFilePath(DevicePath())) + ")";
  if (lastOpenError_ == EACCES) return "permission denied: add the user to the group 'dialout'";
  return QByteArray(strerror(lastOpenError_));
}

QString TSerial::DevicePath() const { return DeviceForPort(Port); }

bool TSerial::PortExists() const {
  const TOpened opened = OpenExclusive(DevicePath());
  if (opened.fd < 0) return false;
  CloseExclusive(opened.fd, opened.exclusiveSet);
  DropLock(opened.lock.madePath);
  return true;
}

bool TSerial::PortConfigExists() const {
  struct stat st {};
  return ::stat(QFile::encodeName(DevicePath()).constData(), &st) == 0 && S_ISCHR(st.st_mode);
}

void TSerial::Open() {
  if (isOpen_) return;
  ReleaseHandle(); // opened before but never configured: do not leak or keep the lock
  const TOpened opened = OpenExclusive(DevicePath());
  lastOpenError_ = opened.error;
  lockHolder_ = opened.lock.holder;
  lockNote_ = opened.fd >= 0 ? opened.lock.note : QString();
  lockPath_ = opened.lock.madePath;
  exclusiveSet_ = opened.exclusiveSet;
  handle_ = opened.fd < 0 ? 0 : opened.fd;
  if (opened.fd < 0) qCDebug(lcSerial) << "open" << DevicePath() << "failed:" << OpenErrorText();
  if (!lockNote_.isEmpty()) qCInfo(lcSerial) << lockNote_;
  lineLost_ = false;
  pending_.clear();
  pendingPos_ = 0;
}

void TSerial::Configure() {
  if (handle_ <= 0) return;
  termios tio {};
  if (::tcgetattr(handle_, &tio) != 0) return;
  const speed_t speed = SpeedCode(Baud);
  if (speed == 0) return;
  ::cfmakeraw(&tio);
  ::cfsetispeed(&tio, speed);
  ::cfsetospeed(&tio, speed);
  tio.c_cflag &= ~(CSIZE | PARENB | PARODD | CSTOPB | CRTSCTS | CMSPAR);
  tio.c_cflag |= CLOCAL | CREAD | HUPCL;
  switch (DataBits) {
  case 5: tio.c_cflag |= CS5; break;
  case 6: tio.c_cflag |= CS6; break;
  case 7: tio.c_cflag |= CS7; break;
  default: tio.c_cflag |= CS8; break;
  }
  if (Parity != 0) {
    tio.c_cflag |= PARENB;
    if (Parity == 1 || Parity == 3) tio.c_cflag |= PARODD;
    if (Parity >= 3) tio.c_cflag |= CMSPAR;
    tio.c_iflag |= INPCK;
  }
  if (StopBits != 0) tio.c_cflag |= CSTOPB;
  tio.c_iflag &= ~(IXON | IXOFF | IXANY);
  if (Handshake == 1) tio.c_iflag |= IXON | IXOFF;
  if (Handshake == 2) tio.c_cflag |= CRTSCTS;
  tio.c_cc[VSTART] = 0x11;
  tio.c_cc[VSTOP] = 0x13;
  // VMIN 1: a read of 0 bytes then means hang-up; "nothing yet" is EAGAIN (non-blocking).
  tio.c_cc[VMIN] = 1;
  tio.c_cc[VTIME] = 0;
  if (::tcsetattr(handle_, TCSANOW, &tio) != 0) return;
  isOpen_ = true;
  // The settings are rebuilt from the fields: DTR and RTS go back to their idle state.
  dtr_ = Handshake == 3;
  rts_ = Handshake == 2;
  ApplyModemLines();
}

void TSerial::ApplyModemLines() {
  // Pseudo-terminals and some adapters refuse modem-control ioctls (ENOTTY): tolerated.
  int dtr = TIOCM_DTR, rts = TIOCM_RTS;
  ::ioctl(handle_, dtr_ ? TIOCMBIS : TIOCMBIC, &dtr);
  ::ioctl(handle_, rts_ ? TIOCMBIS : TIOCMBIC, &rts);
}

void TSerial::SetRts(bool on) {
  if (!isOpen_) return;
  rts_ = on;
  ApplyModemLines();
}

void TSerial::SetDtr(bool on) {
  if (!isOpen_) return;
  dtr_ = on;
  ApplyModemLines();
}

void TSerial::MarkLost() {
  if (!lineLost_) qCWarning(lcSerial) << "line lost on" << DevicePath();
  lineLost_ = true;
}

void TSerial::WriteBuffer(const char *bytes, int count) {
  if (!isOpen_ || lineLost_ || count <= 0) return;
  bytesOut_ += count;
  if (outPending_.isEmpty()) { // the usual case: the driver takes it all at once
    ssize_t n;
    do n = ::write(handle_, bytes, size_t(count));
    while (n < 0 && errno == EINTR);
    if (n == count) return;
    if (n < 0 && errno != EAGAIN) {
      MarkLost();
      return;
    }
    if (n > 0) {
      bytes += n;
      count -= int(n);
    }
  }
  if (outPending_.size() + count > kMaxOutPending) {
    qCWarning(lcSerial) << "transmit queue full on" << DevicePath() << ": bytes dropped";
    return;
  }
  outPending_.append(bytes, count);
  FlushOut();
}

void TSerial::FlushOut() {
  while (!outPending_.isEmpty() && isOpen_ && !lineLost_) {
    const ssize_t n = ::write(handle_, outPending_.constData(), size_t(outPending_.size()));
    if (n > 0) {
      outPending_.remove(0, n);
    } else if (n < 0 && errno == EINTR) {
      continue;
    } else if (n < 0 && errno == EAGAIN) {
      break;
    } else {
      MarkLost();
    }
  }
  if (lineLost_) outPending_.clear();
  // The rest goes out from the event loop as soon as the driver takes it.
  const bool waiting = !outPending_.isEmpty() && isOpen_;
  if (waiting && !writable_) {
    writable_ = std::make_unique<QSocketNotifier>(handle_, QSocketNotifier::Write);
    QObject::connect(writable_.get(), &QSocketNotifier::activated, [this] { FlushOut(); });
  }
  if (writable_) writable_->setEnabled(waiting);
}

void TSerial::WriteText(const QByteArray &text) {
  if (!text.isEmpty()) WriteBuffer(text.constData(), int(text.size()));
}

void TSerial::WriteChar(uint8_t byte) { WriteBuffer(reinterpret_cast<const char *>(&byte), 1); }

void TSerial::Fill() {
  if (!isOpen_ || lineLost_) return;
  char buffer[4096];
  ssize_t n = ::read(handle_, buffer, sizeof buffer);
  if (n > 0) {
    pending_.append(buffer, n); // only called with nothing pending (pendingPos_ is 0)
    bytesIn_ += n;
  }
  else if (n == 0 || (errno != EAGAIN && errno != EINTR))
    MarkLost();
}

int TSerial::ReadBuffer(char *bytes, int count) {
  if (!isOpen_ || count <= 0) return 0;
  if (!HasPending()) Fill();
  const int n = qMin(count, int(pending_.size() - pendingPos_));
  memcpy(bytes, pending_.constData() + pendingPos_, size_t(n));
  pendingPos_ += n;
  if (pendingPos_ == pending_.size()) { // keeps the buffer's memory for the next read
    pending_.resize(0);
    pendingPos_ = 0;
  }
  return n;
}

bool TSerial::TakeUntil(char stop, QByteArray &line, qsizetype maxLength) {
  const char *begin = pending_.constData() + pendingPos_;
  const qsizetype available = pending_.size() - pendingPos_;
  const char *found =
      available > 0 ? static_cast<const char *>(memchr(begin, stop, size_t(available))) : nullptr;
  const qsizetype count = found ? found - begin : available;
  line.append(begin, qMin(count, qMax<qsizetype>(0, maxLength - line.size())));
  pendingPos_ += found ? count + 1 : count;
  if (pendingPos_ == pending_.size()) {
    pending_.resize(0);
    pendingPos_ = 0;
  }
  return found != nullptr;
}

uint8_t TSerial::ReadChar() {
  char c = 0;
  return ReadBuffer(&c, 1) == 1 ? uint8_t(c) : 0;
}

bool TSerial::WaitReadable(qint64 nanoseconds) {
  if (HasPending()) return true;
  if (!isOpen_ || lineLost_) return false;
  pollfd p {handle_, POLLIN, 0};
  const timespec timeout {time_t(qMax<qint64>(0, nanoseconds) / 1'000'000'000),
                          long(qMax<qint64>(0, nanoseconds) % 1'000'000'000)};
  return ::ppoll(&p, 1, &timeout, nullptr) > 0; // a hang-up counts: the next read notices it
}

int TSerial::InQueueCount() {
  if (!isOpen_) return 0;
  int waiting = 0;
  if (!lineLost_ && ::ioctl(handle_, FIONREAD, &waiting) != 0) waiting = 0;
  if (waiting == 0 && !HasPending()) Fill(); // also notices a hang-up
  return int(pending_.size() - pendingPos_) + waiting;
}

int TSerial::OutQueueCount() {
  if (!isOpen_ || lineLost_) return 0;
  int waiting = 0;
  if (::ioctl(handle_, TIOCOUTQ, &waiting) != 0) waiting = 0;
  return waiting + int(outPending_.size());
}

bool TSerial::DataAvailable() {
  if (!isOpen_) return false;
  if (!HasPending()) Fill();
  return HasPending();
}

void TSerial::Close() {
  // A handle that was opened but never configured is released too, so a failed
  // configuration never keeps the port locked.
  ReleaseHandle();
  isOpen_ = false;
  lineLost_ = false;
  pending_.clear();
  pendingPos_ = 0;
}
