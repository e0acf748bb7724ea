// vantorctl options read | send [--serial ...] [...]: the serial number and option settings.
// The table has no file: a read prints it, a send changes what the options name in the
// instrument's table (read first, every answer in its shape) and prints the result.
#include "cli/cli_table.h"
#include "tables/options_model.h"
#include <iterator>

namespace {
// Indexed through a clamp in Print: a TypeIndex below 1 names the first entry, and any other value
// names the second.
const char *const kTypeNames[] = {"S Standard", "D Dryer"};

// A pointer to a TOptions member lets one list drive printing, option names and the values sent.
struct TFlagOption {
  const char *name;
  bool TOptions::*field;
};
// Order is the print order, and Print takes the last entry as aout, so aout must stay last.
const TFlagOption kFlags[] = {
    {"co-high", &TOptions::CoHigh}, {"so2", &TOptions::So2}, {"no2", &TOptions::No2},
    {"hc", &TOptions::Hc},          {"h2s", &TOptions::H2s}, {"bc", &TOptions::BcInterface},
    {"aout", &TOptions::AnalogOutput}, // printed last
};

void Print(const TOptions &o) {
  CliPrint("serial: " + o.SerialText);
  CliPrint("serial-number: " + o.SerialNumber);
  // For example, TypeIndex 1 prints "type: 1 (D Dryer)", and an out-of-range 5 still names the
  // second entry.
  CliPrint("type: " + QByteArray::number(o.TypeIndex) + " (" + kTypeNames[o.TypeIndex < 1 ? 0 : 1] + ")");
  const auto print = [&o](const TFlagOption &flag) {
    CliPrint(QByteArray(flag.name) + ": " + (o.*flag.field ? "1" : "0"));
  };
  // aout is skipped here and printed after startup, so the printed order is not the list order.
  for (const TFlagOption &flag : kFlags)
    if (flag.field != &TOptions::AnalogOutput) print(flag);
  CliPrint("startup: " + QByteArray::number(o.StartupSeconds));
  print(kFlags[std::size(kFlags) - 1]);
}

// Every option is optional; a value out of its range is a usage error.
QByteArray SendOptions(QStringList &args, std::function<void(TOptions &)> &apply) {
  // The serial is upper-cased before SerialToNumber checks it, and a result of 0 means it is
  // rejected.
  const QByteArray serial = CliTakeOption(args, "--serial").toLatin1().toUpper();
  const QString type = CliTakeOption(args, "--type");
  const QString startup = CliTakeOption(args, "--startup");
  QList<std::pair<bool TOptions::*, bool>> flags;
  for (const TFlagOption &flag : kFlags) {
    const QString text = CliTakeOption(args, QString("--") + flag.name);
    // An empty value counts as an option not given, and that field is left as the instrument has
    // it.
    if (text.isEmpty()) continue;
    if (text != "0" && text != "1") return QByteArray("--") + flag.name + " takes 0 or 1";
    flags.append({flag.field, text == "1"});
  }
  // Every known option has been removed by now, so anything left over is unknown.
  if (!args.isEmpty()) return "options send: unknown argument " + args.first().toLocal8Bit();
  if (!serial.isEmpty() && SerialToNumber(serial) == 0)
    return "--serial " + serial + " is no serial number (KR + year and month letter - 0001..9998)";
  if (!type.isEmpty() && type != "0" && type != "1") return "--type takes 0 or 1";
  bool startupOk = false;
  const int seconds = startup.toInt(&startupOk);
  // For example, "--startup 30" or "--startup abc" is refused; only values from kStartupMin to
  // kStartupMax pass.
  if (!startup.isEmpty() && (!startupOk || seconds < TOptions::kStartupMin || seconds > TOptions::kStartupMax))
    return "--startup takes 60 to 600 seconds";
  // Nothing changes yet. apply holds the checked values by copy and later sets only the fields
  // that were given on the options read from the instrument.
  apply = [=](TOptions &options) {
    if (!serial.isEmpty()) options.SerialText = serial;
    if (!type.isEmpty()) options.TypeIndex = type.toInt();
    for (const auto &[field, on] : flags) options.*field = on;
    if (!startup.isEmpty()) options.StartupSeconds = seconds;
  };
  // An empty result means no usage problem, and apply is set.
  return {};
}

// No ReadFile or FileText is given because the options have no table file; both read and send
// print through Print.
const TCliTable<TOptions> kOptions {
    .Name = "options",
    .Forms = "read | send [--serial KRWC-0123] [--type 0|1] [--co-high 0|1] [--so2 0|1] [--no2 0|1] [--hc 0|1] "
             "[--h2s 0|1] [--bc 0|1] [--startup SECONDS] [--aout 0|1]",
    .Help = "reads or sends the serial number and options",
    .Read = PlanRead(ReadOptionsPlan),
    .Send = PlanSend<TOptions>(SendOptionsPlan),
    .PrintRead = Print,
    .PrintSent = Print,
    .SendOptions = SendOptions,
};
TCliRegistration optionsCommand = CliRegisterTable(kOptions);
} // namespace
