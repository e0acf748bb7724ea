#pragma once
// The simulated instrument's bootloader: "W901" (in the service exchange) or a start by
// hand puts the instrument into it. It echoes "Z" and 0x06 at 9600 baud, switches to
// 57600, echoes "0", clears its memory and answers 0xC1, then takes binary records,
// checks each one's checksum and stores the data; after the end record it answers the two
// bytes of its checksum (high, low byte of the sum of the data bytes it stored). Bytes
// that arrive while the computer's side of the line runs at another speed are lost, as
// they would be on a real line.
#include <QByteArray>
#include <QObject>
#include <cstdint>

class TSimInstrument;

class TSimBootloader : public QObject {
  Q_OBJECT
public:
  // One fault at a time, each at its step.
  enum class TFault {
    None,
    SilentStart, // no echo of "Z"
    WrongStart,  // "Y" instead of "Z"
    SilentAck,   // no echo of 0x06
    WrongAck,    // 0x15 instead of 0x06
    SilentInit,  // no echo of "0"
    WrongInit,   // "1" instead of "0"
    NotErased,   // no 0xC1
    WrongErased, // 0xC0 instead of 0xC1
    SilentPart1, // no final byte at all (checksum part 1 different)
    SilentPart2, // only the first final byte (checksum part 2 different)
  };
  enum class TStep { Off, WaitStart, WaitAck, WaitInit, Records, Finished };

  explicit TSimBootloader(TSimInstrument &sim);

  // The user starts the bootloader by hand (outer buttons until the LED blinks).
  void Enter();
  // The user presses "F": the new firmware starts, the line protocol answers again.
  void PressKeyF();

  TFault Fault = TFault::None;
  int EraseMs = 20; // time from the echo of "0" to 0xC1
  // The simulated user presses "F" this long after the final bytes (-1: never; tests
  // press it themselves with PressKeyF).
  int KeyFAfterMs = -1;

  TStep Step() const { return step_; }
  bool Active() const { return step_ != TStep::Off; }
  int Speed() const { return speed_; }
  QByteArray Memory;   // 64 KiB, 0xFF after clearing
  int GoodRecords = 0; // records whose checksum was right (end record included)
  int BadRecords = 0;  // records whose checksum was wrong (not stored)
  int LostBytes = 0;   // bytes that came at the wrong speed
  int StrayBytes = 0;  // bytes outside a record
  bool EndSeen = false;
  QByteArray Final; // the two final bytes it answers

private:
  void OnByte(uint8_t byte);
  void OnRecordByte(uint8_t byte);
  void Answer(uint8_t byte, int delayMs = 0);
  void SetSpeed(int baud);

  TSimInstrument &sim_;
  TStep step_ = TStep::Off;
  int speed_ = 9600;
  bool inRecord_ = false;
  QByteArray record_;
  uint16_t sum_ = 0;
};

// The bootloader of a simulated instrument.
TSimBootloader &SimBootloader(TSimInstrument &sim);
