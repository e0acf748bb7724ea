#pragma once
// The adjustments on the wire, shared by the model and the simulated instrument.
//
// 148 clock (YYMMDDhhmmss), 124 backlight (0..255), 128 flag word (a write carries the
// mask of the bits it sets in front), 136 NOx factor x 100, 137 mg unit, 140 language; a
// send ends with the closing write "W1225921" (parameter 122).
#include "tables/answer_shapes.h"

namespace AdjustmentsWire {
inline constexpr int kClock = 148;
inline constexpr int kBacklight = 124;
inline constexpr int kFlags = 128;
inline constexpr int kNox = 136;
inline constexpr int kMgUnit = 137;
inline constexpr int kLanguage = 140;
inline constexpr int kClosing = 122;

inline constexpr int kClockDigits = 12;
inline constexpr int kBacklightDigits = 3;
inline constexpr int kFlagMaskDigits = 5;
inline constexpr int kFlagDigits = 5;
inline constexpr int kNoxDigits = 3;
inline constexpr int kMgUnitDigits = 3;
inline constexpr int kLanguageDigits = 4;

// Answer shapes. The clock is YYMMDDhhmmss; the plain numbers come with or without their
// leading zeros (the instrument keeps the value, not the text).
inline bool IsClockAnswer(QByteArrayView answer) { return IsDigits(answer, kClockDigits); }
inline bool IsNumberAnswer(QByteArrayView answer, int digits) { return IsNumberText(answer, digits); }
} // namespace AdjustmentsWire
