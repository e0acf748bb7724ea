#pragma once
// Recording the online values lines to a CSV file: a header line with the time column and
// the names (and units) of the slots in use, then one line per values line, time stamp
// first, decimal point, comma separated, UTF-8 with a byte-order mark (as the data windows'
// CSV files). A new header line follows whenever
// the slots change. Every line is flushed as it is written, so a crash or an unplugged
// cable loses at most the line being written.
#include "live/online_protocol.h"
#include <QDateTime>
#include <QFile>

class TOnlineRecorder {
public:
  ~TOnlineRecorder() { Stop(); }
  // Creates (or empties) the file. On failure the reason is in LastError.
  bool Start(const QString &path);
  void Stop();
  bool Recording() const { return file_.isOpen(); }
  QString Path() const { return file_.fileName(); }
  // One values line; false (and the recording stopped, LastError set) when the file
  // cannot take it. Lines before any slot is in use are not recorded.
  bool Record(const QDateTime &stamp, const TSlotCodes &codes, const TSlotValues &values);
  int LinesWritten() const { return lines_; }
  QByteArray LastError;

  static QByteArray HeaderLine(const TSlotCodes &codes);
  static QByteArray DataLine(const QDateTime &stamp, const TSlotCodes &codes, const TSlotValues &values);

private:
  bool WriteLine(const QByteArray &line);

  QFile file_;
  TSlotCodes headerCodes_ {};
  bool headerWritten_ = false;
  int lines_ = 0;
};
