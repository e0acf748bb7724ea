// vantorctl's common part: the command table, the helpers every subcommand uses, the
// global options and the two subcommands of the link itself (probe, send).
#include "cli/cli.h"
#include "common/messages.h"
#include "common/program_error.h"
#include "common/text_helpers.h"
#include "link/command_set.h"
#include "link/settings.h"
#include "link/transfer_plan.h"
#include <QFile>
#include <QLoggingCategory>
#include <algorithm>

namespace {
// Streams set by CliSetStreams. A null stream means the standard one.
FILE *gOut = nullptr;
FILE *gErr = nullptr;
bool gPrintToErr = false;
QString gDevice; // the --device of this run: messages name it rather than a port number
FILE *ErrStream() { return gErr ? gErr : stderr; }
// While PrintToStandardError is on, normal output goes to the error stream. Otherwise it goes to
// the set output stream, or stdout.
FILE *OutStream() { return gPrintToErr ? ErrStream() : gOut ? gOut : stdout; }

// Example: "Read error", "/tmp/a" and "No such file" give "Read error: /tmp/a: No such file". An
// empty cause leaves off the last part.
QByteArray FileError(const QByteArray &what, const QString &path, const QString &cause) {
  QByteArray text = what + ": " + QFile::encodeName(path);
  if (!cause.isEmpty()) text += ": " + cause.toLocal8Bit();
  return text;
}
} // namespace

// A function-local static, so the list exists on first use, even when that use comes from another
// file's static initialiser.
QList<TCliCommand> &CliCommands() {
  static QList<TCliCommand> commands;
  return commands;
}

void CliSetStreams(FILE *out, FILE *err) {
  gOut = out;
  gErr = err;
}

void CliPrint(const QByteArray &line) {
  std::fwrite(line.constData(), 1, size_t(line.size()), OutStream());
  std::fputc('\n', OutStream());
  std::fflush(OutStream());
}

// Returns CliFailure so a caller can return the result directly.
int CliFail(const QByteArray &message) {
  std::fprintf(ErrStream(), "%s\n", TrimSpaces(message).constData());
  std::fflush(ErrStream());
  return CliFailure;
}

// Prints like CliFail but returns the usage code.
int CliUsageError(const QByteArray &message) {
  CliFail(message);
  return CliUsage;
}

QByteArray CliUsageLine(const TCliCommand &command) {
  // Usage text up to the first double space is the argument list. For "COMMAND  sends one command
  // line…" it gives "usage: vantorctl send COMMAND"; text without a double space gives only the
  // name.
  const QString arguments = command.Usage.contains("  ") ? command.Usage.section("  ", 0, 0) : QString();
  return ("usage: vantorctl " + command.Name + (arguments.isEmpty() ? "" : " " + arguments)).toLocal8Bit();
}

int CliUsageError(const TCliContext &c, const QByteArray &problem) {
  if (!problem.isEmpty()) CliFail(problem);
  return CliUsageError(c.Command ? CliUsageLine(*c.Command) : QByteArray("usage: vantorctl COMMAND"));
}

void CliWriteOut(const QByteArray &bytes) {
  std::fwrite(bytes.constData(), 1, size_t(bytes.size()), OutStream());
  std::fflush(OutStream());
}

namespace CliTable {
void PrintToStandardError(bool on) { gPrintToErr = on; }
} // namespace CliTable

QByteArray CliReadError(const QString &path, const QString &cause) {
  return FileError("Read error", path, cause);
}

QByteArray CliWriteError(const QString &path, const QString &cause) {
  return FileError("Write error", path, cause);
}

QByteArray CliPortName(const TGlb &glb) {
  // With --device, messages name the device path. Otherwise they name the port number and its
  // device path, as "COM3 (path)".
  if (!gDevice.isEmpty()) return QFile::encodeName(gDevice);
  return "COM" + QByteArray::number(glb.Settings.PortNumber) + " (" + glb.Serial.DevicePath().toLocal8Bit() + ")";
}

QByteArray CliLinkProblem(const TGlb &glb) {
  const QByteArray problem = LinkProblem(glb);
  // When the instrument refused the login, the login command is appended to the problem.
  return glb.LoginRefused() ? problem + " (" + Cmd::kServiceLogin + ")" : problem;
}

