#pragma once
// The simulated instrument: a pseudo-terminal pair whose master side answers the
// instrument's line protocol. It keeps state like the real one (a write stores what a
// later read returns), records a transcript of everything received and sent, and can be
// told to misbehave (silence, delay, real byte timing, split, noisy, truncated answers,
// hang-up). Each command family is one small handler in a table.
//
// Inside a program it runs in a thread of its own, as a real instrument answers from outside
// the program: the link's short sleeps on the port then see answers as they come. The
// transcript and the fault settings may be used from any thread; handlers, the online output
// and the bootloader run in the instrument's thread. CommandReceived reaches a receiver in the
// creating thread before the answer is made, as it did when both ran in one thread.
#include <QByteArray>
#include <QByteArrayList>
#include <QDateTime>
#include <QElapsedTimer>
#include <QList>
#include <QMap>
#include <QObject>
#include <QRecursiveMutex>
#include <QSet>
#include <QThread>
#include <QTimer>
#include <atomic>
#include <functional>
#include <optional>

class QSocketNotifier;

// The fuel table: the instrument's fuels, each as its record line "N;ID;...;Special".
struct TSimFuelTable {
  QByteArrayList Records;
  QMap<int, QByteArray> Written; // "W401" records since the last "W402", by position
  int FailWrite = 0;             // "W401" for this position is neither taken nor answered
};

// State shared by the handlers, in plain fields.
struct TSimState {
  QByteArray Identity = "QMR VANTOR NT V1.10";
  bool ServiceMode = false;         // set by the service login, cleared by "W904"
  QMap<int, QByteArray> Parameters; // parameter number -> data as last written/read
  qint64 ClockOffsetSecs = 0;       // instrument clock = host clock + offset
  QByteArray LastClosingWrite;      // the last closing write command seen
  TSimFuelTable Fuel;
  // Parameters with an index ("130" + page, "132" + table + part): "13003" -> data.
  QMap<QByteArray, QByteArray> Indexed;
  int TestPrints = 0; // "W202" received
};

class TSimInstrument : public QObject {
  Q_OBJECT
public:
  // An answer, or no answer at all.
  using TAnswer = std::optional<QByteArray>;
  using THandler = std::function<TAnswer(const QByteArray &command)>;

  // OwnThread: answers from a thread of its own (programs, tests). CallerThread: answers from
  // the creating thread's event loop (vantorsim, a process of its own anyway).
  enum TThreading { OwnThread, CallerThread };
  explicit TSimInstrument(TThreading threading = OwnThread);
  ~TSimInstrument() override;

  bool IsValid() const { return master_ >= 0; }
  // Runs the function in the instrument's thread and returns when it is done.
  void RunInSimThread(const std::function<void()> &function);
  QString DevicePath() const { return devicePath_; }

  TSimState State;

  // Command handlers: the handler with the longest matching prefix answers a command.
  void AddHandler(const QByteArray &prefix, THandler handler);
  // Commands starting with this text are refused ("?") unless the service exchange is open.
  void SetNeedsService(const QByteArray &prefix) { serviceOnly_.insert(prefix); }
  // A handler for a command of the service exchange (AddHandler + SetNeedsService).
  void AddServiceHandler(const QByteArray &prefix, THandler handler) {
    SetNeedsService(prefix);
    AddHandler(prefix, std::move(handler));
  }

  // --- Transcript ---------------------------------------------------------------
  // Each first takes in what the computer has written so far.
  QByteArray Received();     // every byte from the computer
  QByteArray Sent();         // every byte to the computer
  QByteArrayList Commands(); // command lines, without CR
  void ClearTranscript();

  // --- Faults -------------------------------------------------------------------
  void SetSilent(bool silent) { silent_ = silent; }
  // Commands starting with this text get no answer (empty prefix: none).
  void SilenceCommand(const QByteArray &prefix);
  void UnsilenceAll();
  void SetAnswerDelay(int milliseconds) { delayMs_ = milliseconds; }
  // Answers to commands starting with this text wait this much longer (a slow command).
  void DelayCommand(const QByteArray &prefix, int milliseconds);
  // 0: bytes as fast as the pseudo-terminal takes them; else 10 bits per byte at baud.
  void SetBaudPacing(int baud) { paceBaud_ = baud; }
  // Each answer is written in two pieces, the second after this many milliseconds.
  void SetSplitAnswers(int gapMilliseconds) { splitGapMs_ = gapMilliseconds; }
  // These bytes go out in front of every answer.
  void SetNoise(const QByteArray &noise);
  // Answers are cut to this many bytes and lose their CR (-1: whole answers).
  void SetTruncate(int bytes) { truncate_ = bytes; }
  int BaudPacing() const { return paceBaud_; }
  // Every answer line passes through this filter before it is sent (e.g. garbled when the
  // two ends run at different line speeds).
  void SetAnswerFilter(std::function<QByteArray(const QByteArray &)> filter);
  // The speed the computer's side of the line is set to (0 when unknown).
  int ComputerBaud() const;
  // Writes bytes to the computer now, outside any answer.
  void Inject(const QByteArray &bytes);
  // Closes the master side: the computer sees the line hang up.
  void HangUp();

