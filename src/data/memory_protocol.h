#pragma once
// The instrument's data memory on the wire, shared by the download procedures and the
// simulated instrument. Entry and record numbers go out as four digits, 0-based.
#include "common/text_helpers.h"
#include "link/command_set.h"

namespace MemoryProtocol {
inline constexpr int kDirectorySize = 311;  // R311: field 1 = number of entries
inline constexpr int kDirectoryEntry = 312; // R312 + NNNN: kind;records;YYMMDDhhmmss
inline constexpr int kSelectEntry = 313;    // R313 + NNNN: selects the entry for reading
inline constexpr int kReadLine = 314;       // R314 + NNNN: record (or flow line) NNNN
inline constexpr int kEndEntry = 315;       // R315: ends the reading of an entry

inline constexpr int kKindContinuous = 1;
inline constexpr int kKindFlow = 2;

// A record line: stamp;TR;TG;O2;CO;NO;P;CO2;SO2;NO2;NOX;FUELID;O2REF;CO2MAX;A2;B;HC
inline constexpr int kRecordFields = 17;
// A flow entry: line 0 is the header stamp;count;TG;average, lines 1..6 carry up to ten
// values each.
inline constexpr int kFlowHeaderLine = 0;
inline constexpr int kFlowDataLines = 6;
inline constexpr int kFlowValuesPerLine = 10;

inline QByteArray Number(int n) { return IntToStrZero(n, 4); }
inline QByteArray DirectoryEntry(int index) { return Cmd::Read(kDirectoryEntry, Number(index)); }
inline QByteArray SelectEntry(int index) { return Cmd::Read(kSelectEntry, Number(index)); }
inline QByteArray ReadLine(int line) { return Cmd::Read(kReadLine, Number(line)); }
inline QByteArray EndEntry() { return Cmd::Read(kEndEntry); }
} // namespace MemoryProtocol
