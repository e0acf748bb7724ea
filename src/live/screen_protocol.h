#pragma once
// The instrument's display as it travels on the wire: 64 rows of 30 bytes, one bit per
// pixel (240 x 64), the most significant bit the leftmost pixel, a set bit a dark pixel.
// "R951" + two-digit row answers 30 fields of three decimal characters, one per byte.
// Shared by the screen dump and the simulated instrument.
#include "common/text_helpers.h"
#include "tables/answer_shapes.h"
#include <QByteArray>

namespace Screen {
inline constexpr int kWidth = 240;
inline constexpr int kHeight = 64;
inline constexpr int kRowBytes = kWidth / 8;             // 30
inline constexpr int kBytes = kRowBytes * kHeight;       // 1920
inline constexpr int kFieldWidth = 3;                    // "000" .. "255"
inline constexpr int kRowText = kRowBytes * kFieldWidth; // 90 characters
inline constexpr int kReadRow = 951;
inline constexpr int kSpeedFastBaud = 115200;
inline constexpr int kSpeedNormalBaud = 9600;
inline constexpr char kLinkCheck[] = "R000"; // tests the link after a speed change

// A row answer: one to thirty display bytes, each three decimal characters ("000" ..
// "255"); the bytes a short answer leaves out are light.
inline bool IsRowAnswer(QByteArrayView answer) {
  return !answer.isEmpty() && answer.size() % kFieldWidth == 0 && answer.size() <= kRowText &&
         IsFixedFields(answer, int(answer.size() / kFieldWidth), kFieldWidth,
                       [](QByteArrayView f) { return IsDigits(f, kFieldWidth) && f.toInt() <= 255; });
}

// "R951" + the row with two digits ("00" .. "63").
inline QByteArray ReadRowCommand(int row) {
  return "R" + QByteArray::number(kReadRow) + IntToStrZero(row, 2);
}
} // namespace Screen
