// The bootloader: entered with "W901" in the service exchange or by hand; see
// sim_firmware.h for what it does.
#include "sim/sim_firmware.h"
#include "firmware/bootloader_protocol.h"
#include "link/command_set.h"
#include "sim/sim_instrument.h"
#include <QTimer>

TSimBootloader::TSimBootloader(TSimInstrument &sim) : QObject(&sim), sim_(sim) {
  setObjectName("bootloader");
  Memory.fill(char(0xFF), Boot::kMemorySize);
}

void TSimBootloader::Enter() {
  sim_.RunInSimThread([this] {
    step_ = TStep::WaitStart;
    inRecord_ = false;
    record_.clear();
    SetSpeed(Boot::kSlowBaud);
    sim_.SetRawReceiver([this](uint8_t byte) { OnByte(byte); });
  });
}

void TSimBootloader::PressKeyF() {
  sim_.RunInSimThread([this] {
    step_ = TStep::Off;
    SetSpeed(Boot::kSlowBaud);
    sim_.SetRawReceiver(nullptr);
  });
}

void TSimBootloader::SetSpeed(int baud) {
  speed_ = baud;
  if (sim_.BaudPacing() > 0) sim_.SetBaudPacing(baud);
}

void TSimBootloader::Answer(uint8_t byte, int delayMs) { sim_.SendRaw(QByteArray(1, char(byte)), delayMs); }

void TSimBootloader::OnByte(uint8_t byte) {
  const int line = sim_.LineBaud();
  if (line != 0 && line != speed_) {
    // The computer talks at the wrong speed: garbage on a real line. A bootloader that has
    // not started taking records falls back to 9600 and waits for "Z" again.
    if (step_ != TStep::Records && line == Boot::kSlowBaud && byte == Boot::kStart) {
      SetSpeed(Boot::kSlowBaud);
      step_ = TStep::WaitStart;
    } else {
      ++LostBytes;
      return;
    }
  }
  switch (step_) {
  case TStep::Off: return;
  case TStep::WaitStart:
    if (byte != Boot::kStart) return;
    if (Fault == TFault::SilentStart) return;
    Answer(Fault == TFault::WrongStart ? 'Y' : Boot::kStart);
    if (Fault != TFault::WrongStart) step_ = TStep::WaitAck;
    return;
  case TStep::WaitAck:
    if (byte == Boot::kStart) { // the computer starts over
      Answer(Boot::kStart);
      return;
    }
    if (byte != Boot::kAck || Fault == TFault::SilentAck) return;
    if (Fault == TFault::WrongAck) {
      Answer(0x15);
      return;
    }
    Answer(Boot::kAck);
    // The echo still goes out at 9600; the bootloader listens at 57600 from now on.
    speed_ = Boot::kFastBaud;
    QTimer::singleShot(5, this, [this] { SetSpeed(Boot::kFastBaud); });
    step_ = TStep::WaitInit;
    return;
  case TStep::WaitInit:
    if (byte != Boot::kInit || Fault == TFault::SilentInit) return;
    if (Fault == TFault::WrongInit) {
      Answer('1');
      return;
    }
    Answer(Boot::kInit);
    Memory.fill(char(0xFF), Boot::kMemorySize);
    GoodRecords = BadRecords = StrayBytes = 0;
    EndSeen = false;
    Final.clear();
    sum_ = 0;
    if (Fault != TFault::NotErased) Answer(Fault == TFault::WrongErased ? 0xC0 : Boot::kErased, EraseMs);
    step_ = TStep::Records;
    return;
  case TStep::Records: OnRecordByte(byte); return;
  case TStep::Finished: return;
  }
}

void TSimBootloader::OnRecordByte(uint8_t byte) {
  if (!inRecord_) {
    if (byte == Boot::kRecordMark) {
      inRecord_ = true;
      record_.clear();
    } else {
      ++StrayBytes;
    }
    return;
  }
  record_ += char(byte);
  // count, address high, address low, type, data, checksum
  if (record_.size() < 5 || record_.size() < 5 + uchar(record_[0])) return;
  inRecord_ = false;
  const int count = uchar(record_[0]);
  uint8_t sum = 0;
  for (char c : record_) sum = uint8_t(sum + uchar(c));
  if (sum != 0) {
    ++BadRecords;
    return;
  }
  ++GoodRecords;
  const int address = uchar(record_[1]) * 256 + uchar(record_[2]);
  const uint8_t type = uchar(record_[3]);
  if (type == Boot::kDataRecord) {
    for (int k = 0; k < count && address + k < Boot::kMemorySize; ++k) {
      Memory[address + k] = record_[4 + k];
      sum_ = uint16_t(sum_ + uchar(record_[4 + k]));
    }
    return;
  }
  if (type != Boot::kEndRecord) return;
  EndSeen = true;
  step_ = TStep::Finished;
  // A record that failed its check: the first checksum byte is withheld.
  if (BadRecords > 0 || Fault == TFault::SilentPart1) return;
  Final = QByteArray(1, char(sum_ >> 8));
  if (Fault != TFault::SilentPart2) Final += char(sum_ & 0xFF);
  sim_.SendRaw(Final);
  if (KeyFAfterMs >= 0)
    QTimer::singleShot(KeyFAfterMs, this, [this] {
      if (step_ == TStep::Finished) PressKeyF();
    });
}

TSimBootloader &SimBootloader(TSimInstrument &sim) {
  auto *boot = sim.findChild<TSimBootloader *>("bootloader", Qt::FindDirectChildrenOnly);
  Q_ASSERT(boot);
  return *boot;
}

void RegisterFirmwareHandlers(TSimInstrument &sim) {
  auto *boot = new TSimBootloader(sim);
  TSimState &state = sim.State;
  // No answer: the firmware hands over to its bootloader.
  sim.AddHandler(Cmd::kStartBootloader, [boot, &state](const QByteArray &command) -> TSimInstrument::TAnswer {
    if (command != Cmd::kStartBootloader || !state.ServiceMode) return QByteArray("?");
    state.ServiceMode = false;
    boot->Enter();
    return std::nullopt;
  });
}
