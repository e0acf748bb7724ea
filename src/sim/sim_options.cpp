// Options: serial number, option fields and the closing write.
#include "link/command_set.h"
#include "sim/sim_instrument.h"
#include "tables/options_protocol.h"

using namespace OptionsWire;

namespace {
} // namespace

void RegisterOptionHandlers(TSimInstrument &sim) {
  TSimState &state = sim.State;
  // KRWC-0123; a standard instrument with NO2, CO high range, 60 s start-up, analog output.
  state.Parameters[kSerial] = "5030123";
  state.Parameters[kFields] = "000100010000000601";

  using TAnswer = TSimInstrument::TAnswer;
  const QByteArray refused = "?";
  sim.AddServiceHandler(Cmd::Read(kSerial), [&state, refused](const QByteArray &command) -> TAnswer {
    if (command.size() != 4) return refused;
    return state.Parameters.value(kSerial);
  });
  sim.AddServiceHandler(Cmd::Read(kFields), [&state, refused](const QByteArray &command) -> TAnswer {
    if (command.size() != 4) return refused;
    return state.Parameters.value(kFields);
  });
  // The instrument keeps the number, not the text: a read answers without leading zeros.
  sim.AddServiceHandler(Cmd::Write(kSerial, {}), [&state, refused](const QByteArray &command) -> TAnswer {
    const QByteArray data = command.mid(4);
    if (!IsSerialAnswer(data)) return refused;
    state.Parameters[kSerial] = QByteArray::number(data.toLongLong());
    return QByteArray(kAcknowledgement);
  });
  sim.AddServiceHandler(Cmd::Write(kFields, {}), [&state, refused](const QByteArray &command) -> TAnswer {
    const QByteArray data = command.mid(4);
    if (!IsFieldsAnswer(data)) return refused;
    state.Parameters[kFields] = data.toUpper();
    return QByteArray(kAcknowledgement);
  });
  sim.AddServiceHandler(Cmd::Write(kClosing, {}), [&state, refused](const QByteArray &command) -> TAnswer {
    state.LastClosingWrite = command;
    return QByteArray(kAcknowledgement);
  });
}
