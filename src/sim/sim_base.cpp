// The commands every exchange uses: service login, identity, end of exchange, and the
// generic parameter store behind "R" + number and "W" + number + data.
#include "link/command_set.h"
#include "sim/sim_instrument.h"
#include "tables/answer_shapes.h"

namespace {
bool ReadsParameter(const QByteArray &command, int &number) {
  if (command.size() < 4) return false;
  bool ok = false;
  number = command.mid(1, 3).toInt(&ok);
  return ok;
}
} // namespace

void RegisterBaseHandlers(TSimInstrument &sim) {
  TSimState &state = sim.State;
  sim.AddHandler(Cmd::kServiceLogin, [&state](const QByteArray &) -> TSimInstrument::TAnswer {
    state.ServiceMode = true;
    return QByteArray("SERVICE");
  });
  sim.AddHandler(Cmd::kIdentity, [&state](const QByteArray &) -> TSimInstrument::TAnswer {
    return state.Identity;
  });
  sim.AddHandler(Cmd::kEndExchange, [&state](const QByteArray &) -> TSimInstrument::TAnswer {
    state.ServiceMode = false;
    return std::nullopt;
  });
  // Generic store: a write keeps its data, a read returns it ("0" when never written).
  sim.AddHandler("R", [&state](const QByteArray &command) -> TSimInstrument::TAnswer {
    int number = 0;
    if (!ReadsParameter(command, number) || command.size() != 4) return QByteArray("?");
    if (!state.ServiceMode) return QByteArray("?");
    return state.Parameters.value(number, "0");
  });
  sim.AddHandler("W", [&state](const QByteArray &command) -> TSimInstrument::TAnswer {
    int number = 0;
    if (!ReadsParameter(command, number)) return QByteArray("?");
    if (!state.ServiceMode) return QByteArray("?");
    state.Parameters[number] = command.mid(4);
    return QByteArray(kAcknowledgement);
  });
}
