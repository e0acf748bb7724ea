// vantorsim: the simulated instrument as a program. Prints the device path of its
// pseudo-terminal and answers on it until it is stopped.
#include "sim/sim_firmware.h"
#include "sim/sim_instrument.h"
#include "sim/sim_live.h"
#include <QCommandLineParser>
#include <QCoreApplication>
#include <cstdio>

// Every option is applied before the path is printed, so a client that opens the path as soon as
// it reads it finds the behaviour already set.
int main(int argc, char **argv) {
  QCoreApplication app(argc, argv);
  QCoreApplication::setApplicationName("vantorsim");
  QCommandLineParser parser;
  parser.setApplicationDescription("Simulated flue-gas analyser on a pseudo-terminal.");
  parser.addHelpOption();
  QCommandLineOption identity("identity", "Answer to the identity command.", "text");
  QCommandLineOption silent("silent", "Answer nothing.");
  QCommandLineOption silence("silence", "Give no answer to commands starting with PREFIX.", "prefix");
  QCommandLineOption delay("delay", "Wait MS milliseconds before each answer.", "ms");
  QCommandLineOption delayCommand("delay-command",
                                  "Wait MS milliseconds more before answering commands starting with PREFIX.",
                                  "prefix:ms");
  QCommandLineOption baud("baud", "Send and receive bytes at this line speed (real timing).", "baud");
  QCommandLineOption split("split", "Send each answer in two pieces MS milliseconds apart.", "ms");
  QCommandLineOption noise("noise", "Send these bytes in front of every answer.", "bytes");
  QCommandLineOption truncate("truncate", "Cut every answer to N bytes (no CR).", "n");
  QCommandLineOption hangup("hangup-after", "Hang up after N commands.", "n");
  QCommandLineOption online("online-period", "Milliseconds between online values lines (0: back to back).",
                            "ms");
  QCommandLineOption bootloader("bootloader",
                                "Start in the bootloader (as started by hand on the instrument).");
  QCommandLineOption bootFault(
      "boot-fault",
      "Bootloader fault: silent-start, wrong-start, silent-ack, wrong-ack, silent-init, "
      "wrong-init, not-erased, wrong-erased, silent-part1, silent-part2.",
      "fault");
  QCommandLineOption keyF("key-f", "After an upload, press \"F\" on the instrument after MS milliseconds.",
                          "ms");
  parser.addOptions(
      {identity, silent, silence, delay, delayCommand, baud, split, noise, truncate, hangup, online, bootloader, bootFault, keyF});
  parser.process(app);

  TSimInstrument sim(TSimInstrument::CallerThread); // a process of its own already
  if (!sim.IsValid()) {
    std::fprintf(stderr, "vantorsim: cannot create a pseudo-terminal\n");
    return 1;
  }
  if (parser.isSet(identity)) sim.State.Identity = parser.value(identity).toLatin1();
  sim.SetSilent(parser.isSet(silent));
  for (const QString &prefix : parser.values(silence)) sim.SilenceCommand(prefix.toLatin1());
  // An unset option gives an empty value, which toInt turns into 0, so delay, baud, split and
  // noise are applied on every start, with 0 or empty text when not given.
  sim.SetAnswerDelay(parser.value(delay).toInt());
  for (const QString &value : parser.values(delayCommand)) {
    // The last colon splits the value, so a prefix may itself hold colons, and colon > 0 demands a
    // non-empty prefix. "AB:250" gives prefix "AB" and 250 ms; ":250", "AB:x" or "AB:-5" end the
    // program with status 2.
    const qsizetype colon = value.lastIndexOf(':');
    bool ok = colon > 0;
    const int ms = ok ? value.mid(colon + 1).toInt(&ok) : 0;
    if (!ok || ms < 0) {
      std::fprintf(stderr, "vantorsim: --delay-command takes PREFIX:MS\n");
      return 2;
    }
    sim.DelayCommand(value.left(colon).toLatin1(), ms);
  }
  sim.SetBaudPacing(parser.value(baud).toInt());
  sim.SetSplitAnswers(parser.value(split).toInt());
  sim.SetNoise(parser.value(noise).toLatin1());
  // The online period and truncation are applied only when given, so without them the instrument
  // keeps its own setting.
  if (parser.isSet(online)) TSimLive::Of(sim)->SetOnlinePeriod(parser.value(online).toInt());
  if (parser.isSet(truncate)) sim.SetTruncate(parser.value(truncate).toInt());
  if (parser.isSet(hangup)) {
    const int limit = parser.value(hangup).toInt();
    // Checked after each received command against the count of all commands so far; once the limit
    // is reached, every later command hangs up again.
    QObject::connect(&sim, &TSimInstrument::CommandReceived, &sim, [&sim, limit] {
      if (sim.Commands().size() >= limit) sim.HangUp();
    });
  }
  if (parser.isSet(bootFault)) {
    using F = TSimBootloader::TFault;
    // F(index) relies on this list following the order of TSimBootloader::TFault, with "none" at
    // 0.
    const QStringList names = {"none",         "silent-start", "wrong-start", "silent-ack",
                               "wrong-ack",    "silent-init",  "wrong-init",  "not-erased",
                               "wrong-erased", "silent-part1", "silent-part2"};
    const int index = int(names.indexOf(parser.value(bootFault)));
    if (index < 0) {
      std::fprintf(stderr, "vantorsim: unknown bootloader fault %s\n", qPrintable(parser.value(bootFault)));
      return 2;
    }
    SimBootloader(sim).Fault = F(index);
  }
  if (parser.isSet(keyF)) SimBootloader(sim).KeyFAfterMs = parser.value(keyF).toInt();
  // Entered only after the fault and the key delay are set, so the bootloader starts with them.
  if (parser.isSet(bootloader)) SimBootloader(sim).Enter();
  std::printf("%s\n", qPrintable(sim.DevicePath()));
  // Flushed at once because stdout into a pipe is fully buffered and app.exec() does not return
  // until the program is stopped; a parent waiting for the path would otherwise wait.
  std::fflush(stdout);
  return app.exec();
}
