// vantorctl adjust read|send FILE.atb: the adjustments between the instrument and a table
// file. A send sets the instrument's clock to the computer's.
#include "cli/cli.h"
#include "common/clock.h"
#include "common/messages.h"
#include "common/program_error.h"
#include "common/text_helpers.h"
#include "tables/adjustments_model.h"
#include "tables/table_file.h"

namespace {
// A read is written to the file only when every answer came in its shape; a send only
// succeeds when every write was acknowledged.
int Read(TGlb &glb, const QString &path) {
  if (!CliOpenPort(glb)) return 1;
  TAdjustments adjustments;
  QDateTime clock;
  const TTransferResult result = ReadAdjustments(glb, adjustments, clock);
  if (!result.Complete()) return CliFail(result.Problem(glb));
  if (!WriteAdjustmentsFile(path, adjustments))
    return CliFail(TrimSpaces(StrError(Err::WriteError)) + ": " + path.toLocal8Bit());
  CliPrint(StampText(clock));
  return 0;
}

int Send(TGlb &glb, const QString &path) {
  // A table file that cannot be read, or holds no value at all, is refused before the
  // instrument is touched.
  TAdjustments adjustments;
  if (!TableFileHasValues(path) || !ReadAdjustmentsFile(path, adjustments))
    return CliFail(TrimSpaces(StrError(Err::ReadError)) + ": " + path.toLocal8Bit());
  if (!CliOpenPort(glb)) return 1;
  TTransferPlan plan = SendAdjustmentsPlan(adjustments, Now());
  for (TTransferBlock &block : plan.Blocks) block.Decisive = true;
  const TTransferResult result = RunPlan(glb, plan);
  if (!result.Complete()) return CliFail(result.Problem(glb));
  return 0;
}

int Adjust(TCliContext &c) {
  if (c.Args.size() != 2 || (c.Args[0] != "read" && c.Args[0] != "send"))
    return CliFail("usage: vantorctl adjust read|send FILE.atb");
  try {
    return c.Args[0] == "read" ? Read(c.Glb, c.Args[1]) : Send(c.Glb, c.Args[1]);
  } catch (const ProgramError &e) {
    return CliFail(e.Message());
  }
}

TCliRegistration adjustCommand({"adjust",
                                "read|send FILE.atb  reads the adjustments into the table file (prints the "
                                "instrument's clock) or sends the file and sets the clock",
                                Adjust});
} // namespace
