#include "link/glb.h"
#include "common/messages.h"
#include "common/text_helpers.h"
#include "common/user_dialogs.h"
#include "link/command_set.h"
#include <QCoreApplication>
#include <QLoggingCategory>
#include <QScopeGuard>
#include <QSocketNotifier>
#include <QThread>

Q_LOGGING_CATEGORY(lcLink, "vantor.link")
// Totals for benchmarks: silent unless asked for (vantorctl -v turns every "vantor." on).
Q_LOGGING_CATEGORY(lcLinkTotals, "vantor.link.totals", QtInfoMsg)

namespace {
TGlb *gInstance = nullptr;
// The link whose WaitPass runs the event loop at the moment (innermost), in this thread.
thread_local const TGlb *tWaiting = nullptr;
constexpr uint8_t kCRByte = 13;
} // namespace

TGlb::TGlb(QObject *parent) : QObject(parent) {
  gInstance = this;
  timer_.setTimerType(Qt::PreciseTimer);
  timer_.setInterval(100);
  connect(&timer_, &QTimer::timeout, this, &TGlb::TimerAnswerTimer);
  timer_.start();
  sendWait_.setSingleShot(true);
  sendWait_.setTimerType(Qt::PreciseTimer);
}

TGlb::~TGlb() {
  // What crossed the line and how long the waits the protocol demands took (benchmarks
  // read it with the link's debug output turned on).
  qCDebug(lcLinkTotals, "link totals: %lld bytes sent, %lld bytes received, %lld ms in drain waits",
          Serial.BytesOut(), Serial.BytesIn(), drainNs_ / 1'000'000);
  delete notifier_;
  Serial.Close();
  if (gInstance == this) gInstance = nullptr;
}

TGlb *TGlb::Instance() { return gInstance; }

void TGlb::StartUp() {
  LoadSettings(Settings);
  LastAnswer.clear();
  TickCounter = 0;
  Abort = Busy = RxLit = TxLit = false;
  if (ProbeInstrument(Settings.PortNumber)) {
    Serial.Port = Settings.PortNumber;
    OpenPort();
  }
}

void TGlb::SaveSettings(int flags) { ::SaveSettings(Settings, flags); }

void TGlb::SetTickPeriod(int milliseconds) { timer_.setInterval(qMax(1, milliseconds)); }

void TGlb::TimerAnswerTimer() {
  if (TickCounter > 0) --TickCounter;
  if (RxLit) {
    RxLit = false;
    emit RxLampChanged(false);
  }
  if (TxLit) {
    TxLit = false;
    emit TxLampChanged(false);
  }
}

void TGlb::LightRx() {
  if (RxLit) return;
  RxLit = true;
  emit RxLampChanged(true);
}

void TGlb::LightTx() {
  if (TxLit) return;
  TxLit = true;
  emit TxLampChanged(true);
}

void TGlb::Log(const QByteArray &line) {
  if (logVisible_) emit LogLine(line);
}

void TGlb::UpdateNotifier() {
  delete notifier_;
  notifier_ = nullptr;
  if (Serial.IsOpen()) {
    notifier_ = new QSocketNotifier(Serial.Handle(), QSocketNotifier::Read, this);
    notifier_->setEnabled(false);
    // Armed by a wait, the notifier stays armed from one wait to the next: each arming and
    // disarming wakes the event loop once more (two extra turns per exchange). Bytes that come
    // while no wait of ours runs the event loop disarm it, so they cannot keep the loop busy.
    connect(notifier_, &QSocketNotifier::activated, this, [this] {
      if (tWaiting != this && notifier_) notifier_->setEnabled(false);
    });
  }
}

