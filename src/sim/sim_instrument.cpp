/*
 * Simulates the measuring instrument on a pseudo-terminal: the program opens the slave side by its
 * device path, and this class reads the master side, splits the bytes into CR-ended commands,
 * answers each through the longest matching prefix handler and queues the answer for output.
 * Optional byte pacing gives every byte a wire time in both directions: a command is handled only
 * when its last byte would have arrived, and answer bytes leave only when their wire time has
 * passed. Test hooks can silence, delay, split, truncate, filter or prefix answers. All shared
 * state sits behind mutex_, which is locked again while already held, so it must allow recursive
 * locking.
 */
#include "sim/sim_instrument.h"
#include "common/clock.h"
#include <QLoggingCategory>
#include <QSocketNotifier>
#include <QMetaMethod>
#include <cerrno>
#include <poll.h>
#include <fcntl.h>
#include <pty.h>
#include <termios.h>
#include <unistd.h>

Q_LOGGING_CATEGORY(lcSim, "vantor.sim")

TSimInstrument::TSimInstrument(TThreading threading) {
  termios raw {};
  ::cfmakeraw(&raw);
  ::cfsetispeed(&raw, B9600);
  ::cfsetospeed(&raw, B9600);
  // VMIN 1 with VTIME 0 makes a read on the slave side return as soon as one byte is there.
  raw.c_cc[VMIN] = 1;
  raw.c_cc[VTIME] = 0;
  int master = -1;
  int slave = -1;
  char name[256] = {0};
  if (::openpty(&master, &slave, name, &raw, nullptr) != 0) {
    qCWarning(lcSim) << "cannot create a pseudo-terminal:" << strerror(errno);
    // On failure master_ keeps its negative value, so later writes, reads and closes skip the
    // line.
    return;
  }
  master_ = master;
  devicePath_ = QString::fromLocal8Bit(name);
  // The slave side is kept open so that reads on the master never see the other end gone while the
  // computer's port is closed.
  slaveKeep_ = slave;
  // Parented so that moveToThread below takes the timer along.
  pump_.setParent(this); // moves with the instrument to its thread
  ::fcntl(master_, F_SETFL, ::fcntl(master_, F_GETFL) | O_NONBLOCK);
  ::fcntl(master_, F_SETFD, FD_CLOEXEC);
  ::fcntl(slaveKeep_, F_SETFD, FD_CLOEXEC);
  readNotifier_ = new QSocketNotifier(master_, QSocketNotifier::Read, this);
  connect(readNotifier_, &QSocketNotifier::activated, this, &TSimInstrument::OnReadable);
  writeNotifier_ = new QSocketNotifier(master_, QSocketNotifier::Write, this);
  // Enabled only while the pseudo-terminal is full; PumpOut switches it on and this handler
  // continues from where it stopped.
  writeNotifier_->setEnabled(false);
  connect(writeNotifier_, &QSocketNotifier::activated, this, [this] {
    writeNotifier_->setEnabled(false);
    PumpOut();
  });
  clock_.start();
  pump_.setTimerType(Qt::PreciseTimer);
  pump_.setSingleShot(true);
  connect(&pump_, &QTimer::timeout, this, &TSimInstrument::PumpOut);
  // Order matters only for equal prefixes: a later AddHandler with the same prefix replaces the
  // earlier handler.
  RegisterBaseHandlers(*this);
  RegisterAdjustmentHandlers(*this);
  RegisterOptionHandlers(*this);
  RegisterFirmwareHandlers(*this);
  RegisterOnlineDataSetHandlers(*this);
  RegisterAnalogOutputHandlers(*this);
  RegisterFuelHandlers(*this);
  RegisterViewPrinterHandlers(*this);
  RegisterLiveHandlers(*this);
  RegisterMemoryHandlers(*this);
  if (threading == OwnThread) {
    thread_.setObjectName("simulated instrument");
    thread_.start();
    // Moved last, after every child exists, so the notifiers and timers all live in the new
    // thread.
    moveToThread(&thread_);
  }
}

