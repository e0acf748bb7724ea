// vantorctl aout read|send FILE.otb: the analog outputs between the instrument and a table
// file (the analog outputs' own ".otb" layout, "signal;scale" per channel).
#include "cli/cli_table.h"
#include "tables/analog_outputs_model.h"

namespace {
const TCliTable<TAnalogOutputs> kAout {
    .Name = "aout",
    .Forms = "read|send FILE.otb",
    .Help = "reads the analog outputs into the table file or sends the file",
    .Read = PlanRead(ReadAnalogOutputsPlan),
    .Send = PlanSend<TAnalogOutputs>(SendAnalogOutputsPlan),
    .ReadFile = [](const QString &path, TAnalogOutputs &m,
                   TFileReport *report) { return ReadAnalogOutputsFile(path, m, report); },
    .FileText = AnalogOutputsFileText,
    .Unstorable = UnsavableChannel,
};
TCliRegistration aoutCommand = CliRegisterTable(kAout);
} // namespace
