#pragma once
// The fuel table on the wire, shared by the model and the simulated instrument.
//
// "R402" answers the number of fuels in its first field; "R401" + two digits reads one
// fuel record; "W401" + position (no padding) + ";" + fields 2 to 11, each followed by
// ";", writes one; "W402" + count + ";X;X;" ends a write. Fields are ";"-separated.
namespace FuelWire {
inline constexpr int kRecord = 401;
inline constexpr int kCount = 402;
inline constexpr int kRecordDigits = 2; // "R401" + 01 .. 99
inline constexpr int kMaxRecordNumber = 99;
inline constexpr int kMaxSent = 30; // fuels a write sends at most
inline constexpr int kFieldCount = 11;
inline constexpr int kDescriptionMax = 30;
inline constexpr char kCountTail[] = ";X;X;";
} // namespace FuelWire
