// vantorctl adjust read|send FILE.atb: the adjustments between the instrument and a table
// file. A send sets the instrument's clock to the computer's.
#include "cli/cli.h"
#include "common/messages.h"
#include "common/program_error.h"
#include "common/text_helpers.h"
#include "tables/adjustments_model.h"

namespace {
int ExitCode(const TGlb &glb, TTransferOutcome outcome) {
  if (outcome == TTransferOutcome::Done) return 0;
  return CliFail(glb.ErrorText.isEmpty() ? StrError(18) : glb.ErrorText);
}

int Read(TGlb &glb, const QString &path) {
  if (!CliOpenPort(glb)) return 1;
  TAdjustments adjustments;
  QDateTime clock;
  if (const int rc = ExitCode(glb, ReadAdjustments(glb, adjustments, clock))) return rc;
  if (!WriteAdjustmentsFile(path, adjustments)) return CliFail(StrError(16));
  CliPrint(StampText(clock));
  return 0;
}

int Send(TGlb &glb, const QString &path) {
  // A table file that cannot be read is refused before the instrument is touched.
  TAdjustments adjustments;
  if (!ReadAdjustmentsFile(path, adjustments)) return CliFail(StrError(17));
  if (!CliOpenPort(glb)) return 1;
  return ExitCode(glb, SendAdjustments(glb, adjustments));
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
