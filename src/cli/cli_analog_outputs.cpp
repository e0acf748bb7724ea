// vantorctl aout read|send FILE.otb: the analog outputs between the instrument and a table
// file (the analog outputs' own ".otb" layout, "signal;scale" per channel).
#include "cli/cli_table.h"
#include "tables/analog_outputs_model.h"

namespace {
// The file holds list indexes: a scale of the instrument that is no entry of its list
// cannot be stored, and a file without it would send another scale back.
QByteArray Unstorable(const TAnalogOutputs &outputs) {
  for (int k = 0; k < AnalogOutputsWire::kChannelCount; ++k) {
    const TAnalogChannel &channel = outputs.Channels[size_t(k)];
    if (channel.ScaleIndex < 0 && !ScaleList(channel.Signal).isEmpty())
      return "Channel " + QByteArray::number(k + 1) + ": the scale " + channel.ReadScale +
             " is not in the scale list of its signal";
  }
  return {};
}

const TCliTable<TAnalogOutputs> kAout {
    .Name = "aout",
    .Forms = "read|send FILE.otb",
    .Help = "reads the analog outputs into the table file or sends the file",
    .Read = PlanRead(ReadAnalogOutputsPlan),
    .Send = PlanSend<TAnalogOutputs>(SendAnalogOutputsPlan),
    .ReadFile = [](const QString &path, TAnalogOutputs &m,
                   TFileReport *report) { return ReadAnalogOutputsFile(path, m, report); },
    .FileText = AnalogOutputsFileText,
    .Unstorable = Unstorable,
};
TCliRegistration aoutCommand = CliRegisterTable(kAout);
} // namespace
