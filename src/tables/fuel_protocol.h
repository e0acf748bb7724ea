#pragma once
// The fuel table on the wire, shared by the model and the simulated instrument.
//
// "R402" answers the number of fuels in its first field; "R401" + two digits reads one
// fuel record; "W401" + position (no padding) + ";" + fields 2 to 11, each followed by
// ";", writes one; "W402" + count + ";X;X;" ends a write. Fields are ";"-separated.
#include "tables/answer_shapes.h"
#include <QList>

namespace FuelWire {
inline constexpr int kRecord = 401;
inline constexpr int kCount = 402;
inline constexpr int kRecordDigits = 2; // "R401" + 01 .. 99
inline constexpr int kMaxRecordNumber = 99;
inline constexpr int kMaxSent = 30; // fuels a write sends at most
inline constexpr int kFieldCount = 11;
inline constexpr int kDescriptionMax = 30;
inline constexpr char kCountTail[] = ";X;X;";

// The count answer: the number of fuels (one or two digits), alone or followed by fields of
// digits or "X", each ended by ";" ("4;30;", "4;X;X;"); the fields after the count are not
// used.
inline bool IsCountAnswer(QByteArrayView answer) {
  qsizetype start = 0;
  for (int field = 0;; ++field) {
    const qsizetype end = answer.indexOf(';', start);
    const QByteArrayView text = answer.sliced(start, (end < 0 ? answer.size() : end) - start);
    if (field == 0) {
      if (!IsNumberText(text, kRecordDigits)) return false;
    } else if (end < 0) {
      return text.isEmpty(); // after the last ";"
    } else if (text != "X" && !IsNumberText(text, text.size())) {
      return false;
    }
    if (end < 0) return true; // the count alone
    start = end + 1;
  }
}

// A fuel record: the eleven fields (a ";" after the last may follow): N, ID and Special
// integers, the description plain text, the seven constants decimal numbers.
inline bool IsRecordAnswer(QByteArrayView answer) {
  if (!IsPlainText(answer, answer.size())) return false;
  QList<QByteArrayView> fields;
  qsizetype start = 0;
  for (qsizetype i = 0; i <= answer.size(); ++i)
    if (i == answer.size() || answer[i] == ';') {
      fields << answer.sliced(start, i - start);
      start = i + 1;
    }
  if (fields.size() == kFieldCount + 1 && fields.last().isEmpty()) fields.removeLast();
  if (fields.size() != kFieldCount) return false;
  for (int k = 0; k < kFieldCount; ++k) {
    const bool ok = k == 2 ? fields[k].size() <= kDescriptionMax
                    : (k == 0 || k == 1 || k == kFieldCount - 1) ? IsIntegerField(fields[k])
                                                                 : IsDecimalField(fields[k]);
    if (!ok) return false;
  }
  return true;
}

// The count write's data: the count, then ";X;X;".
inline bool IsCountWriteData(QByteArrayView data) {
  return data.endsWith(kCountTail) && IsNumberText(data.first(data.size() - qsizetype(sizeof kCountTail - 1)), 3);
}
} // namespace FuelWire
