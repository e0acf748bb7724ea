#pragma once
// The options on the wire, shared by the model and the simulated instrument.
//
// 181 serial number (the number form YYMMNNNN), 182 the option fields as 18 hex digits
// (nine two-digit fields: type, CO high, SO2, NO2, HC, H2S, BC interface, start-up time
// in units of 10 s, analog output); a send ends with the closing write "W18489031"
// (parameter 184).
#include "tables/answer_shapes.h"

namespace OptionsWire {
inline constexpr int kSerial = 181;
inline constexpr int kFields = 182;
inline constexpr int kClosing = 184;

inline constexpr int kSerialDigits = 8;
inline constexpr int kMaxSerialAnswerDigits = 9;
inline constexpr int kFieldCount = 9;
inline constexpr int kFieldDigits = 2 * kFieldCount;

// Answer shapes: the serial number in its number form (leading zeros may be left out), the
// option fields as exactly 18 hex digits.
inline bool IsSerialAnswer(QByteArrayView answer) { return IsNumberText(answer, kMaxSerialAnswerDigits); }
inline bool IsFieldsAnswer(QByteArrayView answer) { return IsHexDigits(answer, kFieldDigits); }
} // namespace OptionsWire
