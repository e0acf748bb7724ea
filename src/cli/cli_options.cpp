// vantorctl options read | send: the serial number and option settings.
#include "cli/cli.h"
#include "tables/options_model.h"

namespace {
const char *const kTypeNames[] = {"S Standard", "D Dryer"};

struct TFlagOption {
  const char *name;
  bool TOptions::*field;
};
const TFlagOption kFlags[] = {
    {"co-high", &TOptions::CoHigh}, {"so2", &TOptions::So2}, {"no2", &TOptions::No2},
    {"hc", &TOptions::Hc},          {"h2s", &TOptions::H2s}, {"bc", &TOptions::BcInterface},
};

void Print(const TOptions &o) {
  CliPrint("serial: " + o.SerialText);
  CliPrint("serial-number: " + o.SerialNumber);
  CliPrint("type: " + QByteArray::number(o.TypeIndex) + " (" + kTypeNames[o.TypeIndex < 1 ? 0 : 1] + ")");
  for (const TFlagOption &flag : kFlags) CliPrint(QByteArray(flag.name) + ": " + (o.*flag.field ? "1" : "0"));
  CliPrint("startup: " + QByteArray::number(o.StartupSeconds));
  CliPrint(QByteArray("aout: ") + (o.AnalogOutput ? "1" : "0"));
}

// Reads the instrument; every answer must come in its shape, or nothing is trusted.
bool ReadAll(TGlb &glb, TOptions &options, QByteArray &problem) {
  const TTransferResult result = ReadOptions(glb, options);
  problem = result.Problem(glb);
  return result.Complete();
}

int Read(TCliContext &c) {
  if (!c.Args.isEmpty()) return CliFail("usage: vantorctl options read");
  if (!CliOpenPort(c.Glb)) return 1;
  TOptions options;
  QByteArray problem;
  if (!ReadAll(c.Glb, options, problem)) return CliFail(problem);
  Print(options);
  return 0;
}

// "0" or "1"; anything else is refused.
bool TakeBool(QStringList &args, const char *name, bool &value, QByteArray &error) {
  const QString text = CliTakeOption(args, QString("--") + name);
  if (text.isEmpty()) return true;
  if (text != "0" && text != "1") {
    error = QByteArray("--") + name + " takes 0 or 1";
    return false;
  }
  value = text == "1";
  return true;
}

int Send(TCliContext &c) {
  QStringList args = c.Args;
  const QByteArray serial = CliTakeOption(args, "--serial").toLatin1().toUpper();
  const QString type = CliTakeOption(args, "--type");
  const QString startup = CliTakeOption(args, "--startup");
  TOptions wanted; // only the flags given on the command line are taken from here
  QByteArray error;
  QList<const TFlagOption *> givenFlags;
  for (const TFlagOption &flag : kFlags) {
    const qsizetype before = args.size();
    if (!TakeBool(args, flag.name, wanted.*flag.field, error)) return CliFail(error);
    if (args.size() != before) givenFlags << &flag;
  }
  const qsizetype beforeAout = args.size();
  if (!TakeBool(args, "aout", wanted.AnalogOutput, error)) return CliFail(error);
  const bool aoutGiven = args.size() != beforeAout;
  if (!args.isEmpty()) return CliFail("options send: unknown argument " + args.first().toLocal8Bit());
  if (!serial.isEmpty() && SerialToNumber(serial) == 0)
    return CliFail("--serial " + serial + " is no serial number (KR + year and month letter - 0001..9998)");
  if (!type.isEmpty() && type != "0" && type != "1") return CliFail("--type takes 0 or 1");
  bool startupOk = false;
  const int seconds = startup.toInt(&startupOk);
  if (!startup.isEmpty() &&
      (!startupOk || seconds < TOptions::kStartupMin || seconds > TOptions::kStartupMax))
    return CliFail("--startup takes 60 to 600 seconds");

  if (!CliOpenPort(c.Glb)) return 1;
  TOptions options;
  QByteArray problem;
  if (!ReadAll(c.Glb, options, problem)) return CliFail(problem);
  if (!serial.isEmpty()) options.SerialText = serial;
  if (!type.isEmpty()) options.TypeIndex = type.toInt();
  for (const TFlagOption *flag : givenFlags) options.*flag->field = wanted.*flag->field;
  if (aoutGiven) options.AnalogOutput = wanted.AnalogOutput;
  if (!startup.isEmpty()) options.StartupSeconds = seconds;

  // Every write must be acknowledged for the send to count.
  TTransferPlan plan = SendOptionsPlan(options);
  for (TTransferBlock &block : plan.Blocks) block.Decisive = true;
  const TTransferResult result = RunPlan(c.Glb, plan);
  if (!result.Complete()) return CliFail(result.Problem(c.Glb));
  Print(options);
  return 0;
}

int Options(TCliContext &c) {
  if (c.Args.isEmpty()) return CliFail("usage: vantorctl options read|send [...]");
  TCliContext sub {c.Glb, c.Args.mid(1)};
  if (c.Args.first() == "read") return Read(sub);
  if (c.Args.first() == "send") return Send(sub);
  return CliFail("usage: vantorctl options read|send [...]");
}

TCliRegistration optionsCommand(
    {"options",
     "read | send [--serial KRWC-0123] [--type 0|1] [--co-high 0|1] [--so2 0|1] [--no2 0|1] [--hc 0|1] "
     "[--h2s 0|1] [--bc 0|1] [--startup SECONDS] [--aout 0|1]  reads or sends the serial number and options",
     Options});
} // namespace