bool CliOpenPort(TGlb &glb) {
  const int port = glb.Settings.PortNumber;
  // With a device override, the number only names the override, so the range check is skipped.
  if (gDevice.isEmpty() && (port < 1 || port > 99)) {
    CliFail("Cannot open COM" + QByteArray::number(port) + ": there are ports COM1 to COM99 only");
    return false;
  }
  glb.OpenPort();
  if (glb.Serial.IsOpen()) return true;
  // A zero open error means the port opened without a system error but is not serial.
  const QByteArray reason = glb.Serial.LastOpenError() ? glb.Serial.OpenErrorText() : "not a serial device";
  CliFail("Cannot open " + CliPortName(glb) + ": " + reason);
  return false;
}

// Takes "--port 3" or "--port=3" and removes it from args, first occurrence only. A trailing
// "--port" with no value stays in args and yields the fallback.
QString CliTakeOption(QStringList &args, const QString &name, const QString &fallback) {
  for (int i = 0; i < args.size(); ++i) {
    if (args[i] == name && i + 1 < args.size()) {
      const QString value = args[i + 1];
      args.remove(i, 2);
      return value;
    }
    if (args[i].startsWith(name + "=")) {
      const QString value = args[i].mid(name.size() + 1);
      args.removeAt(i);
      return value;
    }
  }
  return fallback;
}

// Removes every occurrence of the flag.
bool CliTakeFlag(QStringList &args, const QString &name) { return args.removeAll(name) > 0; }

namespace {
// The program's usage: on stdout when asked for (exit 0), on stderr after a mistake (exit 2).
int Usage(bool asked = false) {
  FILE *err = asked ? OutStream() : ErrStream();
  std::fprintf(err, "usage: vantorctl [--port N] [--device PATH] [-v] COMMAND [ARGS]\n\ncommands:\n");
  // A sorted copy; the table itself keeps its registration order.
  QList<TCliCommand> commands = CliCommands();
  std::sort(commands.begin(), commands.end(),
            [](const TCliCommand &a, const TCliCommand &b) { return a.Name < b.Name; });
  for (const TCliCommand &c : commands)
    std::fprintf(err, "  %-8s %s\n", qPrintable(c.Name), qPrintable(c.Usage.trimmed()));
  std::fprintf(err, "\n--port N selects COM N (1 to 99; default: the configured port); --device PATH\n"
                    "uses that device as the port for this run (it wins over every setting);\n"
                    "-v shows the program's internal log lines; --help shows this text.\n");
  std::fflush(err);
  return asked ? CliSuccess : CliUsage;
}

int Probe(TCliContext &c) {
  if (!c.Args.isEmpty()) return CliUsageError(c);
  const int port = c.Glb.Settings.PortNumber;
  if (c.Glb.ProbeInstrument(port)) {
    const QByteArray where = gDevice.isEmpty() ? " COM " + QByteArray::number(port) : " " + CliPortName(c.Glb);
    CliPrint(StrError(31) + where + ": " + TrimSpaces(c.Glb.LastAnswer));
    return CliSuccess;
  }
  // A non-zero open error means the port could not be opened, not that no instrument answered.
  if (c.Glb.Serial.LastOpenError() != 0)
    return CliFail(TrimSpaces(StrError(32)) + ": cannot open " + CliPortName(c.Glb) + ": " +
                   c.Glb.Serial.OpenErrorText());
  return CliFail(StrError(32));
}

int Send(TCliContext &c) {
  if (c.Args.size() != 1) return CliUsageError(c);
  if (!CliOpenPort(c.Glb)) return CliFailure;
  // A late answer to an earlier command (one that timed out) must not pass for this one's.
  c.Glb.Drain();
  // Cleared so that only a failure of this exchange is reported.
  c.Glb.ErrorText.clear();
  c.Glb.SendCommand(Cmd::Line(c.Args[0].toLatin1()));
  c.Glb.ReadAnswer();
  if (!c.Glb.ErrorText.isEmpty()) return CliFail(CliLinkProblem(c.Glb));
  CliPrint(c.Glb.LastAnswer);
  return CliSuccess;
}

TCliRegistration probeCommand({"probe", "looks for an accepted instrument on the port", Probe});
TCliRegistration sendCommand({"send", "COMMAND  sends one command line and prints the answer line", Send});

// Internal log lines are for developers: off unless -v or QT_LOGGING_RULES asks for them
// (the environment's rules are applied after these and win).
void QuietLogging(bool verbose) {
  QLoggingCategory::setFilterRules(verbose ? "vantor.*=true"
                                           : "vantor.*=false\ndefault.debug=false\ndefault.info=false");
}
} // namespace