void TGlb::WaitPass() {
  // Right after the event loop has run, sleep on the port alone for what is left of a short
  // window: an answer that comes within it costs a poll instead of a turn of the event loop
  // (several times the work). The event loop still runs at least every kPortOnlyMs.
  // The window is a fiftieth of a tick at most, so short test ticks keep their meaning.
  const qint64 windowNs = qMin<qint64>(kPortOnlyMs * 1'000'000, qint64(timer_.interval()) * 20'000);
  const qint64 sinceEvents = eventsRan_.isValid() ? eventsRan_.nsecsElapsed() : windowNs;
  if (sinceEvents < windowNs && notifier_) {
    if (Serial.HasPending()) return;
    if (!Serial.LineLost() && Serial.WaitReadable(windowNs - sinceEvents)) return;
  }
  if (Serial.HasPending()) {
    QCoreApplication::processEvents(QEventLoop::AllEvents);
  } else {
    // Sleep until a byte, a tick or user input. Armed, the notifier ends the sleep at once
    // when bytes are waiting; a hung-up line would report readiness forever, so it is not
    // armed then.
    if (notifier_) {
      const bool arm = !Serial.LineLost();
      if (notifier_->isEnabled() != arm) notifier_->setEnabled(arm);
    }
    const TGlb *outer = tWaiting;
    tWaiting = this;
    QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    tWaiting = outer;
  }
  eventsRan_.start();
}

void TGlb::ClosePort() {
  Serial.Close();
  UpdateNotifier();
}

void TGlb::OpenPort() {
  Serial.Close();
  if (Settings.PortNumber > 0 && Settings.PortNumber < 100) {
    Serial.Port = Settings.PortNumber;
    Serial.Baud = Settings.BaudRate;
    Serial.Open();
    if (Serial.PortConfigExists()) Serial.Configure();
    if (!Serial.IsOpen() && Serial.LastOpenError() != 0) {
      const QByteArray reason = Serial.OpenErrorText();
      Log("Cannot open COM" + QByteArray::number(Settings.PortNumber) + " (" +
          Serial.DevicePath().toLocal8Bit() + "): " + reason);
      qCInfo(lcLink) << "cannot open port" << Serial.DevicePath() << reason;
    }
    if (Serial.IsOpen() && !Serial.LockNote().isEmpty())
      Log("COM" + QByteArray::number(Settings.PortNumber) + ": " + Serial.LockNote().toLocal8Bit());
  }
  Serial.SetDtr(true);
  UpdateNotifier();
}

bool TGlb::WaitSendBufferEmpty(int ticks) {
  TickCounter = ticks;
  for (int waiting = Serial.OutQueueCount(); waiting > 0; waiting = Serial.OutQueueCount()) {
    // Wake up about when the driver should have sent what is left (the tick wakes us
    // anyway, and our own queue's notifier when the driver takes more).
    const int ms =
        int(qBound<qint64>(1, qint64(waiting) * 10000 / qMax(1, Serial.Baud), qint64(timer_.interval())));
    sendWait_.start(ms);
    // Not WaitPass: bytes waiting to be read must not turn this wait into a spin.
    QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    if (TickCounter == 0) break;
  }
  sendWait_.stop();
  const bool ok = TickCounter > 0;
  if (!ok) Log("Timeout sendbuffer");
  return ok;
}

void TGlb::DropLateAnswer() {
  if (!answerOwed_) return;
  const qint64 periodMs = timer_.interval();
  const qint64 leftMs = kLateAnswerTicks * periodMs - owedSince_.elapsed();
  // Past the wait, what is already here still came before this command: drop it.
  TickCounter = leftMs > 0 ? int((leftMs + periodMs - 1) / periodMs) : 0;
  do {
    while (answerOwed_ && Serial.DataAvailable()) {
      LightRx();
      Dropped(Serial.ReadChar());
    }
    if (!answerOwed_ || TickCounter == 0 || Abort || LineGone()) break;
    WaitPass();
  } while (true);
  answerOwed_ = false;
}

void TGlb::SendCommand(const QByteArray &text) {
  if (loginRefused_) return;
  DropLateAnswer();
  // An answer that came after our last command shows that the line moves: the driver's
  // transmit queue need not be asked again (one system call less per exchange). Bytes
  // still queued would only go out in order before the new ones.
  if (answeredSinceSend_)
    TickCounter = kSendWaitTicks;
  else if (!WaitSendBufferEmpty(kSendWaitTicks))
    ShowInfo(StrMessage(0));
  answeredSinceSend_ = false;
  Log(text);
  Serial.WriteText(text);
  LightTx();
}

bool TGlb::LineGone() { return Serial.LineLost() && !Serial.DataAvailable(); }

bool TGlb::WaitByte(int ticks) {
  LastByte = 0;
  TickCounter = ticks;
  do {
    if (LineGone()) {
      TickCounter = 0;
      break;
    }
    WaitPass();
    if (Serial.DataAvailable()) {
      LastByte = Serial.ReadChar();
      break;
    }
  } while (TickCounter > 0);
  const bool ok = TickCounter > 0;
  if (!ok) Log("Timeout");
  return ok;
}

uint8_t TGlb::ReadByte() {
  LastByte = 0;
  if (Abort) return 0;
  TickCounter = 50;
  do {
    if (LineGone()) {
      TickCounter = 0;
      break;
    }
    WaitPass();
    if (Serial.DataAvailable()) {
      LightRx();
      LastByte = Serial.ReadChar();
      break;
    }
  } while (TickCounter > 0 && !Abort);
  if (TickCounter == 0) ErrorText = StrError(18);
  return LastByte;
}

QByteArray TGlb::ReadAnswer() {
  if (Abort) return LastAnswer;
  if (loginRefused_) {
    TickCounter = 0;
    answeredSinceSend_ = false;
    LastAnswer.clear();
    return {};
  }
  TickCounter = 20;
  QByteArray line;
  bool complete = false;
  do {
    if (LineGone()) { // the line will not come back within this transfer
      TickCounter = 0;
      break;
    }
    WaitPass();
    while (!complete && Serial.DataAvailable()) {
      LightRx();
      complete = Serial.TakeUntil(char(kCRByte), line, kMaxLine);
    }
  } while (!complete && TickCounter > 0 && !Abort);
  if (TickCounter == 0 && !complete)
    ErrorText = StrError(18);
  else if (complete)
    Log(line);
  if (complete) answeredSinceSend_ = true;
  // A read that ended without its line (time-out, stop) leaves an answer owed, unless the
  // line hung up.
  if (!complete && !Serial.LineLost()) {
    answerOwed_ = true;
    owedSince_.start();
  }
  LastAnswer = line;
  return line;
}

int TGlb::ReadAnswerInt(int min, int max) {
  ReadAnswer();
  return Clamp(ParseInt(LastAnswer), min, max);
}

void TGlb::Drain() {
  QElapsedTimer waited;
  waited.start();
  const auto count = qScopeGuard([&] { drainNs_ += waited.nsecsElapsed(); });
  TickCounter = 1;
  do {
    WaitPass();
    if (Serial.DataAvailable()) {
      Dropped(Serial.ReadChar());
      LightRx();
    }
  } while (TickCounter > 0);
}

void TGlb::FlushInput() {
  TickCounter = 1;
  do {
    WaitPass();
    while (Serial.DataAvailable()) Dropped(Serial.ReadChar());
  } while (TickCounter > 0);
}

bool TGlb::ReadLine(int ticks) {
  LastByte = 0;
  LastAnswer.clear();
  TickCounter = ticks;
  bool complete = false;
  do {
    if (LineGone()) {
      TickCounter = 0;
      break;
    }
    WaitPass();
    while (!complete && Serial.DataAvailable()) {
      LastByte = Serial.ReadChar();
      if (LastByte == kCRByte)
        complete = true;
      else if (LastAnswer.size() < kMaxLine)
        LastAnswer.append(char(LastByte));
    }
  } while (!complete && TickCounter > 0);
  if (logVisible_) {
    if (!complete)
      ShowInfo("Timeout");
    else if (!LastAnswer.isEmpty())
      ShowInfo("R " + LastAnswer);
  }
  return complete;
}

bool TGlb::ServiceLogin() {
  Drain();
  SendCommand(Cmd::Line(Cmd::kServiceLogin));
  ReadAnswer();
  const bool answered = answeredSinceSend_ && !Abort;
  if (LoginDecides && !answered && !Abort) loginRefused_ = true;
  Drain();
  return answered;
}

bool TGlb::ProbeInstrument(int port) {
  bool result = false;
  FlushInput();
  Settings.PortNumber = port;
  OpenPort();
  Serial.WriteText(QByteArray(1, Cmd::kCR) + Cmd::Line(Cmd::kServiceLogin));
  if (!ReadLine(10)) return false;
  FlushInput();
  Serial.WriteText(Cmd::Line(Cmd::kIdentity));
  if (!ReadLine(10)) return false;
  FlushInput();
  QThread::msleep(200);
  const QByteArray identity = RemoveSpaces(LastAnswer);
  result = UpperFold(identity.left(3)) == "QMR" || UpperFold(identity.left(2)) == "TQ" ||
           UpperFold(identity.left(3)) == "WOL";
  if (result) FlushInput();
  FlushInput();
  if (Serial.IsOpen()) {
    QThread::msleep(100);
    Serial.Close();
    UpdateNotifier();
  }
  return result;
}

void TGlb::BeginTransfer(const QByteArray &caption, int steps) {
  Busy = true;
  emit CaptionChanged(caption);
  if (steps > 0) {
    gaugeVisible_ = true;
    gaugeMax_ = steps;
    gaugePos_ = 0;
    emit GaugeChanged(true, gaugeMax_, gaugePos_);
  }
  ClearStops();
  ErrorText.clear();
  Drain();
}

void TGlb::RequestStop(TStopSource source) {
  stopSources_ |= source;
  Abort = true;
}

void TGlb::WithdrawStop(TStopSource source) {
  stopSources_ &= ~unsigned(source);
  Abort = stopSources_ != 0;
}

void TGlb::ClearStops() {
  stopSources_ = 0;
  Abort = false;
}

void TGlb::EndTransfer() {
  Busy = false;
  emit CaptionChanged(QByteArray());
  gaugeVisible_ = false;
  emit GaugeChanged(false, gaugeMax_, gaugePos_);
}

void TGlb::StepProgress(int value) {
  gaugePos_ = value >= 0 ? value : gaugePos_ + 1;
  emit GaugeChanged(gaugeVisible_, gaugeMax_, gaugePos_);
}
