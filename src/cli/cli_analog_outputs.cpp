// vantorctl aout read|send FILE.otb: the analog outputs between the instrument and a table
// file (the analog outputs' own ".otb" layout, "signal;scale" per channel).
#include "cli/cli.h"
#include "tables/analog_outputs_model.h"

namespace {
// The analog outputs window's own texts, which no language file changes.
const QByteArray kReadError = "Read error";
const QByteArray kWriteError = "Write error";

int Read(TGlb &glb, const QString &path) {
  if (!CliOpenPort(glb)) return 1;
  TAnalogOutputs outputs;
  TTransferPlan plan = ReadAnalogOutputsPlan(outputs);
  const TTransferResult result = RunPlan(glb, plan);
  if (!result.Complete()) return CliFail(result.Problem(glb));
  // The file holds list indexes: a scale of the instrument that is no entry of its list
  // cannot be stored, and a file without it would send another scale back.
  if (const QByteArray problem = UnsavableChannel(outputs); !problem.isEmpty()) return CliFail(problem);
  if (!WriteAnalogOutputsFile(path, outputs)) return CliFail(kWriteError + ": " + path.toLocal8Bit());
  return 0;
}

int Send(TGlb &glb, const QString &path) {
  TAnalogOutputs outputs;
  if (!ReadAnalogOutputsFile(path, outputs)) return CliFail(kReadError + ": " + path.toLocal8Bit());
  // What a later read could not save is not sent either ("-1;-1" would leave a channel
  // without its signal).
  if (const QByteArray problem = UnsavableChannel(outputs); !problem.isEmpty())
    return CliFail(path.toLocal8Bit() + ": " + problem);
  if (!CliOpenPort(glb)) return 1;
  TTransferPlan plan = SendAnalogOutputsPlan(outputs);
  for (TTransferBlock &block : plan.Blocks) block.Decisive = true;
  const TTransferResult result = RunPlan(glb, plan);
  if (!result.Complete()) return CliFail(result.Problem(glb));
  return 0;
}

int Aout(TCliContext &c) {
  if (c.Args.size() != 2 || (c.Args[0] != "read" && c.Args[0] != "send"))
    return CliFail("usage: vantorctl aout read|send FILE.otb");
  return c.Args[0] == "read" ? Read(c.Glb, c.Args[1]) : Send(c.Glb, c.Args[1]);
}

TCliRegistration aoutCommand({"aout",
                              "read|send FILE.otb  reads the analog outputs into the table file or sends "
                              "the file",
                              Aout});
} // namespace
