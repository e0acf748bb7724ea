// Online data set: the sixteen positions (parameter 142) and the closing write (144). The
// instrument keeps the layout as written; its online output names the quantities in this
// order.
#include "link/command_set.h"
#include "sim/sim_instrument.h"
#include "tables/online_data_set_protocol.h"

using namespace OnlineDataSetWire;

void RegisterOnlineDataSetHandlers(TSimInstrument &sim) {
  TSimState &state = sim.State;
  // The factory set, which the online output names until a send changes it: TAir, TGas, O2,
  // CO2, CO, NO, NOx, Lambda, Eta, Qa, P, TTau, then four empty positions.
  state.Parameters[kPositions] =
      "   0   1   3  10   4   5  14  13  12  11   2  15" + QByteArray(" 255").repeated(4);

  using TAnswer = TSimInstrument::TAnswer;
  const QByteArray refused = "?";
  sim.AddHandler(Cmd::Read(kPositions), [&state, refused](const QByteArray &command) -> TAnswer {
    if (!state.ServiceMode || command.size() != 4) return refused;
    return state.Parameters.value(kPositions);
  });
  sim.AddHandler(Cmd::Write(kPositions, {}), [&state, refused](const QByteArray &command) -> TAnswer {
    const QByteArray data = command.mid(4);
    if (!state.ServiceMode || !IsLayout(data)) return refused;
    state.Parameters[kPositions] = data;
    return QByteArray(kAcknowledgement);
  });
  sim.AddHandler(Cmd::Write(kClosing, {}), [&state, refused](const QByteArray &command) -> TAnswer {
    if (!state.ServiceMode) return refused;
    state.LastClosingWrite = command;
    return QByteArray(kAcknowledgement);
  });
}
