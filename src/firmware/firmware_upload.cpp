#include "firmware/firmware_upload.h"
#include "common/messages.h"
#include "common/regular_file.h"
#include "common/text_helpers.h"
#include "common/user_dialogs.h"
#include "firmware/bootloader_protocol.h"
#include "firmware/firmware_texts.h"
#include "link/command_set.h"
#include "link/glb.h"
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QThread>
#include <QTimer>
#include <algorithm>

namespace {

constexpr int kFinalByteTicks = 10;

void Log(const TUploadSink &sink, const QByteArray &line) {
  if (sink.Log) sink.Log(line);
}

// The message that ends an upload without success.
void LogFailure(const TUploadSink &sink, const QByteArray &line) {
  if (sink.Failure)
    sink.Failure(line);
  else
    Log(sink, line);
}

// A fixed pause that keeps the user interface running; a stop request (Abort) ends it early.
void Pause(TGlb &glb, int milliseconds) {
  QElapsedTimer elapsed;
  elapsed.start();
  while (!glb.Abort) {
    const qint64 left = milliseconds - elapsed.elapsed();
    if (left <= 0) break;
    QTimer::singleShot(int(left), Qt::PreciseTimer, &glb, [] {});
    QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
  }
}

void SetSpeed(TGlb &glb, int baud) {
  glb.Serial.Baud = baud;
  glb.Serial.Configure();
}

// Sends one byte of the handshake the way every command goes out (transmit queue, lamp,
// diagnostic log).
void SendByte(TGlb &glb, uint8_t byte) { glb.SendCommand(QByteArray(1, char(byte))); }

// ReadByte, and whether a byte came in time (a stop request counts as none).
bool ReadOneByte(TGlb &glb) {
  if (glb.Abort) return false;
  glb.ReadByte();
  return glb.TickCounter > 0 && !glb.Abort;
}

// Puts the port back to 9600 baud on every way out of the exchange.
class TSlowSpeedOnExit {
public:
  explicit TSlowSpeedOnExit(TGlb &glb) : glb_(glb) {}
  ~TSlowSpeedOnExit() {
    QThread::msleep(2);
    SetSpeed(glb_, Boot::kSlowBaud);
  }
  TSlowSpeedOnExit(const TSlowSpeedOnExit &) = delete;
  TSlowSpeedOnExit &operator=(const TSlowSpeedOnExit &) = delete;

private:
  TGlb &glb_;
};

// Keeps the record phase just ahead of the wire: the computer's own account of when the
// line will have sent what it was given (and the driver's queue where it reports one), so
// that the line never idles and the bytes still queued at the end leave quickly.
class TWirePacer {
public:
  TWirePacer(TGlb &glb, int baud) : glb_(glb), byteNs_(10'000'000'000LL / baud) { clock_.start(); }

  qint64 QueuedBytes() {
    const qint64 byModel = std::max<qint64>(0, freeAtNs_ - clock_.nsecsElapsed()) / byteNs_;
    return std::max<qint64>(byModel, glb_.Serial.OutQueueCount());
  }
  double SecondsFor(qint64 bytes) const { return double(bytes) * double(byteNs_) / 1e9; }

  // Waits (the user interface running) until the bytes fit into the lead.
  void MakeRoom(int bytes) {
    QElapsedTimer waited;
    waited.start();
    for (;;) {
      const qint64 over = QueuedBytes() + bytes - kRecordLeadBytes;
      if (over <= 0 || glb_.Abort || glb_.Serial.LineLost() || waited.elapsed() > 2000) return;
      const int ms = int(std::max<qint64>(1, over * byteNs_ / 1'000'000));
      QTimer::singleShot(ms, Qt::PreciseTimer, &glb_, [] {});
      QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    }
  }

  void Sent(int bytes) { freeAtNs_ = std::max(freeAtNs_, clock_.nsecsElapsed()) + bytes * byteNs_; }

  // Waits until the driver reports its transmit queue empty (at most the time its bytes
  // need on the wire, plus a second).
  void WaitQueueEmpty() {
    QElapsedTimer waited;
    waited.start();
    const qint64 limitMs = qint64(SecondsFor(glb_.Serial.OutQueueCount()) * 1000) + 1000;
    while (glb_.Serial.OutQueueCount() > 0 && !glb_.Abort && waited.elapsed() < limitMs) {
      QTimer::singleShot(5, Qt::PreciseTimer, &glb_, [] {});
      QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    }
  }

private:
  TGlb &glb_;
  qint64 byteNs_;
  QElapsedTimer clock_;
  qint64 freeAtNs_ = 0;
};

enum class TRecordsEnd { Sent, Stopped, LineLost };

// Steps 11 to 13 of the exchange: all records, one after another. A hang-up ends them at
// once: pacing the rest into a dead line only kept the user waiting for a wrong "sent".
TRecordsEnd SendRecords(TGlb &glb, const QByteArrayList &records, const TUploadSink &sink) {
  glb.BeginTransfer("Upload", int(records.size()));
  glb.Drain();
  QList<QByteArray> wire;
  qint64 bytesLeft = 0;
  for (const QByteArray &line : records) {
    wire << (HasText(line) ? RecordWireBytes(line) : QByteArray());
    bytesLeft += wire.back().size();
  }
  const int total =
      int(std::count_if(wire.begin(), wire.end(), [](const QByteArray &w) { return !w.isEmpty(); }));
  TWirePacer pacer(glb, Boot::kFastBaud);
  QElapsedTimer sinceReport;
  sinceReport.start();
  int sent = 0;
  auto report = [&] {
    if (sink.Progress) sink.Progress(sent, total, pacer.SecondsFor(bytesLeft + pacer.QueuedBytes()));
  };
  report();
  for (qsizetype i = 0; i < records.size(); ++i) {
    glb.StepProgress(int(i));
    const QByteArray &bytes = wire[i];
    if (bytes.isEmpty()) continue;
    pacer.MakeRoom(int(bytes.size()));
    if (glb.Abort) {
      report();
      LogFailure(sink, FirmwareText(kFwStopped));
      return TRecordsEnd::Stopped;
    }
    if (!glb.Serial.LineLost()) glb.Serial.WriteBuffer(bytes.constData(), int(bytes.size()));
    if (glb.Serial.LineLost()) {
      report();
      LogFailure(sink, FirmwareText(kFwLineLost, {QByteArray::number(sent), QByteArray::number(total)}));
      return TRecordsEnd::LineLost;
    }
    pacer.Sent(int(bytes.size()));
    bytesLeft -= bytes.size();
    ++sent;
    QCoreApplication::processEvents();
    if (sinceReport.elapsed() >= 100 || sent == total) {
      sinceReport.restart();
      report();
    }
  }
  Log(sink, QByteArray::number(records.size()) + " " + StrMessage(Msg::LinesSent));
  // The wait for the final bytes counts from when the records have left the driver.
  pacer.WaitQueueEmpty();
  return TRecordsEnd::Sent;
}

TUploadOutcome Exchange(TGlb &glb, const QByteArrayList &records, const TUploadSink &sink) {
  TTransferBracket bracket(glb, {}, 30);
  TSlowSpeedOnExit slowOnExit(glb);
  auto fail = [&](int item) {
    LogFailure(sink, StrError(item));
    return glb.Abort ? TUploadOutcome::Stopped : TUploadOutcome::Failed;
  };

  SetSpeed(glb, Boot::kSlowBaud);
  Pause(glb, 30);
  glb.Drain();
  glb.StepProgress(1);
  glb.StepProgress(2);

  SendByte(glb, Boot::kStart);
  Pause(glb, 2);
  if (!ReadOneByte(glb)) return fail(Err::StartTimeout);
  if (glb.LastByte != Boot::kStart) return fail(Err::StartCommand);

  SendByte(glb, Boot::kAck);
  if (!ReadOneByte(glb) || glb.LastByte != Boot::kAck) return fail(Err::BaudrateSwitch);

  glb.Drain();
  Pause(glb, 20);
  SetSpeed(glb, Boot::kFastBaud);
  Pause(glb, 800);
  glb.Drain();

  SendByte(glb, Boot::kInit);
  if (!ReadOneByte(glb) || glb.LastByte != Boot::kInit) return fail(Err::InitBootloader);
  Log(sink, StrError(Err::BootloaderOk));

  if (!ReadOneByte(glb) || glb.LastByte != Boot::kErased) return fail(Err::MemoryNotCleared);
  Log(sink, StrError(Err::MemoryCleared));

  switch (SendRecords(glb, records, sink)) {
  case TRecordsEnd::Sent: break;
  case TRecordsEnd::Stopped: return TUploadOutcome::Stopped;
  case TRecordsEnd::LineLost: return TUploadOutcome::Failed;
  }

  if (!glb.WaitByte(kFinalByteTicks) || glb.Abort) return fail(Err::ChecksumPart1);
  if (!ReadOneByte(glb)) return fail(Err::ChecksumPart2);
  Log(sink, StrError(Err::PressKeyF));
  return TUploadOutcome::Done;
}

} // namespace

TUploadFiles PrepareUpload(const QString &hexPath, const TUploadSink &sink) {
  TUploadFiles f;
  f.Names = FirmwareNames(hexPath);
  auto refuse = [&](const QByteArray &message, TUploadFiles::TProblem problem) {
    f.Error = message;
    f.Problem = problem;
    LogFailure(sink, message);
    return f;
  };

  // Only regular files (opening a pipe or a device would wait for a writer), and only what
  // the file holds is allocated.
  QByteArray text;
  QString why;
  if (!ReadRegularFile(hexPath, kMaxHexFileBytes, text, &why)) {
    if (IsTooLargeReason(why))
      return refuse(FirmwareText(kFwFileTooBig, {f.Names.HexName, QByteArray::number(kMaxHexFileBytes)}),
                    TUploadFiles::HexBad);
    return refuse(FirmwareText(kFwFileUnreadable, {f.Names.HexName, why.toLocal8Bit()}),
                  TUploadFiles::HexUnreadable);
  }
  QByteArrayList lines = SplitLines(text);
  Log(sink, f.Names.HexName + " : " + QByteArray::number(lines.size()) + " " + StrMessage(Msg::LinesLoaded));
  if (const QByteArray problem = CheckHexLines(lines, f.Names.HexName); !problem.isEmpty())
    return refuse(problem, TUploadFiles::HexBad);

  const QFileInfo binInfo(f.Names.BinPath);
  if (!binInfo.exists() && !binInfo.isSymLink()) { // a link loop is told by its cause below
    return refuse(StrError(Err::BinFileNotFound) + "  " + f.Names.BinPath.toLocal8Bit(),
                  TUploadFiles::BinMissing);
  }
  QByteArray image;
  const bool readOk = ReadRegularFile(f.Names.BinPath, kMaxBinFileBytes, image, &why);
  if (!readOk && !IsTooLargeReason(why)) {
    ShowInfo(why.toLocal8Bit() + "\r" + f.Names.BinPath.toLocal8Bit() + "!!");
    return refuse(StrError(Err::InData) + f.Names.BinPath.toLocal8Bit(), TUploadFiles::BinUnreadable);
  }
  const qint64 binSize = readOk ? image.size() : std::max<qint64>(QFileInfo(f.Names.BinPath).size(), kMaxBinFileBytes + 1);
  if (binSize > kMaxBinFileBytes) {
    return refuse(FirmwareText(kFwBinTooBig, {f.Names.BinName, QByteArray::number(binSize),
                                              QByteArray::number(kMaxBinFileBytes)}),
                  TUploadFiles::BinBad);
  }
  if (image.isEmpty()) {
    return refuse(FirmwareText(kFwFileEmpty, {f.Names.BinName}), TUploadFiles::BinBad);
  }

  lines = BootloaderLines(lines);
  lines.removeLast();
  const qsizetype before = lines.size();
  lines += BinRecords(image);
  lines << kEndRecordLine;
  Log(sink, f.Names.BinName + " : " + QByteArray::number(lines.size() - before) + " " +
                StrMessage(Msg::LinesLoaded));
  f.Records = lines;
  return f;
}

TUploadOutcome RunBootloaderExchange(TGlb &glb, const QByteArrayList &records, const TUploadSink &sink) {
  if (glb.Busy) {
    LogFailure(sink, FirmwareText(kFwBusy));
    return TUploadOutcome::Refused;
  }
  return Exchange(glb, records, sink);
}

TUploadOutcome UploadFirmware(TGlb &glb, const QString &hexPath, TUploadWay way, const TUploadSink &sink,
                              TUploadFiles *files) {
  if (glb.Busy) {
    LogFailure(sink, FirmwareText(kFwBusy));
    return TUploadOutcome::Refused;
  }
  if (sink.ClearLog) sink.ClearLog();
  // Both files are read and checked before anything is sent: a damaged file never
  // reaches the instrument, and "Load" never leaves it waiting in its bootloader for
  // an upload that cannot come.
  TUploadFiles prepared = PrepareUpload(hexPath, sink);
  if (files) *files = prepared;
  if (!prepared.Error.isEmpty()) return TUploadOutcome::FileError;

  glb.Abort = false;
  if (way == TUploadWay::Load) {
    glb.ServiceLogin();
    glb.SendCommand(Cmd::Line(Cmd::kStartBootloader));
    Pause(glb, 200);
  } else {
    Pause(glb, 100);
  }
  glb.Drain();
  if (glb.Abort) {
    LogFailure(sink, FirmwareText(kFwStopped));
    return TUploadOutcome::Stopped;
  }
  return RunBootloaderExchange(glb, prepared.Records, sink);
}
