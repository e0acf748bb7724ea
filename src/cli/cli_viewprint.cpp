// vantorctl views read|send FILE.vtb, vantorctl printer read|send FILE.ptb and
// vantorctl printer test: the view and printer tables between the instrument and their
// table files, and the instrument's test print.
#include "cli/cli.h"
#include "common/messages.h"
#include "common/text_helpers.h"
#include "tables/printer_model.h"
#include "tables/table_file.h"
#include "tables/view_model.h"

namespace {
int FileError(int item, const QString &path) {
  return CliFail(TrimSpaces(StrError(item)) + ": " + path.toLocal8Bit());
}

// Runs a plan whose every answer decides; success only when every answer came.
int RunAll(TGlb &glb, TTransferPlan plan) {
  for (TTransferBlock &block : plan.Blocks) block.Decisive = true;
  const TTransferResult result = RunPlan(glb, plan);
  if (!result.Complete()) return CliFail(result.Problem(glb));
  return 0;
}

// A read writes its file only after every answer came in its shape.
template <class TModel>
int Read(TGlb &glb, const QString &path, TTransferPlan (*plan)(TModel &),
         bool (*write)(const QString &, const TModel &)) {
  if (!CliOpenPort(glb)) return 1;
  TModel model;
  TTransferPlan p = plan(model);
  const TTransferResult result = RunPlan(glb, p);
  if (!result.Complete()) return CliFail(result.Problem(glb));
  if (!write(path, model)) return FileError(Err::WriteError, path);
  return 0;
}

// A file that cannot be read, or holds no value at all, is refused before the port opens.
template <class TModel>
int Send(TGlb &glb, const QString &path, bool (*read)(const QString &, TModel &),
         TTransferPlan (*plan)(const TModel &)) {
  TModel model;
  if (!TableFileHasValues(path) || !read(path, model)) return FileError(Err::ReadError, path);
  if (!CliOpenPort(glb)) return 1;
  return RunAll(glb, plan(model));
}

int Views(TCliContext &c) {
  if (c.Args.size() != 2 || (c.Args[0] != "read" && c.Args[0] != "send"))
    return CliFail("usage: vantorctl views read|send FILE.vtb");
  if (c.Args[0] == "read") return Read<TViewTables>(c.Glb, c.Args[1], ReadViewTablesPlan, WriteViewFile);
  return Send<TViewTables>(c.Glb, c.Args[1], ReadViewFile, SendViewTablesPlan);
}

int Printer(TCliContext &c) {
  if (c.Args.size() == 1 && c.Args[0] == "test") {
    if (!CliOpenPort(c.Glb)) return 1;
    return RunAll(c.Glb, PrinterCheckPlan());
  }
  if (c.Args.size() != 2 || (c.Args[0] != "read" && c.Args[0] != "send"))
    return CliFail("usage: vantorctl printer read|send FILE.ptb | vantorctl printer test");
  if (c.Args[0] == "read")
    return Read<TPrinterTables>(c.Glb, c.Args[1], ReadPrinterTablesPlan, WritePrinterFile);
  return Send<TPrinterTables>(c.Glb, c.Args[1], ReadPrinterFile, SendPrinterTablesPlan);
}

TCliRegistration viewsCommand(
    {"views", "read|send FILE.vtb  reads the six display pages into the table file or sends it", Views});
TCliRegistration
    printerCommand({"printer",
                    "read|send FILE.ptb | test  reads the printer tables into the table file, sends "
                    "it, or makes the instrument print a test",
                    Printer});
} // namespace
