/*
 * Turns received bytes into instrument lines, and lines into slot codes, values and display texts.
 * TLineAssembler gathers bytes up to each CR, and the decode functions parse the finished lines.
 */
#include "live/online_decoder.h"
#include "common/text_helpers.h"
#include "live/online_quantities.h"

bool IsNamesLine(const QByteArray &line) { return line.startsWith(Online::kNamesMark); }

void DecodeNamesLine(const QByteArray &line, TSlotCodes &codes) {
  // NextField advances position, so each slot in turn takes the next field.
  int position = 2; // after the "*"
  for (int &code : codes) {
    const QByteArray field = NextField(line, position);
    if (!HasText(field)) {
      code = Online::kEmptyCode;
      continue;
    }
    const int value = ParseInt(field);
    // An out-of-range number leaves the slot's previous code in place.
    if (value >= 0 && value <= 255) code = value;
  }
}

TSlotValues DecodeValuesLine(const QByteArray &line) {
  TSlotValues values {};
  int position = 1;
  for (double &value : values) value = ParseFloat(NextField(line, position));
  return values;
}

QByteArray SlotNameText(int code) {
  const TOnlineQuantity *q = OnlineQuantity(code);
  return q ? QByteArray(q->Name) : QByteArray();
}

QByteArray SlotValueText(int code, double value) {
  const TOnlineQuantity *q = OnlineQuantity(code);
  if (!q) return {};
  return FloatToStrFixed(value, 0, q->Decimals) + ' ' + q->Unit;
}

bool TLineAssembler::Add(char c) {
  if (c != '\r') {
    if (dropping_) return false;
    // Once pending_ holds kMaxLine bytes, the next non-CR byte switches to dropping. Every byte up
    // to the CR is then ignored.
    if (pending_.size() >= Online::kMaxLine) {
      dropping_ = true;
      pending_.clear();
      return false;
    }
    pending_.append(c);
    return false;
  }
  // A CR ends the dropping. An overlong line is delivered as empty, with overlong_ set, so the
  // caller still sees that a line ended.
  overlong_ = dropping_;
  dropping_ = false;
  line_ = pending_;
  pending_.clear();
  return true;
}

// Hands the line over and leaves line_ empty.
QByteArray TLineAssembler::TakeLine() { return std::exchange(line_, QByteArray()); }

void TLineAssembler::Clear() {
  pending_.clear();
  line_.clear();
  dropping_ = false;
  overlong_ = false;
}
