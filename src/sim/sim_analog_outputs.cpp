// Analog outputs: the signals of the four channels (parameter 145), their scales (146) and
// the closing write (147). The instrument keeps the codes and values, not the text: a read
// answers in its own layout (codes right-aligned in 4 characters, scales in 8 with one
// decimal and a decimal comma).
#include "common/text_helpers.h"
#include "link/command_set.h"
#include "sim/sim_instrument.h"
#include "tables/analog_outputs_protocol.h"

using namespace AnalogOutputsWire;

namespace {
// Fields of the given width in their shape; the instrument's own layout back.
std::optional<QByteArray> Fields(const QByteArray &data, int width, bool (*shape)(QByteArrayView),
                                 QByteArray (*own)(const QByteArray &)) {
  if (!shape(data)) return std::nullopt;
  QByteArray layout;
  for (int k = 0; k < kChannelCount; ++k) layout += own(data.mid(k * width, width));
  return layout;
}

QByteArray OwnSignal(const QByteArray &field) { return IntToStrWidth(field.trimmed().toInt(), kSignalWidth); }
QByteArray OwnScale(const QByteArray &field) { return FloatToStrFixed(ParseFloat(field), kScaleWidth, 1); }
} // namespace

void RegisterAnalogOutputHandlers(TSimInstrument &sim) {
  TSimState &state = sim.State;
  // TGas 1000, O2 25.0, CO 4000, Lambda 10.0.
  state.Parameters[kSignals] = "   1   3   4  13";
  state.Parameters[kScales] = "  1000,0    25,0  4000,0    10,0";

  using TAnswer = TSimInstrument::TAnswer;
  const QByteArray refused = "?";
  for (const int parameter : {kSignals, kScales})
    sim.AddHandler(Cmd::Read(parameter), [&state, refused, parameter](const QByteArray &command) -> TAnswer {
      if (!state.ServiceMode || command.size() != 4) return refused;
      return state.Parameters.value(parameter);
    });
  sim.AddHandler(Cmd::Write(kSignals, {}), [&state, refused](const QByteArray &command) -> TAnswer {
    const auto layout = Fields(command.mid(4), kSignalWidth, IsSignalsLayout, OwnSignal);
    if (!state.ServiceMode || !layout) return refused;
    state.Parameters[kSignals] = *layout;
    return QByteArray(kAcknowledgement);
  });
  sim.AddHandler(Cmd::Write(kScales, {}), [&state, refused](const QByteArray &command) -> TAnswer {
    const auto layout = Fields(command.mid(4), kScaleWidth, IsScalesLayout, OwnScale);
    if (!state.ServiceMode || !layout) return refused;
    state.Parameters[kScales] = *layout;
    return QByteArray(kAcknowledgement);
  });
  sim.AddHandler(Cmd::Write(kClosing, {}), [&state, refused](const QByteArray &command) -> TAnswer {
    if (!state.ServiceMode) return refused;
    state.LastClosingWrite = command;
    return QByteArray(kAcknowledgement);
  });
}
