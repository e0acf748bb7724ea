#pragma once
// The instrument's data memory on the wire, shared by the download procedures and the
// simulated instrument. Entry and record numbers go out as four digits, 0-based.
#include "common/text_helpers.h"
#include "link/command_set.h"
#include <QByteArrayList>

namespace MemoryProtocol {
inline constexpr int kDirectorySize = 311;  // R311: field 1 = number of entries
inline constexpr int kDirectoryEntry = 312; // R312 + NNNN: kind;records;YYMMDDhhmmss
inline constexpr int kSelectEntry = 313;    // R313 + NNNN: selects the entry for reading
inline constexpr int kReadLine = 314;       // R314 + NNNN: record (or flow line) NNNN
inline constexpr int kEndEntry = 315;       // R315: ends the reading of an entry

inline constexpr int kKindContinuous = 1;
inline constexpr int kKindFlow = 2;

// A record line: stamp;TR;TG;O2;CO;NO;P;CO2;SO2;NO2;NOX;FUELID;O2REF;CO2MAX;A2;B;HC
inline constexpr int kRecordFields = 17;
// A flow entry: line 0 is the header stamp;count;TG;average, lines 1..6 carry up to ten
// values each.
inline constexpr int kFlowHeaderLine = 0;
inline constexpr int kFlowDataLines = 6;
inline constexpr int kFlowValuesPerLine = 10;

// --- Answer shapes -------------------------------------------------------------------------
// Every answer is checked before it is used: noise or a stray CR before an answer puts the
// line out of step, and a later answer read as this one would land in the tables.

// Digits only, at least one.
inline bool IsDigitsField(const QByteArray &field) {
  if (field.isEmpty()) return false;
  for (const char c : field)
    if (c < '0' || c > '9') return false;
  return true;
}
// A stamp YYMMDDhhmmss: exactly twelve digits.
inline bool IsStampField(const QByteArray &field) { return field.size() == 12 && IsDigitsField(field); }
// A measured value as the instrument writes it: blanks around it, an optional sign, digits
// with "." or "," as decimal separator; or nothing (no value).
inline bool IsValueField(const QByteArray &field) {
  const QByteArray text = field.trimmed();
  if (text.isEmpty()) return true;
  qsizetype at = (text[0] == '-' || text[0] == '+') ? 1 : 0;
  bool digits = false, separator = false;
  for (; at < text.size(); ++at) {
    const char c = text[at];
    if (c >= '0' && c <= '9')
      digits = true;
    else if ((c == '.' || c == ',') && !separator)
      separator = true;
    else
      return false;
  }
  return digits;
}
// "R311": the number of entries first; further fields are ignored.
inline bool IsDirectorySize(const QByteArray &answer) { return IsDigitsField(answer.split(';').first()); }
// "R312": kind;records;stamp; further fields are ignored.
inline bool IsDirectoryEntry(const QByteArray &answer) {
  const QByteArrayList f = answer.split(';');
  return f.size() >= 3 && IsDigitsField(f[0]) && IsDigitsField(f[1]) && IsStampField(f[2]);
}
// A record line: the stamp, then values (fewer than all of them are allowed).
inline bool IsRecordLine(const QByteArray &answer) {
  const QByteArrayList f = answer.split(';');
  if (!IsStampField(f[0])) return false;
  for (qsizetype k = 1; k < f.size(); ++k)
    if (!IsValueField(f[k])) return false;
  return true;
}
// The flow header: stamp;count;TG;average. The gas temperature is left to its conversion,
// which names a value that is no number.
inline bool IsFlowHeader(const QByteArray &answer) {
  const QByteArrayList f = answer.split(';');
  return f.size() >= 4 && IsStampField(f[0]) && IsDigitsField(f[1].trimmed()) && IsValueField(f[3]);
}
// A flow value line: not empty (a stray CR), at most ten fields (and a closing ";"). The
// values are left to their conversion.
inline bool IsFlowValues(const QByteArray &answer) {
  const QByteArrayList f = answer.split(';');
  return !answer.isEmpty() &&
         (f.size() <= kFlowValuesPerLine || (f.size() == kFlowValuesPerLine + 1 && f.last().isEmpty()));
}

inline QByteArray Number(int n) { return IntToStrZero(n, 4); }
inline QByteArray DirectoryEntry(int index) { return Cmd::Read(kDirectoryEntry, Number(index)); }
inline QByteArray SelectEntry(int index) { return Cmd::Read(kSelectEntry, Number(index)); }
inline QByteArray ReadLine(int line) { return Cmd::Read(kReadLine, Number(line)); }
inline QByteArray EndEntry() { return Cmd::Read(kEndEntry); }
} // namespace MemoryProtocol
