#pragma once
// The instrument's bootloader on the wire, shared by the upload and the simulated
// instrument. The handshake runs at 9600 baud, the records at 57600; every item is a
// single byte, nothing is ended by CR.
#include <cstdint>

namespace Boot {
inline constexpr int kSlowBaud = 9600;
inline constexpr int kFastBaud = 57600;

inline constexpr uint8_t kStart = 'Z';      // computer -> instrument, echoed back
inline constexpr uint8_t kAck = 0x06;       // speed switch request, echoed back
inline constexpr uint8_t kInit = '0';       // at 57600: start the bootloader, echoed back
inline constexpr uint8_t kErased = 0xC1;    // instrument -> computer: memory cleared
inline constexpr uint8_t kRecordMark = ':'; // each binary record starts with it

// The instrument's program memory: record addresses stay below this.
inline constexpr int kMemorySize = 65536;

// Intel HEX record types the bootloader takes.
inline constexpr uint8_t kDataRecord = 0x00;
inline constexpr uint8_t kEndRecord = 0x01;
} // namespace Boot
