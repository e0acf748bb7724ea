#pragma once
// The printer tables on the wire, shared by the model and the simulated instrument.
//
// 134 head and foot lines: "R134" + line (00..05) answers the text, "W134" + line + text
// writes it, closed with "W1352951" (parameter 135). 132 print tables: "R132" + table
// (00..02) + part (00..02) answers 8 fields of 4 characters (entries 8 * part .. + 7),
// "W132" + table + part + 8 fields writes them, closed with "W1338764" (parameter 133).
// On the wire the blank line (34) and the separator line (35) are 254 and 253.
// "W202" prints a test.
#include "tables/answer_shapes.h"

namespace PrinterWire {
inline constexpr int kTextLine = 134;
inline constexpr int kTextLineClosing = 135;
inline constexpr int kTable = 132;
inline constexpr int kTableClosing = 133;
inline constexpr int kTestPrint = 202;

inline constexpr int kTextLineCount = 6;
inline constexpr int kTextLineLength = 24;
inline constexpr int kTableCount = 3;
inline constexpr int kPartCount = 3;
inline constexpr int kEntriesPerPart = 8;
inline constexpr int kEntryCount = kPartCount * kEntriesPerPart;
inline constexpr int kFieldWidth = 4;
inline constexpr int kIndexDigits = 2;

inline constexpr int kWireBlankLine = 254;
inline constexpr int kWireSeparatorLine = 253;

// A head or foot line: plain text of at most 24 characters (an empty line is one).
inline bool IsTextLineAnswer(QByteArrayView answer) { return IsPlainText(answer, kTextLineLength); }
// A print table part: one to eight whole right-aligned integer fields (the entries an
// answer leaves out read as 0).
inline bool IsPartAnswer(QByteArrayView answer) {
  return !answer.isEmpty() && answer.size() % kFieldWidth == 0 &&
         answer.size() <= kEntriesPerPart * kFieldWidth &&
         IsFixedFields(answer, int(answer.size() / kFieldWidth), kFieldWidth, IsIntegerField);
}
} // namespace PrinterWire
