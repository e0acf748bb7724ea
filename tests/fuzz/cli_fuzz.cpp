// libFuzzer target: vantorctl's argument parsing. The input is split at NUL bytes into
// arguments and run as a command line with a device that does not exist, so no real port is
// ever touched: whatever the arguments, the program ends with 0, 1 or 2 and never crashes.
#include "cli/cli.h"
#include "link/settings.h"
#include <QCoreApplication>
#include <QSettings>
#include <QTemporaryDir>
#include <cstddef>
#include <cstdint>
#include <cstdio>

namespace {
QTemporaryDir *gDir = nullptr;
}

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv) {
  new QCoreApplication(*argc, *argv); // lives for the whole run
  gDir = new QTemporaryDir;           // settings and any file a command writes stay in here
  QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, gDir->path());
  SetProgramFolderOverride(gDir->path());
  FILE *sink = std::fopen("/dev/null", "w");
  CliSetStreams(sink, sink);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  if (size > 1024) return 0;
  const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
  QStringList args {"--device", gDir->filePath("no-such-port")};
  for (const QByteArray &piece : bytes.split('\0')) args << QString::fromLocal8Bit(piece);

  QStringList copy = args;
  (void)CliTakeOption(copy, "--port");
  (void)CliTakeFlag(copy, "-v");
  if (copy.size() > args.size()) __builtin_trap();

  const int code = CliMain(args, [](TGlb &glb) { glb.SetTickPeriod(1); });
  if (code < 0 || code > 2) __builtin_trap();
  return 0;
}
