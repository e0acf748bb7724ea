// Fuel table: "R402" (count), "R401" + two digits (one record), "W401" + position + the
// fields (one record written), "W402" + count + ";X;X;" (the written records become the
// table). The instrument holds up to 30 fuels.
#include "common/text_helpers.h"
#include "link/command_set.h"
#include "sim/sim_instrument.h"
#include "tables/fuel_protocol.h"

using namespace FuelWire;

namespace {
// A few fuels as a new instrument carries them.
const QByteArrayList kFactoryFuels = {
    "1;1;Natural gas H;11,8;0,66;0,009;3,0;8,57;9,52;36,00;0",
    "2;3;Light oil;15,4;0,68;0,007;3,0;10,45;11,12;42,70;0",
    "3;5;Propane;13,7;0,63;0,008;3,0;21,80;23,80;93,20;0",
    "4;10;Wood pellets;20,3;0,66;0,000;13,0;4,25;4,40;17,50;1",
};

} // namespace

void RegisterFuelHandlers(TSimInstrument &sim) {
  TSimState &state = sim.State;
  state.Fuel.Records = kFactoryFuels;

  using TAnswer = TSimInstrument::TAnswer;
  const QByteArray refused = "?";
  const QByteArray readCount = Cmd::Read(kCount);
  // The count, then the size of the table the instrument can hold (not used by the program).
  sim.AddHandler(readCount, [&state, refused, readCount](const QByteArray &command) -> TAnswer {
    if (!state.ServiceMode || command != readCount) return refused;
    return QByteArray::number(state.Fuel.Records.size()) + ';' + QByteArray::number(kMaxSent) + ';';
  });
  sim.AddHandler(Cmd::Read(kRecord), [&state, refused](const QByteArray &command) -> TAnswer {
    const QByteArray digits = command.mid(4);
    if (!state.ServiceMode || !IsDigits(digits, kRecordDigits)) return refused;
    const int k = digits.toInt();
    if (k < 1 || k > state.Fuel.Records.size()) return refused;
    return state.Fuel.Records[k - 1];
  });
  // Position, ";", then fields 2 to 11 each followed by ";". The record is kept with its
  // position as N until "W402" takes it into the table.
  sim.AddHandler(Cmd::Write(kRecord, {}), [&state, refused](const QByteArray &command) -> TAnswer {
    const QByteArray data = command.mid(4);
    const qsizetype separator = data.indexOf(';');
    const QByteArray positionText = data.left(separator);
    if (!state.ServiceMode || separator < 0 || !IsNumberText(positionText, kRecordDigits))
      return refused;
    const int position = positionText.toInt();
    const QByteArray fields = data.mid(separator + 1);
    if (position < 1 || position > kMaxSent || fields.count(';') != kFieldCount - 1 || !fields.endsWith(';'))
      return refused;
    if (position == state.Fuel.FailWrite) return std::nullopt;
    state.Fuel.Written[position] = QByteArray::number(position) + ';' + fields.chopped(1);
    return QByteArray(kAcknowledgement);
  });
  // The written records 1..count become the table; a gap refuses the whole table.
  sim.AddHandler(Cmd::Write(kCount, {}), [&state, refused](const QByteArray &command) -> TAnswer {
    const QByteArray data = command.mid(4);
    const QByteArray countText = data.left(data.indexOf(';'));
    if (!state.ServiceMode || !IsCountWriteData(data))
      return refused;
    const int count = countText.toInt();
    QByteArrayList records;
    for (int p = 1; p <= count; ++p) {
      if (!state.Fuel.Written.contains(p)) {
        state.Fuel.Written.clear();
        return refused;
      }
      records << state.Fuel.Written.value(p);
    }
    if (count > kMaxSent) return refused;
    state.Fuel.Records = records;
    state.Fuel.Written.clear();
    return QByteArray(kAcknowledgement);
  });
}
