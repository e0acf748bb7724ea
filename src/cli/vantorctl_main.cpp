// vantorctl [--port N] [--device PATH] COMMAND [ARGS]
#include "cli/cli.h"
#include "common/messages.h"
#include "common/text_helpers.h"
#include "link/command_set.h"
#include <QCoreApplication>
#include <cstdio>

QList<TCliCommand> &CliCommands() {
  static QList<TCliCommand> commands;
  return commands;
}

void CliPrint(const QByteArray &line) {
  std::fwrite(line.constData(), 1, size_t(line.size()), stdout);
  std::fputc('\n', stdout);
  std::fflush(stdout);
}

int CliFail(const QByteArray &message) {
  std::fprintf(stderr, "%s\n", TrimSpaces(message).constData());
  return 1;
}

bool CliOpenPort(TGlb &glb) {
  glb.OpenPort();
  if (glb.Serial.IsOpen()) return true;
  CliFail("Cannot open COM" + QByteArray::number(glb.Settings.PortNumber) + " (" +
          glb.Serial.DevicePath().toLocal8Bit() + "): " +
          (glb.Serial.LastOpenError() ? QByteArray(strerror(glb.Serial.LastOpenError()))
                                      : QByteArray("not a serial device")));
  return false;
}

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

bool CliTakeFlag(QStringList &args, const QString &name) { return args.removeAll(name) > 0; }

namespace {
int Usage() {
  std::fprintf(stderr, "usage: vantorctl [--port N] [--device PATH] COMMAND [ARGS]\n\ncommands:\n");
  for (const TCliCommand &c : CliCommands())
    std::fprintf(stderr, "  %-8s %s\n", qPrintable(c.Name), qPrintable(c.Usage));
  std::fprintf(stderr, "\n--port N selects COM N (default: the configured port); --device PATH\n"
                       "uses that device as the port for this run.\n");
  return 2;
}

int Probe(TCliContext &c) {
  const int port = c.Glb.Settings.PortNumber;
  if (c.Glb.ProbeInstrument(port)) {
    CliPrint(StrError(31) + " COM " + QByteArray::number(port) + ": " + TrimSpaces(c.Glb.LastAnswer));
    return 0;
  }
  return CliFail(StrError(32));
}

int Send(TCliContext &c) {
  if (c.Args.size() != 1) return CliFail("usage: vantorctl send COMMAND");
  if (!CliOpenPort(c.Glb)) return 1;
  c.Glb.ErrorText.clear();
  c.Glb.SendCommand(Cmd::Line(c.Args[0].toLatin1()));
  c.Glb.ReadAnswer();
  if (!c.Glb.ErrorText.isEmpty()) return CliFail(c.Glb.ErrorText);
  CliPrint(c.Glb.LastAnswer);
  return 0;
}

TCliRegistration probeCommand({"probe", "looks for an accepted instrument on the port", Probe});
TCliRegistration sendCommand({"send", "COMMAND  sends one command line and prints the answer line", Send});
} // namespace

int main(int argc, char **argv) {
  QCoreApplication app(argc, argv);
  QStringList args = app.arguments().mid(1);
  const QString port = CliTakeOption(args, "--port");
  const QString device = CliTakeOption(args, "--device");
  if (args.isEmpty()) return Usage();
  const QString name = args.takeFirst();

  TGlb glb;
  LoadSettings(glb.Settings);
  if (!port.isEmpty()) glb.Settings.PortNumber = port.toInt();
  if (!device.isEmpty()) SetPortOverride(glb.Settings.PortNumber, device);
  for (const TCliCommand &command : CliCommands())
    if (command.Name == name) {
      TCliContext context {glb, args};
      return command.Run(context);
    }
  return Usage();
}
