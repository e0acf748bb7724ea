// vantorctl upload FILE.h20 [--bootstrap]: firmware upload through the bootloader (the BIN
// file beside the HEX file); vantorctl map FILE.map: the memory map listing.
#include "cli/cli.h"
#include "common/messages.h"
#include "common/program_error.h"
#include "common/text_helpers.h"
#include "firmware/firmware_upload.h"
#include "firmware/memory_map.h"
#include <QFileInfo>

namespace {
int Upload(TCliContext &c) {
  QStringList args = c.Args;
  const bool bootstrap = CliTakeFlag(args, "--bootstrap");
  if (args.size() != 1 || args[0].startsWith("--")) return CliUsageError(c);
  const QString hexPath = args[0];
  if (hexPath.isEmpty()) return CliFail(TrimSpaces(StrError(Err::NoHexFile)));
  // Not found only when there is nothing by that name; a link that leads nowhere or a file
  // that cannot be read is told by its cause below.
  if (!QFileInfo::exists(hexPath) && !QFileInfo(hexPath).isSymLink())
    return CliFail(TrimSpaces(StrError(Err::HexFileNotFound)) + ": " + hexPath.toLocal8Bit());
  try {
    // Files first: a file that cannot be used is refused before the port is touched.
    if (const TUploadFiles files = PrepareUpload(hexPath, {}); !files.Error.isEmpty())
      return CliFail(files.Error);
    if (!CliOpenPort(c.Glb)) return 1;
    // The bootloader exchange answers for itself; the login before "W901" decides nothing.
    c.Glb.LoginDecides = false;
    // The log goes to stdout as it comes; the message that ends a failed upload only to
    // stderr, once.
    QByteArray failure;
    TUploadSink sink;
    sink.Log = [](const QByteArray &line) { CliPrint(line); };
    sink.Failure = [&failure](const QByteArray &line) { failure = line; };
    const TUploadOutcome outcome =
        UploadFirmware(c.Glb, hexPath, bootstrap ? TUploadWay::Bootstrap : TUploadWay::Load, sink);
    if (outcome == TUploadOutcome::Done) return 0;
    return CliFail(failure);
  } catch (const ProgramError &e) {
    return CliFail(e.Message());
  }
}

int Map(TCliContext &c) {
  if (c.Args.size() != 1 || c.Args[0].isEmpty()) return CliUsageError(c);
  QByteArrayList lines;
  QByteArray error;
  if (!ReadMapFile(c.Args[0], lines, error)) {
    if (!QFileInfo::exists(c.Args[0]) && !QFileInfo(c.Args[0]).isSymLink())
      return CliFail(TrimSpaces(StrError(Err::File)) + " " + c.Args[0].toLocal8Bit() + " " +
                     TrimSpaces(StrError(Err::NotFound)) + ": " + error);
    return CliFail("Read error: " + error);
  }
  const TMemoryMap map = BuildMemoryMap(lines, QFileInfo(c.Args[0]).fileName().toLocal8Bit());
  for (const QByteArray &line : map.Listing) CliPrint(line);
  for (const QByteArray &warning : map.Warnings) CliFail(warning);
  return map.Warnings.isEmpty() ? 0 : 1;
}

TCliRegistration
    uploadCommand({"upload",
                   "FILE.h20 [--bootstrap]  uploads the firmware (FILE.h20 and the BIN file beside "
                   "it) through the bootloader; \"Load\" unless --bootstrap",
                   Upload});
TCliRegistration mapCommand({"map", "FILE.map  lists the firmware's memory use from its linker map file",
                             Map});
} // namespace
