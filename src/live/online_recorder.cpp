/*
 * Turns decoded values lines into CSV text appended to one file. Start empties the file and resets
 * the header state. Record writes a header line first whenever the slot codes differ from those
 * last written, then the data line. A failed write or flush closes the file, so Recording() turns
 * false and Record returns false until Start runs again.
 */
#include "live/online_recorder.h"
#include "common/regular_file.h"
#include "common/text_helpers.h"
#include "common/win1252.h"
#include "live/online_quantities.h"

namespace {
// True when at least one code has a quantity row; codes without a row are left out of both header
// and data lines.
bool AnySlotInUse(const TSlotCodes &codes) {
  for (int code : codes)
    if (OnlineQuantity(code)) return true;
  return false;
}
} // namespace

QByteArray TOnlineRecorder::HeaderLine(const TSlotCodes &codes) {
  QByteArray line = "Time";
  for (int code : codes) {
    const TOnlineQuantity *q = OnlineQuantity(code);
    if (!q) continue;
    line += ',' + TrimSpaces(q->Name);
    const QByteArray unit = TrimSpaces(q->Unit);
    if (!unit.isEmpty()) line += " [" + unit + ']';
  }
  return FromCp1252(line).toUtf8();
}

QByteArray TOnlineRecorder::DataLine(const QDateTime &stamp, const TSlotCodes &codes,
                                     const TSlotValues &values) {
  // Each data line skips the same slots as the header, so columns stay aligned. Values use the
  // row's decimals: for example, O2 at 21.347 is written as 21.3.
  QByteArray line = stamp.toString("yyyy-MM-dd HH:mm:ss.zzz").toLatin1();
  for (int k = 0; k < Online::kSlots; ++k)
    if (const TOnlineQuantity *q = OnlineQuantity(codes[size_t(k)]))
      line += ',' + QByteArray::number(values[size_t(k)], 'f', q->Decimals);
  return line;
}

bool TOnlineRecorder::Start(const QString &path) {
  Stop();
  LastError.clear();
  file_.setFileName(path);
  // A FIFO would block the open and a device is no recording: only a regular file or a new name.
  if (const QString problem = WriteTargetProblem(path); !problem.isEmpty()) {
    LastError = problem.toLocal8Bit();
    return false;
  }
  if (!file_.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
    LastError = file_.errorString().toLocal8Bit();
    return false;
  }
  headerWritten_ = false;
  lines_ = 0;
  return true;
}

void TOnlineRecorder::Stop() {
  if (file_.isOpen()) file_.close();
}

bool TOnlineRecorder::WriteLine(const QByteArray &line) {
  QByteArray bytes = line + "\r\n";
  // The file's first line brings the byte-order mark: spreadsheet programs then read it as
  // UTF-8, like the data windows' CSV files.
  if (file_.pos() == 0) bytes.prepend("\xEF\xBB\xBF");
  if (file_.write(bytes) != bytes.size() || !file_.flush()) {
    LastError = file_.errorString().toLocal8Bit();
    file_.close();
    return false;
  }
  return true;
}

bool TOnlineRecorder::Record(const QDateTime &stamp, const TSlotCodes &codes, const TSlotValues &values) {
  if (!file_.isOpen()) return false;
  if (!AnySlotInUse(codes)) return true;
  if (!headerWritten_ || codes != headerCodes_) {
    if (!WriteLine(HeaderLine(codes))) return false;
    headerCodes_ = codes;
    headerWritten_ = true;
  }
  if (!WriteLine(DataLine(stamp, codes, values))) return false;
  ++lines_;
  return true;
}
