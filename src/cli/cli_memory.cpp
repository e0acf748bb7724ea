// vantorctl memory list | download NO FILE.dbf|FILE.csv | clear --yes: the instrument's
// data memory from the command line. A download writes its file only when every record
// arrived; otherwise nothing is written and the exit code is 1.
#include "cli/cli.h"
#include "common/messages.h"
#include "common/program_error.h"
#include "common/text_helpers.h"
#include "data/checked_copy.h"
#include "data/memory_model.h"
#include "data/memory_protocol.h"
#include <QFileInfo>

namespace {
const QByteArray kUsage = "usage: vantorctl memory list | download NO FILE.dbf|FILE.csv | clear --yes";

QByteArray KindWord(int kind) {
  if (kind == MemoryProtocol::kKindContinuous) return "continuous";
  if (kind == MemoryProtocol::kKindFlow) return "flow";
  return "kind " + QByteArray::number(kind);
}

QByteArray NoAnswerText(const TGlb &glb) { return CliLinkProblem(glb); }

int List(TGlb &glb) {
  int listed = -1;
  const TTransferOutcome outcome = ReadDirectory(
      glb, [&listed](int count) { listed = count; },
      [](int index, const TDirEntry &e) {
        CliPrint(QByteArray::number(index + 1).rightJustified(4) + "  " + KindWord(e.Kind).leftJustified(10) +
                 "  " + QByteArray::number(ListedRecords(e)).rightJustified(6) + "  " + StampText(e.Stamp));
      });
  if (outcome != TTransferOutcome::Done) return CliFail(NoAnswerText(glb));
  if (listed == 0) CliFail(StrMessage(Msg::MemoryEmpty)); // said on stderr; an empty memory is no failure
  return 0;
}

bool StrictNumber(const QString &text, int &value) {
  bool ok = false;
  value = text.toInt(&ok);
  return ok && value >= 1 && !text.startsWith('+');
}

int Download(TGlb &glb, const QString &numberText, const QString &file) {
  int number = 0;
  if (!StrictNumber(numberText, number)) return CliFail("NO must be an entry number as listed (1, 2, ...)");
  const QString suffix = QFileInfo(file).suffix().toLower();
  if (suffix != "dbf" && suffix != "csv") return CliFail("FILE must end in .dbf or .csv");

  TDataTables tables;
  TDownloadOptions options;
  options.ProgramFolder = glb.Settings.ProgramFolder;
  const TDownloadResult result = DownloadEntry(glb, tables, number - 1, options);
  switch (result.Outcome) {
  case TDownloadOutcome::Done: break;
  case TDownloadOutcome::UnknownKind:
    return CliFail("Entry " + QByteArray::number(number) + " is neither a continuous nor a flow measurement");
  case TDownloadOutcome::NoAnswer:
  case TDownloadOutcome::Stopped: return CliFail(NoAnswerText(glb));
  case TDownloadOutcome::Interrupted:
  case TDownloadOutcome::NoHeader: return CliFail(result.Message);
  }
  TDbfTable &table = result.Kind == MemoryProtocol::kKindFlow ? tables.Flow : tables.Measurement;
  QByteArray error;
  if (suffix == "csv") {
    error = ExportCsv(table, file, '.');
    table.Close();
  } else {
    table.Close();
    error = CopyFileChecked(table.Path(), file);
  }
  if (!error.isEmpty()) return CliFail(error);
  return 0;
}

int Clear(TGlb &glb) {
  if (ClearMemory(glb) != TTransferOutcome::Done) return CliFail(NoAnswerText(glb));
  return 0;
}

int Memory(TCliContext &c) {
  QStringList args = c.Args;
  const bool yes = CliTakeFlag(args, "--yes");
  const QString verb = args.value(0);
  const bool valid = (verb == "list" && args.size() == 1 && !yes) ||
                     (verb == "download" && args.size() == 3 && !yes) ||
                     (verb == "clear" && args.size() == 1);
  if (!valid) return CliFail(kUsage);
  if (verb == "clear" && !yes)
    return CliFail("memory clear erases every stored measurement: confirm with --yes");
  if (!CliOpenPort(c.Glb)) return 1;
  try {
    if (verb == "list") return List(c.Glb);
    if (verb == "download") return Download(c.Glb, args[1], args[2]);
    return Clear(c.Glb);
  } catch (const ProgramError &e) {
    return CliFail(e.Message());
  }
}

TCliRegistration memoryCommand({"memory",
                                "list | download NO FILE.dbf|FILE.csv | clear --yes  lists the stored "
                                "measurements, downloads entry NO (as listed) into a dBase or CSV file, or "
                                "erases the memory",
                                Memory});
} // namespace