TSimInstrument::~TSimInstrument() {
  if (thread_.isRunning()) {
    // Home again before the thread ends, so the instrument's timers and notifiers are
    // stopped and deleted in the thread they belong to.
    QThread *home = home_.thread();
    // Blocking: the thread is quit only after the instrument has left it.
    RunInSimThread([this, home] {
      // A running timer that changes threads leaves a note for its new thread, which would
      // never be read here: stopped first, the timers move without one.
      for (QTimer *timer : findChildren<QTimer *>()) timer->stop();
      moveToThread(home);
    });
    thread_.quit();
    thread_.wait();
  }
  if (master_ >= 0) ::close(master_);
  if (slaveKeep_ >= 0) ::close(slaveKeep_);
}

// From another thread the caller waits until the function has run in the instrument's thread.
void TSimInstrument::RunInSimThread(const std::function<void()> &function) {
  if (QThread::currentThread() == thread())
    function();
  else
    QMetaObject::invokeMethod(this, function, Qt::BlockingQueuedConnection);
}

void TSimInstrument::AddHandler(const QByteArray &prefix, THandler handler) {
  QMutexLocker lock(&mutex_);
  for (auto &entry : handlers_)
    if (entry.first == prefix) {
      entry.second = std::move(handler);
      return;
    }
  handlers_.append({prefix, std::move(handler)});
}

QByteArray TSimInstrument::Received() {
  ReadAll();
  QMutexLocker lock(&mutex_);
  return received_;
}

QByteArray TSimInstrument::Sent() {
  ReadAll();
  QMutexLocker lock(&mutex_);
  return sent_;
}

QByteArrayList TSimInstrument::Commands() {
  ReadAll();
  QMutexLocker lock(&mutex_);
  return commands_;
}

void TSimInstrument::SilenceCommand(const QByteArray &prefix) {
  QMutexLocker lock(&mutex_);
  silentPrefixes_.insert(prefix);
}

void TSimInstrument::DelayCommand(const QByteArray &prefix, int milliseconds) {
  QMutexLocker lock(&mutex_);
  commandDelays_[prefix] = milliseconds;
}

void TSimInstrument::UnsilenceAll() {
  QMutexLocker lock(&mutex_);
  silentPrefixes_.clear();
}

void TSimInstrument::SetNoise(const QByteArray &noise) {
  QMutexLocker lock(&mutex_);
  noise_ = noise;
}

void TSimInstrument::SetAnswerFilter(std::function<QByteArray(const QByteArray &)> filter) {
  QMutexLocker lock(&mutex_);
  answerFilter_ = std::move(filter);
}

void TSimInstrument::SetRawReceiver(std::function<void(uint8_t)> receiver) {
  QMutexLocker lock(&mutex_);
  rawReceiver_ = std::move(receiver);
}

void TSimInstrument::ClearTranscript() {
  ReadAll();
  QMutexLocker lock(&mutex_);
  received_.clear();
  sent_.clear();
  commands_.clear();
}

QDateTime TSimInstrument::Clock() const { return Now().addSecs(State.ClockOffsetSecs); }

TSimInstrument::TAnswer TSimInstrument::Answer(const QByteArray &command) {
  QMutexLocker lock(&mutex_);
  const THandler *best = nullptr;
  qsizetype bestLength = -1;
  for (const auto &entry : handlers_)
    if (command.startsWith(entry.first) && entry.first.size() > bestLength) {
      best = &entry.second;
      bestLength = entry.first.size();
    }
  // serviceOnly_ is consulted only after some handler matched, so an unknown command gets "?"
  // either way.
  if (!best) return QByteArray("?");
  // Commands of the service exchange are refused outside it, as the instrument does.
  if (!State.ServiceMode)
    for (const QByteArray &prefix : serviceOnly_)
      if (command.startsWith(prefix)) return QByteArray("?");
  return (*best)(command);
}

void TSimInstrument::ReadAll() {
  // What the computer wrote before this call is in the transcript after it. (In the
  // instrument's own thread the notifier takes care of it, in order.)
  if (QThread::currentThread() == thread()) return;
  // Drains with a zero-timeout poll, so this returns as soon as nothing is left to read.
  RunInSimThread([this] {
    if (!readNotifier_ || !readNotifier_->isEnabled()) return;
    pollfd p {master_, POLLIN, 0};
    while (master_ >= 0 && ::poll(&p, 1, 0) > 0 && (p.revents & POLLIN) && readNotifier_ &&
           readNotifier_->isEnabled())
      OnReadable();
  });
}

