#pragma once
// The one command-line path of the instrument's tables: "NAME read FILE" fetches the table
// and keeps it in a file, "NAME send FILE" sends a file. A table subcommand is a TCliTable
// (how the table travels, how its file is read and written, what it prints) registered with
// CliRegisterTable; the forms, the checks and the exit codes are the same for every table.
//
// A read writes its file only after every answer came in its shape, and only over a regular
// file or a new name ("-" writes to standard output). A send refuses a file that cannot be
// read or holds no record before the port is opened, and succeeds only when every write was
// answered.
#include "cli/cli.h"
#include "tables/table_file.h"
#include "link/transfer_plan.h"
#include <functional>

template <class TModel> struct TCliTable {
  QString Name {};  // the subcommand
  QString Forms {}; // its arguments as the usage line shows them: "read|send FILE.vtb"
  QString Help {};  // what it does, for the command list
  std::function<TModel()> Make = [] { return TModel {}; };

  // The transfers over the one runner (see PlanRead / PlanSend).
  std::function<TTransferResult(TGlb &, TModel &)> Read {};
  std::function<TTransferResult(TGlb &, TModel &)> Send {};

  // The table file; a table without one (empty FileText) prints what it read and sends
  // what the command line's options change (SendOptions).
  std::function<bool(const QString &, TModel &, TFileReport *)> ReadFile {};
  std::function<QByteArray(const TModel &)> FileText {};
  // Why a table cannot be kept in the file (empty when it can): a read refuses to save it,
  // and a send refuses a file holding it, since a later read could not save it either.
  std::function<QByteArray(const TModel &)> Unstorable {};

  // What a read and a send print when they succeed.
  std::function<void(const TModel &)> PrintRead {};
  std::function<void(const TModel &)> PrintSent {};

  // Tables without a file: takes the send's options from the arguments (a usage problem is
  // returned as its message) and gives what applies them to the instrument's table.
  std::function<QByteArray(QStringList &args, std::function<void(TModel &)> &apply)> SendOptions {};

  // Further one-word forms that run a plan ("printer test").
  QList<QPair<QString, std::function<TTransferPlan()>>> Actions {};
};

// Runs a plan as the command line does. A send's every block decides: a write that went
// unanswered fails the command.
TTransferResult CliRunPlan(TGlb &glb, TTransferPlan plan, bool everyAnswerDecides);

template <class TModel> std::function<TTransferResult(TGlb &, TModel &)> PlanRead(TTransferPlan (*plan)(TModel &)) {
  return [plan](TGlb &glb, TModel &model) { return CliRunPlan(glb, plan(model), false); };
}
template <class TModel, class TArg>
std::function<TTransferResult(TGlb &, TModel &)> PlanSend(TTransferPlan (*plan)(TArg &)) {
  return [plan](TGlb &glb, TModel &model) { return CliRunPlan(glb, plan(model), true); };
}

// The steps every table shares (in cli_table.cpp).
namespace CliTable {
int RunFailure(TGlb &glb, const TTransferResult &result); // the problem on stderr, exit 1
// Writes the file ("-": standard output); the exit code 0 or 1 with the message.
int Keep(const QString &path, const QByteArray &text);
// Exit code 1 with the message when the path names something other than a regular file
// ("-" and new names pass).
int CheckTarget(const QString &path);
// Whether the read's printout goes to standard error (the file took standard output).
void PrintToStandardError(bool on);
} // namespace CliTable

template <class TModel> int CliTableRead(TCliContext &c, const TCliTable<TModel> &table, const QString &path) {
  // A target that can never take the file is refused before the instrument is asked.
  if (table.FileText)
    if (const int code = CliTable::CheckTarget(path); code != CliSuccess) return code;
  if (!CliOpenPort(c.Glb)) return CliFailure;
  TModel model = table.Make();
  const TTransferResult result = table.Read(c.Glb, model);
  if (!result.Complete()) return CliTable::RunFailure(c.Glb, result);
  if (table.Unstorable)
    if (const QByteArray problem = table.Unstorable(model); !problem.isEmpty()) return CliFail(problem);
  if (table.FileText) {
    if (const int code = CliTable::Keep(path, table.FileText(model)); code != CliSuccess) return code;
  }
  if (table.PrintRead) {
    CliTable::PrintToStandardError(path == "-");
    table.PrintRead(model);
    CliTable::PrintToStandardError(false);
  }
  return CliSuccess;
}

template <class TModel>
int CliTableSend(TCliContext &c, const TCliTable<TModel> &table, TModel model,
                 const std::function<void(TModel &)> &apply = {}) {
  if (!CliOpenPort(c.Glb)) return CliFailure;
  if (apply) { // the instrument's table, changed by the options
    const TTransferResult read = table.Read(c.Glb, model);
    if (!read.Complete()) return CliTable::RunFailure(c.Glb, read);
    apply(model);
  }
  const TTransferResult result = table.Send(c.Glb, model);
  if (!result.Complete()) return CliTable::RunFailure(c.Glb, result);
  if (table.PrintSent) table.PrintSent(model);
  return CliSuccess;
}

template <class TModel> int CliTableCommand(TCliContext &c, const TCliTable<TModel> &table) {
  QStringList args = c.Args;
  const QString verb = args.isEmpty() ? QString() : args.takeFirst();
  for (const auto &[name, plan] : table.Actions)
    if (verb == name) {
      if (!args.isEmpty()) return CliUsageError(c);
      if (!CliOpenPort(c.Glb)) return CliFailure;
      const TTransferResult result = CliRunPlan(c.Glb, plan(), true);
      return result.Complete() ? CliSuccess : CliTable::RunFailure(c.Glb, result);
    }
  if (verb != "read" && verb != "send") return CliUsageError(c);
  if (!table.FileText) { // a table without a file
    if (verb == "read") return args.isEmpty() ? CliTableRead(c, table, {}) : CliUsageError(c);
    std::function<void(TModel &)> apply;
    if (const QByteArray problem = table.SendOptions(args, apply); !problem.isEmpty())
      return CliUsageError(c, problem);
    return CliTableSend(c, table, table.Make(), apply);
  }
  if (args.size() != 1 || args[0].isEmpty()) return CliUsageError(c);
  const QString path = args[0];
  if (verb == "read") return CliTableRead(c, table, path);
  // A file that cannot be read, or holds no record, is refused before the port opens.
  TModel model = table.Make();
  TFileReport report;
  if (!table.ReadFile(path, model, &report)) return CliFail(CliReadError(path, report.Error));
  if (report.Records == 0) return CliFail(CliReadError(path, "the file holds no record"));
  if (table.Unstorable)
    if (const QByteArray problem = table.Unstorable(model); !problem.isEmpty())
      return CliFail(path.toLocal8Bit() + ": " + problem);
  return CliTableSend(c, table, std::move(model));
}

// Registers the table's subcommand; the declaration must outlive the program (a static).
template <class TModel> TCliRegistration CliRegisterTable(const TCliTable<TModel> &table) {
  return TCliRegistration({table.Name, table.Forms + "  " + table.Help,
                           [&table](TCliContext &c) { return CliTableCommand(c, table); }});
}
