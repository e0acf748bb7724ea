#include "link/serial.h"
#include "link/settings.h"
#include <QFileInfo>
#include <QHash>
#include <QLoggingCategory>
#include <QSettings>
#include <cerrno>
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

// Opens the device exclusively: a lock that every cooperating program honours, plus
// TIOCEXCL for those that do not lock. Returns the descriptor or -1 with errno set.
int OpenExclusive(const QString &device) {
  int fd = ::open(QFile::encodeName(device).constData(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return -1;
  if (fd == 0) { // descriptor 0 means "no handle" to the owner; move it up
    int moved = ::fcntl(fd, F_DUPFD_CLOEXEC, 3);
    ::close(fd);
    if (moved < 0) return -1;
    fd = moved;
  }
  if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
    int err = errno == EWOULDBLOCK ? EBUSY : errno;
    ::close(fd);
    errno = err;
    return -1;
  }
  ::ioctl(fd, TIOCEXCL); // refused by some devices; the lock above is what counts
  return fd;
}

// The exclusive mark belongs to the terminal, not to the descriptor: it outlives the close
// while anyone else keeps the device open (a simulator holding its pseudo-terminal, a
// daemon watching the port), and then every later open by a normal user fails with EBUSY.
void CloseExclusive(int fd) {
  ::ioctl(fd, TIOCNXCL);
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

void SetPortOverride(int port, const QString &devicePath) {
  if (devicePath.isEmpty())
    gPortOverrides.remove(port);
  else
    gPortOverrides.insert(port, devicePath);
}

TSerial::~TSerial() {
  if (handle_ > 0) CloseExclusive(handle_);
}

QString TSerial::DevicePath() const { return DeviceForPort(Port); }

bool TSerial::PortExists() const {
  int fd = OpenExclusive(DevicePath());
  if (fd < 0) return false;
  CloseExclusive(fd);
  return true;
}

bool TSerial::PortConfigExists() const {
  struct stat st {};
  return ::stat(QFile::encodeName(DevicePath()).constData(), &st) == 0 && S_ISCHR(st.st_mode);
}

void TSerial::Open() {
  if (isOpen_) return;
  if (handle_ > 0) { // opened before but never configured: do not leak or keep the lock
    CloseExclusive(handle_);
    handle_ = 0;
  }
  int fd = OpenExclusive(DevicePath());
  lastOpenError_ = fd < 0 ? errno : 0;
  handle_ = fd < 0 ? 0 : fd;
  if (fd < 0) qCDebug(lcSerial) << "open" << DevicePath() << "failed:" << strerror(lastOpenError_);
  FlowBase = InQueueSize; // Linux sizes its queues itself; nothing to request
  lineLost_ = false;
  pending_.clear();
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
  int done = 0;
  while (done < count) {
    ssize_t n = ::write(handle_, bytes + done, size_t(count - done));
    if (n > 0) {
      done += int(n);
    } else if (n < 0 && (errno == EAGAIN || errno == EINTR)) {
      pollfd p {handle_, POLLOUT, 0};
      if (::poll(&p, 1, 2000) <= 0) return; // the driver takes nothing: give up silently
    } else {
      MarkLost();
      return;
    }
  }
}

void TSerial::WriteText(const QByteArray &text) {
  if (!text.isEmpty()) WriteBuffer(text.constData(), int(text.size()));
}

void TSerial::WriteChar(uint8_t byte) { WriteBuffer(reinterpret_cast<const char *>(&byte), 1); }

void TSerial::Fill() {
  if (!isOpen_ || lineLost_) return;
  char buffer[4096];
  ssize_t n = ::read(handle_, buffer, sizeof buffer);
  if (n > 0)
    pending_.append(buffer, n);
  else if (n == 0 || (errno != EAGAIN && errno != EINTR))
    MarkLost();
}

int TSerial::ReadBuffer(char *bytes, int count) {
  if (!isOpen_ || count <= 0) return 0;
  if (pending_.isEmpty()) Fill();
  const int n = qMin(count, int(pending_.size()));
  memcpy(bytes, pending_.constData(), size_t(n));
  pending_.remove(0, n);
  return n;
}

uint8_t TSerial::ReadChar() {
  char c = 0;
  return ReadBuffer(&c, 1) == 1 ? uint8_t(c) : 0;
}

int TSerial::InQueueCount() {
  if (!isOpen_) return 0;
  int waiting = 0;
  if (!lineLost_ && ::ioctl(handle_, FIONREAD, &waiting) != 0) waiting = 0;
  if (waiting == 0 && pending_.isEmpty()) Fill(); // also notices a hang-up
  return int(pending_.size()) + waiting;
}

int TSerial::OutQueueCount() {
  if (!isOpen_ || lineLost_) return 0;
  int waiting = 0;
  return ::ioctl(handle_, TIOCOUTQ, &waiting) == 0 ? waiting : 0;
}

bool TSerial::DataAvailable() {
  if (!isOpen_) return false;
  if (pending_.isEmpty()) Fill();
  return !pending_.isEmpty();
}

void TSerial::Close() {
  // A handle that was opened but never configured is released too, so a failed
  // configuration never keeps the port locked.
  if (handle_ > 0) CloseExclusive(handle_);
  handle_ = 0;
  isOpen_ = false;
  lineLost_ = false;
  pending_.clear();
}