  // The answer a command gets (what the handlers say), without faults or timing.
  TAnswer Answer(const QByteArray &command);

  // The simulated clock: host time plus the offset set by the last clock write.
  QDateTime Clock() const;

  // Raw byte mode (the bootloader): while a receiver is set, every received byte goes to
  // it instead of the line protocol. SendRaw answers once the byte that caused the answer
  // has crossed the wire.
  void SetRawReceiver(std::function<void(uint8_t)> receiver);
  void SendRaw(const QByteArray &bytes, int delayMs = 0);
  // The speed the computer has set on its side of the line (0 when unknown).
  int LineBaud() const;

signals:
  void CommandReceived(const QByteArray &command);
  // The same, always emitted in the instrument's thread (its own parts listen here).
  void CommandArrived(const QByteArray &command);

private:
  void OnReadable();
  void ReadAll();
  void OnCommand(const QByteArray &command);
  void RunCommands();
  void AnswerCommand(const QByteArray &command);
  void QueueOut(const QByteArray &bytes, qint64 notBeforeNs);
  void PumpOut();
  qsizetype WriteNow(const QByteArray &bytes);
  void CloseMaster();
  qint64 ByteNs() const {
    const int baud = paceBaud_;
    return baud > 0 ? 10'000'000'000LL / baud : 0;
  }

  std::atomic<int> master_ = -1;
  std::atomic<int> slaveKeep_ = -1; // keeps the slave side alive between the computer's opens
  QString devicePath_;
  QSocketNotifier *readNotifier_ = nullptr;
  QSocketNotifier *writeNotifier_ = nullptr;
  QByteArray lineBuffer_;
  QByteArray received_;
  QByteArray sent_;
  QByteArrayList commands_;
  QList<QPair<QByteArray, THandler>> handlers_;
  QSet<QByteArray> serviceOnly_;

  // Guards the transcript, the handlers and the fault settings below; the instrument's thread
  // holds it while it takes in, answers or sends bytes. Handlers may call back in (recursive).
  mutable QRecursiveMutex mutex_;
  QThread thread_;
  QObject home_; // lives in the creating thread: CommandReceived is delivered through it
  QByteArrayList waiting_; // commands not answered yet, in order
  bool waitingOnHome_ = false;

  std::atomic<bool> silent_ = false;
  QSet<QByteArray> silentPrefixes_;
  std::atomic<int> delayMs_ = 0;
  std::atomic<int> paceBaud_ = 0;
  std::atomic<int> splitGapMs_ = 0;
  QMap<QByteArray, int> commandDelays_;
  QByteArray noise_;
  std::atomic<int> truncate_ = -1;
  std::function<QByteArray(const QByteArray &)> answerFilter_;

  // Outgoing bytes with the time (ns on clock_) before which each chunk must not start.
  struct TChunk {
    QByteArray bytes;
    qint64 notBeforeNs;
  };
  QList<TChunk> out_;
  QElapsedTimer clock_;
  qint64 rxWireNs_ = 0; // when the last received byte finished on the simulated wire
  qint64 txWireNs_ = 0; // when the last sent byte finishes on the simulated wire
  QTimer pump_;
  std::function<void(uint8_t)> rawReceiver_;
};

// Registers the handlers of every command family (one function per family).
void RegisterBaseHandlers(TSimInstrument &sim);
void RegisterAdjustmentHandlers(TSimInstrument &sim);
void RegisterOptionHandlers(TSimInstrument &sim);
void RegisterFirmwareHandlers(TSimInstrument &sim);
void RegisterOnlineDataSetHandlers(TSimInstrument &sim);
void RegisterAnalogOutputHandlers(TSimInstrument &sim);
void RegisterFuelHandlers(TSimInstrument &sim);
void RegisterViewPrinterHandlers(TSimInstrument &sim);
void RegisterLiveHandlers(TSimInstrument &sim);
void RegisterMemoryHandlers(TSimInstrument &sim);
