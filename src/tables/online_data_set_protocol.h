#pragma once
// The online data set on the wire, shared by the model and the simulated instrument.
//
// 142 the sixteen positions, both directions the same: 16 fields of 4 characters, each the
// quantity code right-aligned with blanks (255 for an empty position); a send ends with
// the closing write "W1441921" (parameter 144) and "W904".
#include "tables/answer_shapes.h"

namespace OnlineDataSetWire {
inline constexpr int kPositions = 142;
inline constexpr int kClosing = 144;

inline constexpr int kPositionCount = 16;
inline constexpr int kFieldWidth = 4;
inline constexpr int kLayoutSize = kPositionCount * kFieldWidth; // 64 characters

// The sixteen positions, read or written alike: 16 right-aligned integers of 4 characters.
inline bool IsLayout(QByteArrayView text) {
  return IsFixedFields(text, kPositionCount, kFieldWidth, IsIntegerField);
}
} // namespace OnlineDataSetWire
