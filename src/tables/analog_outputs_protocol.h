#pragma once
// The analog outputs on the wire, shared by the model and the simulated instrument.
//
// 145 the signals of the four channels: 4 fields of 4 characters, the quantity code (the
// signal list index, -1 for none) right-aligned with blanks; 146 the scales: 4 fields of 8
// characters, a decimal number (written right-aligned with one decimal and a decimal
// comma, read with a comma or a point); a send ends with the closing write "W1478721"
// (parameter 147). The exchange does not end with "W904".
#include "tables/answer_shapes.h"

namespace AnalogOutputsWire {
inline constexpr int kSignals = 145;
inline constexpr int kScales = 146;
inline constexpr int kClosing = 147;

inline constexpr int kChannelCount = 4;
inline constexpr int kSignalWidth = 4;
inline constexpr int kScaleWidth = 8;
inline constexpr int kSignalsSize = kChannelCount * kSignalWidth; // 16 characters
inline constexpr int kScalesSize = kChannelCount * kScaleWidth;   // 32 characters

// The two layouts, read or written alike: four right-aligned integers of 4 characters, four
// right-aligned decimal numbers of 8.
inline bool IsSignalsLayout(QByteArrayView text) {
  return IsFixedFields(text, kChannelCount, kSignalWidth, IsIntegerField);
}
inline bool IsScalesLayout(QByteArrayView text) {
  return IsFixedFields(text, kChannelCount, kScaleWidth, IsDecimalField);
}
} // namespace AnalogOutputsWire
