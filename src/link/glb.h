#pragma once
// TGlb, the link object: the one path to the instrument. It owns the serial port, sends
// command lines, collects answer lines and measures every wait in ticks of its timer
// (100 ms). Every wait runs the event loop and sleeps until a byte, a tick or user input
// arrives, so the program stays responsive and a wait costs next to no CPU.
// It drives the status display (caption, gauge, two lamps) and the diagnostic log
// through signals; windows listen.
#include "link/serial.h"
#include "link/settings.h"
#include <QByteArray>
#include <QElapsedTimer>
#include <QObject>
#include <QTimer>
#include <cstdint>

class QSocketNotifier;

class TGlb : public QObject {
  Q_OBJECT
public:
  explicit TGlb(QObject *parent = nullptr);
  ~TGlb() override;

  // The program's link object (the most recently created one), or nullptr.
  static TGlb *Instance();

  // Loads the settings and probes the configured port once; keeps it open when an
  // accepted instrument answers.
  void StartUp();

  TSerial Serial;
  TProgramSettings Settings; // PortNumber, BaudRate, paths, language
  uint8_t LastByte = 0;
  QByteArray LastAnswer;
  int TickCounter = 0;
  QByteArray ErrorText;
  // Set while anybody asks the current transfer to stop; the waits return at once then.
  // Only the stop requests below write it, BeginTransfer clears it (every transfer starts
  // afresh), and each asker withdraws only its own request.
  bool Abort = false;
  // The command line: an unanswered service login ends the exchange before anything else
  // is read or written. The link then sends nothing more and every read fails at once.
  bool LoginDecides = false;
  bool LoginRefused() const { return loginRefused_; }
  bool Busy = false;
  bool RxLit = false;
  bool TxLit = false;

  int &PortNumber() { return Settings.PortNumber; }
  int &BaudRate() { return Settings.BaudRate; }

  void OpenPort();
  // Closes the port and stops watching it.
  void ClosePort();
  void SendCommand(const QByteArray &text);
  bool WaitSendBufferEmpty(int ticks);
  bool WaitByte(int ticks);
  uint8_t ReadByte();
  QByteArray ReadAnswer();
  int ReadAnswerInt(int min, int max);
  void Drain();
  void FlushInput();
  bool ReadLine(int ticks);
  // True when the login's answer came in time.
  bool ServiceLogin();
  bool ProbeInstrument(int port);
  void BeginTransfer(const QByteArray &caption, int steps);
  void EndTransfer();
  void StepProgress(int value);

  // Who asks the current transfer to stop.
  enum TStopSource : unsigned {
    StopWindowClosed = 1, // a window closed during its own transfer
    StopQuit = 2,         // the program is quitting
    StopBanner = 4,       // the automatic-mode banner's stop button
  };
  void RequestStop(TStopSource source);
  void WithdrawStop(TStopSource source);
  bool StopRequested(TStopSource source) const { return stopSources_ & source; }
  // Forgets every request (one-step initialize's start and end).
  void ClearStops();
  void SaveSettings(int flags);

  // One pass of message processing that sleeps until something happens (a byte on the
  // port, a tick, user input). Public for the windows that read the port themselves.
  // Within kPortOnlyMs (a fiftieth of a tick at most) of the last turn of the event loop a
  // pass sleeps on the port alone (bytes in quick succession then cost no event processing);
  // the event loop runs at least that often.
  void WaitPass();
  static constexpr qint64 kPortOnlyMs = 2;

  // The diagnostic window tells the link whether it is visible; only then are commands,
  // answers and time-outs logged.
  void SetLogVisible(bool visible) { logVisible_ = visible; }
  bool LogVisible() const { return logVisible_; }

  // Tests shorten the tick; the program always runs at 100 ms.
  void SetTickPeriod(int milliseconds);
  int TickPeriod() const { return timer_.interval(); }

  // Longest answer line kept; bytes beyond it are read and dropped (a line of noise
  // cannot grow without bound).
  static constexpr int kMaxLine = 65536;

  // An answer that timed out may still come. The next command waits for it (up to this
  // many ticks after the time-out: an answer as late again as its own time-out) and drops
  // it, so it is never read as that command's answer.
  static constexpr int kLateAnswerTicks = 20;

signals:
  void CaptionChanged(const QByteArray &caption);
  void GaugeChanged(bool visible, int maximum, int position);
  void RxLampChanged(bool lit);
  void TxLampChanged(bool lit);
  void LogLine(const QByteArray &line);

private:
  void TimerAnswerTimer();
  void LightRx();
  void LightTx();
  void Log(const QByteArray &line);
  void UpdateNotifier();
  // The line hung up and nothing it sent before is left to read: reads fail at once.
  bool LineGone();
  // Drops the late answer of a command whose read timed out (see kLateAnswerTicks).
  void DropLateAnswer();
  // A byte taken and thrown away: a CR ends an owed answer.
  void Dropped(uint8_t byte) {
    if (byte == 13) answerOwed_ = false;
  }

  QTimer timer_;
  QTimer sendWait_;         // wakes the transmit-queue wait
  QElapsedTimer eventsRan_; // when WaitPass last ran the event loop
  QSocketNotifier *notifier_ = nullptr;
  bool logVisible_ = false;
  int gaugeMax_ = 0;
  int gaugePos_ = 0;
  bool gaugeVisible_ = false;
  unsigned stopSources_ = 0;
  bool answeredSinceSend_ = false; // a whole answer line came after the last SendCommand
  qint64 drainNs_ = 0;             // time spent in Drain, the waits the protocol demands
  bool answerOwed_ = false;        // a read timed out and its answer has not come yet
  QElapsedTimer owedSince_;        // when that read timed out
  bool loginRefused_ = false;      // LoginDecides and the login went unanswered
  static constexpr int kSendWaitTicks = 10;
};

// Brackets a transfer: BeginTransfer now, EndTransfer on every way out (exceptions too).
class TTransferBracket {
public:
  TTransferBracket(TGlb &glb, const QByteArray &caption, int steps) : glb_(glb) {
    glb_.BeginTransfer(caption, steps);
  }
  ~TTransferBracket() { glb_.EndTransfer(); }
  TTransferBracket(const TTransferBracket &) = delete;
  TTransferBracket &operator=(const TTransferBracket &) = delete;

private:
  TGlb &glb_;
};
