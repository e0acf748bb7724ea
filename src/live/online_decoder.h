#pragma once
// Decoding the instrument's online lines: pure functions from bytes to slots, and the
// assembly of lines from received bytes with a bounded buffer.
#include "live/online_protocol.h"
#include <QByteArray>

// A names line starts with "*".
bool IsNamesLine(const QByteArray &line);
// Field k (1..16) after the "*": a non-blank field read with ParseInt becomes slot code k
// when it lies in 0..255 (otherwise the slot keeps its code); a blank or missing field
// empties the slot (255).
void DecodeNamesLine(const QByteArray &line, TSlotCodes &codes);
// Field k is the value of slot k, read with ParseFloat (a comma counts as decimal point;
// 0 for text without digits or a missing field).
TSlotValues DecodeValuesLine(const QByteArray &line);

// The name a slot shows ("" for an empty slot or a code the display has no row for).
QByteArray SlotNameText(int code);
// The value a slot shows: the number with the code's decimals and a decimal comma, one
// blank and the unit ("21,5 \xB0C "); "" for an empty slot or an unknown code.
QByteArray SlotValueText(int code, double value);

// Collects bytes into lines ended by CR. An unfinished line waits for the next bytes; a
// line longer than Online::kMaxLine is noise, not a line of the instrument: its bytes are
// dropped and the line is reported as empty and overlong.
class TLineAssembler {
public:
  // True when the byte was the CR that ends a line; Line() then holds it.
  bool Add(char c);
  QByteArray TakeLine();
  bool LastLineOverlong() const { return overlong_; }
  const QByteArray &Pending() const { return pending_; }
  void Clear();

private:
  QByteArray pending_;
  QByteArray line_;
  bool dropping_ = false;
  bool overlong_ = false;
};
