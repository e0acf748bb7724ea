// The steps every table subcommand shares (see cli_table.h).
#include "cli/cli_table.h"
#include "common/regular_file.h"

TTransferResult CliRunPlan(TGlb &glb, TTransferPlan plan, bool everyAnswerDecides) {
  // A send passes true so every block decides and any unanswered write leaves the result
  // incomplete; a read keeps each block's own setting.
  if (everyAnswerDecides)
    for (TTransferBlock &block : plan.Blocks) block.Decisive = true;
  return RunPlan(glb, plan);
}

namespace CliTable {
int RunFailure(TGlb &glb, const TTransferResult &result) { return CliFail(result.Problem(glb)); }

int CheckTarget(const QString &path) {
  // Standard output needs no check.
  if (path == "-") return CliSuccess;
  const QString problem = WriteTargetProblem(path);
  return problem.isEmpty() ? CliSuccess : CliFail(CliWriteError(path, problem));
}

int Keep(const QString &path, const QByteArray &text) {
  if (path == "-") {
    CliWriteOut(text);
    return CliSuccess;
  }
  // WriteWholeFile fills why on failure; CliWriteError joins it with the path.
  QString why;
  if (!WriteWholeFile(path, text, &why)) return CliFail(CliWriteError(path, why));
  return CliSuccess;
}
} // namespace CliTable
