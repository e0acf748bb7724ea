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
bool IsIntegerField(const QByteArray &field) {
  bool ok = false;
  field.trimmed().toInt(&ok);
  return ok;
}

// Blanks, then a number with a decimal comma or point.
bool IsScaleField(const QByteArray &field) {
  QByteArray number = field.trimmed();
  number.replace(',', '.');
  bool ok = false;
  number.toDouble(&ok);
  return ok;
}

// Fields of the given width, each accepted by the test; the instrument's own layout back.
std::optional<QByteArray> Fields(const QByteArray &data, int width, bool (*valid)(const QByteArray &),
                                 QByteArray (*own)(const QByteArray &)) {
  if (data.size() != kChannelCount * width) return std::nullopt;
  QByteArray layout;
  for (int k = 0; k < kChannelCount; ++k) {
    const QByteArray field = data.mid(k * width, width);
    if (!valid(field)) return std::nullopt;
    layout += own(field);
  }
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
    const auto layout = Fields(command.mid(4), kSignalWidth, IsIntegerField, OwnSignal);
    if (!state.ServiceMode || !layout) return refused;
    state.Parameters[kSignals] = *layout;
    return QByteArray("OK");
  });
  sim.AddHandler(Cmd::Write(kScales, {}), [&state, refused](const QByteArray &command) -> TAnswer {
    const auto layout = Fields(command.mid(4), kScaleWidth, IsScaleField, OwnScale);
    if (!state.ServiceMode || !layout) return refused;
    state.Parameters[kScales] = *layout;
    return QByteArray("OK");
  });
  sim.AddHandler(Cmd::Write(kClosing, {}), [&state, refused](const QByteArray &command) -> TAnswer {
    if (!state.ServiceMode) return refused;
    state.LastClosingWrite = command;
    return QByteArray("OK");
  });
}