void TSimInstrument::OnReadable() {
  QMutexLocker lock(&mutex_);
  char buffer[4096];
  const ssize_t n = ::read(master_, buffer, sizeof buffer);
  if (n <= 0) {
    // EAGAIN on the non-blocking master just means nothing is left.
    if (n < 0 && errno == EAGAIN) return;
    // No slave side left (cannot happen while slaveKeep_ is open): stop listening.
    readNotifier_->setEnabled(false);
    return;
  }
  const QByteArray bytes(buffer, n);
  received_ += bytes;
  qint64 now = clock_.nsecsElapsed();
  for (char c : bytes) {
    // With byte pacing every received byte takes its time on the simulated wire.
    rxWireNs_ = qMax(rxWireNs_, now) + ByteNs();
    // While a raw receiver is set (the bootloader), bytes bypass the line buffer and CR is an
    // ordinary byte.
    if (rawReceiver_) {
      rawReceiver_(uint8_t(c));
    } else if (c == '\r') {
      const QByteArray command = lineBuffer_;
      lineBuffer_.clear();
      const qint64 at = rxWireNs_;
      // The command waits until its CR has crossed the simulated wire; the delay is cut to whole
      // milliseconds.
      if (ByteNs() > 0 && at > clock_.nsecsElapsed()) {
        QTimer::singleShot(int((at - clock_.nsecsElapsed()) / 1'000'000), Qt::PreciseTimer, this,
                           [this, command] { OnCommand(command); });
      } else {
        OnCommand(command);
      }
    } else {
      lineBuffer_ += c;
    }
  }
}

void TSimInstrument::OnCommand(const QByteArray &command) {
  {
    QMutexLocker lock(&mutex_);
    commands_ << command;
  }
  waiting_ << command;
  RunCommands();
}

void TSimInstrument::RunCommands() {
  static const QMetaMethod received = QMetaMethod::fromSignal(&TSimInstrument::CommandReceived);
  while (!waitingOnHome_ && !waiting_.isEmpty()) {
    const QByteArray command = waiting_.takeFirst();
    emit CommandArrived(command);
    // Only when the instrument runs in its own thread and someone listens: the command then makes
    // a round trip through home_'s thread before it is answered.
    if (thread() != home_.thread() && isSignalConnected(received)) {
      // The creating thread's receivers see the command before it is answered; meanwhile
      // later commands wait their turn.
      waitingOnHome_ = true;
      // waitingOnHome_ holds back later commands, so answers keep the order of the commands.
      QMetaObject::invokeMethod(&home_, [this, command] {
        emit CommandReceived(command);
        QMetaObject::invokeMethod(this, [this, command] {
          waitingOnHome_ = false;
          AnswerCommand(command);
          RunCommands();
        });
      });
      return;
    }
    emit CommandReceived(command);
    AnswerCommand(command);
  }
}

void TSimInstrument::AnswerCommand(const QByteArray &command) {
  if (command.isEmpty()) return; // a CR alone gets no answer
  QMutexLocker lock(&mutex_);
  // The handler runs even when the answer is then suppressed, so its state changes still happen.
  TAnswer answer = Answer(command);
  if (!answer || silent_ || master_ < 0) return;
  for (const QByteArray &prefix : silentPrefixes_)
    if (command.startsWith(prefix)) return;
  // The noise goes in front of the answer, before the filter and truncation see the line.
  QByteArray line = noise_ + *answer + '\r';
  if (answerFilter_) line = answerFilter_(line);
  if (truncate_ >= 0) line = line.left(truncate_);
  qint64 delayMs = delayMs_;
  for (auto it = commandDelays_.cbegin(); it != commandDelays_.cend(); ++it)
    if (command.startsWith(it.key())) delayMs += it.value();
  // An answer never starts before the command's last byte has crossed the wire.
  const qint64 start = qMax(clock_.nsecsElapsed(), rxWireNs_) + delayMs * 1'000'000;
  if (splitGapMs_ > 0 && line.size() > 1) {
    // For example "OK\r" (3 bytes) goes out as "O" at start and "K\r" one gap later.
    const int half = int(line.size() / 2);
    QueueOut(line.left(half), start);
    QueueOut(line.mid(half), start + qint64(splitGapMs_) * 1'000'000);
  } else {
    QueueOut(line, start);
  }
}

