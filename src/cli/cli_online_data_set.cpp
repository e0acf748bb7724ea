// vantorctl dataset read|send FILE.otb: the online data set between the instrument and a
// table file.
#include "cli/cli.h"
#include "common/messages.h"
#include "common/text_helpers.h"
#include "tables/online_data_set_model.h"
#include "tables/table_file.h"

namespace {
int Read(TGlb &glb, const QString &path) {
  if (!CliOpenPort(glb)) return 1;
  TOnlinePositions positions = EmptyOnlinePositions();
  TTransferPlan plan = ReadOnlineDataSetPlan(positions);
  const TTransferResult result = RunPlan(glb, plan);
  if (!result.Complete()) return CliFail(result.Problem(glb));
  if (!WriteOnlineDataSetFile(path, positions))
    return CliFail(TrimSpaces(StrError(Err::WriteError)) + ": " + path.toLocal8Bit());
  return 0;
}

int Send(TGlb &glb, const QString &path) {
  TOnlinePositions positions = EmptyOnlinePositions();
  if (!TableFileHasValues(path) || !ReadOnlineDataSetFile(path, positions))
    return CliFail(TrimSpaces(StrError(Err::ReadError)) + ": " + path.toLocal8Bit());
  if (!CliOpenPort(glb)) return 1;
  TTransferPlan plan = SendOnlineDataSetPlan(positions);
  for (TTransferBlock &block : plan.Blocks) block.Decisive = true;
  const TTransferResult result = RunPlan(glb, plan);
  if (!result.Complete()) return CliFail(result.Problem(glb));
  return 0;
}

int Dataset(TCliContext &c) {
  if (c.Args.size() != 2 || (c.Args[0] != "read" && c.Args[0] != "send"))
    return CliFail("usage: vantorctl dataset read|send FILE.otb");
  return c.Args[0] == "read" ? Read(c.Glb, c.Args[1]) : Send(c.Glb, c.Args[1]);
}

TCliRegistration datasetCommand({"dataset",
                                 "read|send FILE.otb  reads the online data set into the table file or "
                                 "sends the file",
                                 Dataset});
} // namespace
