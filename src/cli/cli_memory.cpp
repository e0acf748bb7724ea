// vantorctl memory list | download NO FILE.dbf|FILE.csv | clear --yes: the instrument's
// data memory from the command line. A download works on a private working table of its
// own (two downloads at once never share one). A download cut off after its first records
// writes the records that arrived and says so; it exits 1 like every download that is not
// whole (a value too wide for its column included).
#include "cli/cli.h"
#include "common/messages.h"
#include "common/program_error.h"
#include "common/text_helpers.h"
#include "data/memory_model.h"
#include "data/memory_protocol.h"
#include "common/regular_file.h"
#include "data/table_manifest.h"
#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>

namespace {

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

int Download(TGlb &glb, int number, const QString &file) {
  const QString suffix = QFileInfo(file).suffix().toLower();
  // A private folder for the working tables: nobody else can replace them under us.
  QTemporaryDir work(QDir::tempPath() + "/vantorctl-XXXXXX");
  if (!work.isValid()) return CliFail("Cannot create a working folder: " + work.errorString().toLocal8Bit());
  TDataTables tables;
  TDownloadOptions options;
  options.ProgramFolder = glb.Settings.ProgramFolder;
  options.WorkFolder = work.path();
  options.ReadFacts = true; // kept beside a .dbf target for "vantorctl report"
  const TDownloadResult result = DownloadEntry(glb, tables, number - 1, options);
  switch (result.Outcome) {
  case TDownloadOutcome::Done:
  case TDownloadOutcome::Interrupted: break;
  case TDownloadOutcome::UnknownKind:
    return CliFail("Entry " + QByteArray::number(number) + " is neither a continuous nor a flow measurement");
  case TDownloadOutcome::NoAnswer:
  case TDownloadOutcome::Stopped: return CliFail(NoAnswerText(glb));
  case TDownloadOutcome::NoHeader: return CliFail(result.Message);
  }
  // Nothing arrived at all: no file.
  if (result.Outcome == TDownloadOutcome::Interrupted && result.Records == 0) return CliFail(result.Message);
  TDbfTable &table = result.Kind == MemoryProtocol::kKindFlow ? tables.Flow : tables.Measurement;
  QByteArray error = suffix == "csv" ? ExportCsv(table, file, '.') : table.SaveCopy(file);
  // The identity and fuel names read after the records go beside a dBase file.
  if (error.isEmpty() && suffix == "dbf") error = WriteManifest(file, ReadManifest(table.Path()));
  tables.CloseAll();
  if (!error.isEmpty()) return CliFail(error);
  int code = 0;
  for (const QByteArray &overflow : result.Overflows) code = CliFail(overflow);
  if (result.Outcome == TDownloadOutcome::Interrupted)
    code = CliFail(TrimSpaces(glb.ErrorText) + " - " + InterruptedText(result, file));
  return code;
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
  if (!valid) return CliUsageError(c);
  if (verb == "clear" && !yes)
    return CliUsageError(c, "memory clear erases every stored measurement: confirm with --yes");
  int number = 0;
  if (verb == "download") {
    if (!StrictNumber(args[1], number))
      return CliUsageError(c, "NO must be an entry number as listed (1, 2, ...)");
    const QString suffix = QFileInfo(args[2]).suffix().toLower();
    if (suffix != "dbf" && suffix != "csv") return CliUsageError(c, "FILE must end in .dbf or .csv");
    // Only a regular file (or a new name) is replaced: a device or FIFO stays what it is.
    if (const QString problem = WriteTargetProblem(args[2]); !problem.isEmpty())
      return CliFail(CliWriteError(args[2], problem));
  }
  if (!CliOpenPort(c.Glb)) return 1;
  try {
    if (verb == "list") return List(c.Glb);
    if (verb == "download") return Download(c.Glb, number, args[2]);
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
