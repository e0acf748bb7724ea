#pragma once
// vantorctl: the command-line front end over the same core as the windows. Each
// capability registers its subcommands from its own file with a TCliRegistration.
#include "link/glb.h"
#include <QStringList>
#include <functional>

// What every subcommand gets: the link object with the settings loaded and the port
// chosen on the command line (not yet opened).
struct TCliContext {
  TGlb &Glb;
  QStringList Args; // the subcommand's own arguments (after its name)
};

struct TCliCommand {
  QString Name;
  QString Usage; // one line: arguments and what it does
  std::function<int(TCliContext &)> Run;
};

QList<TCliCommand> &CliCommands();

struct TCliRegistration {
  explicit TCliRegistration(TCliCommand command) { CliCommands().append(std::move(command)); }
};

// Helpers for subcommands.
void CliPrint(const QByteArray &line);      // one line to stdout
int CliFail(const QByteArray &message);     // message to stderr, returns exit code 1
// Opens the configured port; fails with a message when it cannot be opened.
bool CliOpenPort(TGlb &glb);
// Value of "--name VALUE" or "--name=VALUE" among the arguments (removed from them).
QString CliTakeOption(QStringList &args, const QString &name, const QString &fallback = {});
bool CliTakeFlag(QStringList &args, const QString &name);
