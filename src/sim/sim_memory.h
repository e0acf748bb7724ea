#pragma once
// The simulated instrument's data memory: a directory of continuous and flow entries, the
// reading of one entry line by line, clearing, and faults in the middle of a download.
// Tests reach it through SimMemory(sim).
#include <QByteArrayList>
#include <QList>
#include <QObject>

class TSimInstrument;

struct TSimEntry {
  int Kind = 1;         // 1 continuous, 2 flow, others as the instrument may list them
  QByteArray Stamp;     // YYMMDDhhmmss as listed by "R312"
  QByteArrayList Lines; // continuous: record lines; flow: header line, then value lines
  int ListedCount = -1; // the count "R312" reports (-1: records, or flow values)
};

class TSimMemory : public QObject {
  Q_OBJECT
public:
  explicit TSimMemory(QObject *parent) : QObject(parent) { setObjectName("memory"); }
  QList<TSimEntry> Entries;
  int Selected = -1; // entry chosen by "R313", -1 before and after reading

  // Faults: after this many "R314" answers of one entry, the next one is not answered
  // (Silence) or the line hangs up (HangUp); -1 never.
  enum class TFault { Silence, HangUp };
  int FailAfterLines = -1;
  TFault Fault = TFault::Silence;
  int LinesAnswered = 0; // "R314" answers since the last "R313"

  // The sample memory every simulated instrument starts with.
  void Reset();
  static QByteArray RecordLine(int record); // record k of the 1,000-record entry
  static TSimEntry FlowEntry(const QByteArray &stamp, int count, const QByteArray &tg,
                             const QByteArray &average);
};

TSimMemory &SimMemory(TSimInstrument &sim);
