#pragma once
// TSerial: the thin wrapper around one serial port (POSIX termios). It opens the port
// exclusively, applies the line settings, writes without blocking and reads only what is
// already waiting. It knows nothing of the instrument protocol.
#include <QByteArray>
#include <QString>
#include <cstdint>
#include <memory>

class QSocketNotifier;

class TSerial {
public:
  TSerial();
  ~TSerial();
  TSerial(const TSerial &) = delete;
  TSerial &operator=(const TSerial &) = delete;

  // Settings, written by the owner before Open/Configure (only Baud changes on an open port).
  int Port = 1;
  int Baud = 9600;
  uint16_t DataBits = 8;
  uint16_t Parity = 0;   // 0 none, 1 odd, 2 even, 3 mark, 4 space
  uint16_t StopBits = 0; // 0 one, 1 one and a half, 2 two
  uint8_t Handshake = 0; // 0 none, 1 XON/XOFF, 2 RTS/CTS, 3 DTR/DSR

  // Bytes our own transmit queue holds at most; a write beyond it is dropped (logged).
  static constexpr int kMaxOutPending = 1 << 20;

  bool IsOpen() const { return isOpen_; }
  int Handle() const { return handle_; } // file descriptor, 0 when not opened
  // The line was lost (the device hung up or read failed with an I/O error): reads give
  // nothing until the port is closed and opened again.
  bool LineLost() const { return lineLost_; }
  // Bytes read from and handed to the line since the object was made (benchmarks).
  qint64 BytesIn() const { return bytesIn_; }
  qint64 BytesOut() const { return bytesOut_; }
  // errno of the last failed open, 0 after a successful one (EBUSY when another process
  // holds the port's lock file: LockHolder() names it).
  int LastOpenError() const { return lastOpenError_; }
  qint64 LockHolder() const { return lockHolder_; }
  // Why the last open failed, in words for the user: the holder of the lock, the dialout
  // hint on a permission failure, or the system's text.
  QByteArray OpenErrorText() const;
  // After an open that had to do without a lock file (the lock folder is not writable):
  // what happened, for the diagnostic log; empty otherwise.
  QString LockNote() const { return lockNote_; }
  QString DevicePath() const;

  bool PortExists() const;
  bool PortConfigExists() const;
  void Open();
  void Configure();
  void SetRts(bool on);
  void SetDtr(bool on);
  bool Dtr() const { return dtr_; }
  bool Rts() const { return rts_; }
  // Writes what the driver takes now; the rest waits in our own queue and goes out from
  // the event loop as the driver takes it (OutQueueCount counts it), so a stalled line
  // never blocks the program.
  void WriteBuffer(const char *bytes, int count);
  void WriteText(const QByteArray &text);
  void WriteChar(uint8_t byte);
  int ReadBuffer(char *bytes, int count);
  uint8_t ReadChar();
  int InQueueCount();
  int OutQueueCount();
  bool DataAvailable();
  // Bytes already taken from the driver and not read yet (no system call).
  bool HasPending() const { return pendingPos_ < pending_.size(); }
  // Takes the bytes already read up to and including the first `stop` (or all of them when
  // none is among them); appends them without the stop to `line`, which keeps at most
  // maxLength bytes (the rest is dropped). True when the stop came.
  bool TakeUntil(char stop, QByteArray &line, qsizetype maxLength);
  // Sleeps on the port alone until a byte (or a hang-up) arrives, at most this long; true
  // when there is something to read. The caller keeps the sleep short: no events run.
  bool WaitReadable(qint64 nanoseconds);
  void Close();

private:
  void ApplyModemLines();
  void Fill();
  void MarkLost();
  void FlushOut();
  void ReleaseHandle();

  bool isOpen_ = false;
  int handle_ = 0;
  bool dtr_ = false;
  bool rts_ = false;
  bool lineLost_ = false;
  int lastOpenError_ = 0;
  qint64 lockHolder_ = 0;
  qint64 bytesIn_ = 0;
  qint64 bytesOut_ = 0;
  QString lockPath_; // the lock file we made (removed on close), or empty
  QString lockNote_;
  bool exclusiveSet_ = false; // we set TIOCEXCL, so we clear it on close
  QByteArray pending_;        // bytes already taken from the driver; read from pendingPos_ on
  qsizetype pendingPos_ = 0;
  QByteArray outPending_; // bytes the driver did not take yet
  std::unique_ptr<QSocketNotifier> writable_;
};

// UUCP lock files: "LCK..<device name>" in /var/lock (or /run/lock) holding the owner's PID
// as ten characters and a line feed. Terminal programs agree on them.
// The lock file's path for a device ("" when there is no lock folder).
QString LockFilePath(const QString &device);
// The PID of the live process holding the device's lock file, 0 when it is free or stale.
qint64 PortLockHolder(const QString &device);
// Tests keep their lock files in a folder of their own; an empty folder restores the default.
void SetLockFolderOverride(const QString &folder);

// COM port number to device: the "Ports" group of the settings ("COM<n>" = path) and the
// overrides of this run win over the fixed mapping (COM1..32 -> /dev/ttyS0..31,
// COM33..64 -> /dev/ttyUSB0..31, COM65..96 -> /dev/ttyACM0..31).
QString DeviceForPort(int port);
// For this run only (vantortools --simulate, vantorctl --device); an empty path removes it.
void SetPortOverride(int port, const QString &devicePath);
