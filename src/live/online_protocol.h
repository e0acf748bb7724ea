#pragma once
// The lines the instrument sends on its own while its online output runs (after "W904",
// until the next service login), each ended by CR:
//   names line   "*" + 16 fields separated by ";": the quantity code of each slot, empty
//                for an empty slot;
//   values line  16 fields separated by ";": the value of each slot as decimal text.
// Shared by the online display and the simulated instrument.
#include "common/quantity_catalogue.h"
#include <QByteArray>
#include <array>

namespace Online {
inline constexpr int kSlots = 16;
inline constexpr char kNamesMark = '*';
inline constexpr char kSeparator = ';';
inline constexpr int kEmptyCode = kQuantityEmpty;
// Longest line kept while assembling: a real line is well below 200 bytes (16 fields of a
// few characters); anything longer is noise and is dropped whole.
inline constexpr int kMaxLine = 1024;
// Parameter of the online data set (16 fields of 4 characters): the codes the output sends.
inline constexpr int kDataSetParameter = 142;
inline constexpr int kDataSetFieldWidth = 4;
} // namespace Online

using TSlotCodes = std::array<int, Online::kSlots>;
using TSlotValues = std::array<double, Online::kSlots>;