int CliMain(QStringList args, const std::function<void(TGlb &)> &prepare) {
  // The short flag is taken in its own statement. Inside the || below it would be skipped whenever
  // --verbose is given, and "-v" would stay in args.
  const bool shortVerbose = CliTakeFlag(args, "-v");
  const bool verbose = CliTakeFlag(args, "--verbose") || shortVerbose;
  QuietLogging(verbose);
  // Presence is checked before taking the option, because CliTakeOption gives the same empty
  // result for a missing option and for "--port=".
  const bool portGiven =
      args.contains("--port") ||
      std::any_of(args.begin(), args.end(), [](const QString &a) { return a.startsWith("--port="); });
  const QString port = CliTakeOption(args, "--port");
  const bool deviceGiven =
      args.contains("--device") ||
      std::any_of(args.begin(), args.end(), [](const QString &a) { return a.startsWith("--device="); });
  const QString device = CliTakeOption(args, "--device");
  // Help counts only as the first argument left after the global options.
  const bool help = !args.isEmpty() && (args.first() == "--help" || args.first() == "-h");
  if (help) return Usage(true);
  if (args.isEmpty()) return Usage();
  bool portOk = false;
  const int portNumber = port.toInt(&portOk);
  // Example: "--port 0" or "--port x" fails here; without --port the configured number is used
  // unchecked.
  if (portGiven && (!portOk || portNumber < 1 || portNumber > 99))
    return CliUsageError("--port takes a port number from 1 to 99");
  if (deviceGiven && device.isEmpty()) return CliUsageError("--device takes a device path");
  const QString name = args.takeFirst();
  const TCliCommand *command = nullptr;
  for (const TCliCommand &c : CliCommands())
    if (c.Name == name) command = &c;
  if (!command) return Usage();
  // "COMMAND --help" prints only that command's usage line.
  if (args.size() == 1 && (args[0] == "--help" || args[0] == "-h")) {
    CliPrint(CliUsageLine(*command));
    return CliSuccess;
  }
  // A FIFO in the settings file's place would block the first read of it.
  if (const QString problem = SettingsStoreProblem(); !problem.isEmpty())
    return CliFail("Settings file " + problem.toLocal8Bit());

  TGlb glb;
  // Without an answered login nothing is read or written (a late answer to it would be
  // taken for the next command's).
  glb.LoginDecides = true;
  LoadSettings(glb.Settings);
  if (portGiven) glb.Settings.PortNumber = portNumber;
  int overridden = 0;
  if (deviceGiven) {
    // The device wins over every setting, a port number out of range included.
    int &number = glb.Settings.PortNumber;
    // Example: a configured port 0 with --device becomes 1, and the override maps COM1 to the
    // device.
    if (number < 1 || number > 99) number = 1;
    overridden = number;
    SetPortOverride(overridden, device);
  }
  // The caller's hook can adjust the link object after the settings are loaded and before the
  // command runs.
  if (prepare) prepare(glb);
  TCliContext context {glb, args, command};
  // Set only for the command's run, so only its messages name the device.
  gDevice = deviceGiven ? device : QString();
  int result = CliFailure;
  try {
    // A ProgramError from the command becomes a failure message instead of ending the program.
    result = command->Run(context);
  } catch (const ProgramError &e) {
    result = CliFail(e.Message());
  }
  gDevice.clear();
  // overridden is non-zero only with --device. The override is removed so it does not outlast this
  // run.
  if (overridden) SetPortOverride(overridden, {});
  return result;
}
