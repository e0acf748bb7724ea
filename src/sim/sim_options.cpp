// Options: serial number (parameter 181), option fields (182) and the closing write (184).
#include "link/command_set.h"
#include "sim/sim_instrument.h"

namespace {
constexpr int kSerial = 181;
constexpr int kFields = 182;
constexpr int kFieldDigits = 18;

bool IsDecimal(const QByteArray &text) {
  if (text.isEmpty()) return false;
  for (char c : text)
    if (c < '0' || c > '9') return false;
  return true;
}

bool IsHex(const QByteArray &text) {
  for (char c : text)
    if (!((c >= '0' && c <= '9') || (c >= 'A' && c <= 'F') || (c >= 'a' && c <= 'f'))) return false;
  return true;
}
} // namespace

void RegisterOptionHandlers(TSimInstrument &sim) {
  TSimState &state = sim.State;
  // KRWC-0123; a standard instrument with NO2, CO high range, 60 s start-up, analog output.
  state.Parameters[kSerial] = "5030123";
  state.Parameters[kFields] = "000100010000000601";

  using TAnswer = TSimInstrument::TAnswer;
  const QByteArray refused = "?";
  sim.AddHandler(Cmd::Read(kSerial), [&state, refused](const QByteArray &command) -> TAnswer {
    if (!state.ServiceMode || command.size() != 4) return refused;
    return state.Parameters.value(kSerial);
  });
  sim.AddHandler(Cmd::Read(kFields), [&state, refused](const QByteArray &command) -> TAnswer {
    if (!state.ServiceMode || command.size() != 4) return refused;
    return state.Parameters.value(kFields);
  });
  // The instrument keeps the number, not the text: a read answers without leading zeros.
  sim.AddHandler(Cmd::Write(kSerial, {}), [&state, refused](const QByteArray &command) -> TAnswer {
    const QByteArray data = command.mid(4);
    if (!state.ServiceMode || !IsDecimal(data) || data.size() > 9) return refused;
    state.Parameters[kSerial] = QByteArray::number(data.toLongLong());
    return QByteArray("OK");
  });
  sim.AddHandler(Cmd::Write(kFields, {}), [&state, refused](const QByteArray &command) -> TAnswer {
    const QByteArray data = command.mid(4);
    if (!state.ServiceMode || data.size() != kFieldDigits || !IsHex(data)) return refused;
    state.Parameters[kFields] = data.toUpper();
    return QByteArray("OK");
  });
  sim.AddHandler(Cmd::Write(184, {}), [&state, refused](const QByteArray &command) -> TAnswer {
    if (!state.ServiceMode) return refused;
    state.LastClosingWrite = command;
    return QByteArray("OK");
  });
}
