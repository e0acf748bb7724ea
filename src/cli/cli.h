#pragma once
// vantorctl: the command-line front end over the same core as the windows. Each
// capability registers its subcommands from its own file with a TCliRegistration.
// Exit codes: 0 complete success, 1 failure (the program's message on stderr), 2 usage error.
#include "link/glb.h"
#include <QStringList>
#include <cstdio>
#include <functional>

struct TCliCommand;

// What every subcommand gets: the link object with the settings loaded and the port
// chosen on the command line (not yet opened).
struct TCliContext {
  TGlb &Glb;
  QStringList Args;                     // the subcommand's own arguments (after its name)
  const TCliCommand *Command = nullptr; // the subcommand itself (for its usage line)
};

struct TCliCommand {
  QString Name;
  // One line: the arguments, two blanks, what it does ("read|send FILE.atb  reads ...").
  // The usage line of a usage error is the part before the two blanks.
  QString Usage;
  std::function<int(TCliContext &)> Run;
};

QList<TCliCommand> &CliCommands();

struct TCliRegistration {
  explicit TCliRegistration(TCliCommand command) { CliCommands().append(std::move(command)); }
};

enum TCliExit { CliSuccess = 0, CliFailure = 1, CliUsage = 2 };

// Runs vantorctl with these arguments (without the program's name) and returns its exit
// code. prepare, when given, sees the link object before the command runs (tests shorten
// its tick there).
int CliMain(QStringList args, const std::function<void(TGlb &)> &prepare = {});

// Where the command line prints (stdout and stderr unless a test redirects them).
void CliSetStreams(FILE *out, FILE *err);

// Helpers for subcommands.
void CliPrint(const QByteArray &line);        // one line to stdout
int CliFail(const QByteArray &message);       // message to stderr, returns exit code 1
int CliUsageError(const QByteArray &message); // message to stderr, returns exit code 2
// Every usage error of a subcommand: the problem (when given) and the subcommand's usage
// line "usage: vantorctl NAME ARGUMENTS" on stderr, exit code 2.
int CliUsageError(const TCliContext &c, const QByteArray &problem = {});
// The usage line of a subcommand.
QByteArray CliUsageLine(const TCliCommand &command);
// Bytes to stdout as they are (a file written to "-").
void CliWriteOut(const QByteArray &bytes);
// "Read error" / "Write error" with the file and the cause, for example
// "Read error: /tmp/a.atb: is a directory" (an empty cause is left out).
QByteArray CliReadError(const QString &path, const QString &cause);
QByteArray CliWriteError(const QString &path, const QString &cause);
// The port as messages name it: the --device path of this run, else "COM3 (/dev/ttyS2)".
QByteArray CliPortName(const TGlb &glb);
// What failed on the link, naming the service login when it went unanswered.
QByteArray CliLinkProblem(const TGlb &glb);
// Opens the configured port; fails with a message (the reason, the holder of a lock, the
// dialout hint) when it cannot be opened.
bool CliOpenPort(TGlb &glb);
// Value of "--name VALUE" or "--name=VALUE" among the arguments (removed from them).
QString CliTakeOption(QStringList &args, const QString &name, const QString &fallback = {});
bool CliTakeFlag(QStringList &args, const QString &name);