namespace {
// The output speed a terminal is set to (0 when unknown).
int SpeedOf(int fd) {
  termios tio {};
  if (fd < 0 || ::tcgetattr(fd, &tio) != 0) return 0;
  switch (::cfgetospeed(&tio)) {
  case B9600: return 9600;
  case B19200: return 19200;
  case B38400: return 38400;
  case B57600: return 57600;
  case B115200: return 115200;
  default: return 0;
  }
}
} // namespace

int TSimInstrument::ComputerBaud() const { return SpeedOf(master_); }

void TSimInstrument::Inject(const QByteArray &bytes) {
  // Unlike SendRaw, ignores silent_ and any delay, and goes out from now, not after received
  // bytes.
  RunInSimThread([this, bytes] { QueueOut(bytes, clock_.nsecsElapsed()); });
}

void TSimInstrument::SendRaw(const QByteArray &bytes, int delayMs) {
  if (silent_ || master_ < 0) return;
  RunInSimThread([this, bytes, delayMs] {
    QueueOut(bytes, qMax(clock_.nsecsElapsed(), rxWireNs_) + qint64(delayMs + delayMs_) * 1'000'000);
  });
}

int TSimInstrument::LineBaud() const { return SpeedOf(slaveKeep_); }

void TSimInstrument::QueueOut(const QByteArray &bytes, qint64 notBeforeNs) {
  // Chunks leave strictly in queue order: a later chunk with an earlier time still waits for the
  // one ahead.
  out_.append({bytes, notBeforeNs});
  PumpOut();
}

void TSimInstrument::PumpOut() {
  QMutexLocker lock(&mutex_);
  while (!out_.isEmpty() && master_ >= 0) {
    TChunk &chunk = out_.first();
    const qint64 now = clock_.nsecsElapsed();
    if (chunk.notBeforeNs > now) {
      pump_.start(int(qMax<qint64>(0, (chunk.notBeforeNs - now) / 1'000'000)));
      return;
    }
    if (ByteNs() == 0) {
      // Unpaced: written as fast as the pseudo-terminal accepts.
      const qsizetype written = WriteNow(chunk.bytes);
      if (written < chunk.bytes.size()) { // the pseudo-terminal is full: wait until it drains
        chunk.bytes.remove(0, written);
        writeNotifier_->setEnabled(true);
        return;
      }
      out_.removeFirst();
      continue;
    }
    // Paced: send the bytes whose wire time has come, then sleep until the next one.
    txWireNs_ = qMax(txWireNs_, chunk.notBeforeNs);
    // A byte reaches the computer when its last bit has crossed the wire.
    while (!chunk.bytes.isEmpty() && txWireNs_ + ByteNs() <= now) {
      if (WriteNow(chunk.bytes.left(1)) == 0) {
        writeNotifier_->setEnabled(true);
        return;
      }
      chunk.bytes.remove(0, 1);
      txWireNs_ += ByteNs();
    }
    if (!chunk.bytes.isEmpty()) {
      chunk.notBeforeNs = txWireNs_;
      // In that example the timer is set for (7 + 1 − 7.5) ms, which integer division makes 0.
      pump_.start(int(qMax<qint64>(0, (txWireNs_ + ByteNs() - now) / 1'000'000)));
      return;
    }
    out_.removeFirst();
  }
}

qsizetype TSimInstrument::WriteNow(const QByteArray &bytes) {
  qsizetype done = 0;
  while (done < bytes.size()) {
    const ssize_t n = ::write(master_, bytes.constData() + done, size_t(bytes.size() - done));
    if (n > 0) {
      done += n;
    } else if (n < 0 && errno == EINTR) {
      continue;
    } else {
      // sent_ below records only the bytes that actually left.
      break; // full (EAGAIN) or gone: the caller keeps the rest
    }
  }
  sent_ += bytes.left(done);
  return done;
}

void TSimInstrument::HangUp() {
  RunInSimThread([this] { CloseMaster(); });
}

void TSimInstrument::CloseMaster() {
  QMutexLocker lock(&mutex_);
  if (master_ < 0) return;
  // Notifiers go first so no callback touches the closed descriptor; queued output is dropped.
  delete readNotifier_;
  readNotifier_ = nullptr;
  delete writeNotifier_;
  writeNotifier_ = nullptr;
  out_.clear();
  ::close(master_);
  master_ = -1;
  if (slaveKeep_ >= 0) ::close(slaveKeep_);
  slaveKeep_ = -1;
}
