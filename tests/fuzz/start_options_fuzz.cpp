// libFuzzer target: vantortools' start options. The input, split at NUL bytes, is the
// argument list after the program's name. The program's switch parser and the language
// module's view of the same arguments must agree: what the language module keeps is taken
// from the arguments in order, and when the switch parser accepted every argument (and no
// "--" ends the options), the language module sees exactly the arguments that are not
// switches. The language rules then take "-CL" and the last "-L<file>" as they stand.
#include "app/language_data.h"
#include "app/start_options.h"
#include <QCoreApplication>
#include <QFileInfo>
#include <QTemporaryDir>
#include <cstddef>
#include <cstdint>

namespace {
QTemporaryDir *gDir = nullptr;

bool IsSubsequence(const QStringList &part, const QStringList &whole) {
  qsizetype at = 0;
  for (const QString &item : part) {
    while (at < whole.size() && whole[at] != item) ++at;
    if (at == whole.size()) return false;
    ++at;
  }
  return true;
}
} // namespace

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv) {
  new QCoreApplication(*argc, *argv); // lives for the whole run
  gDir = new QTemporaryDir;           // the program folder: plain file names resolve in here
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  if (size > 2048) return 0;
  const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
  QStringList arguments;
  if (!bytes.isEmpty())
    for (const QByteArray &piece : bytes.split('\0')) arguments << QString::fromLocal8Bit(piece);

  QCommandLineParser parser;
  TStartOptions options;
  const bool parsed = [&] {
    ParseStartOptions(parser, options, QStringList {"vantortools"} + arguments);
    return parser.unknownOptionNames().isEmpty() && parser.errorText().isEmpty();
  }();
  QStringList flags, withValue;
  StartSwitchNames(options, flags, withValue);
  const QStringList rest = WithoutProgramSwitches(arguments, flags, withValue);

  if (!IsSubsequence(rest, arguments)) __builtin_trap();
  if (parsed && !arguments.contains("--") && rest != parser.positionalArguments()) __builtin_trap();

  const TLanguageSettings settings = ResolveLanguageSettings(rest, {}, gDir->path());
  bool collect = false;
  QString lastL;
  bool anyL = false;
  for (const QString &argument : rest) {
    if (argument.compare("-CL", Qt::CaseInsensitive) == 0) {
      collect = true;
    } else if (argument.startsWith("-L", Qt::CaseInsensitive)) {
      anyL = true;
      lastL = argument.mid(2, 200);
    }
  }
  if (settings.CollectMode != collect) __builtin_trap();
  // A plain file name is looked for in the program folder, where nothing by that name exists.
  if (anyL && !lastL.isEmpty() && !lastL.contains('/') && !lastL.contains('\\')) {
    if (QFileInfo(settings.LanguageFile).fileName().compare(lastL, Qt::CaseInsensitive) != 0) __builtin_trap();
  }
  if (anyL && lastL.isEmpty() && !settings.LanguageFile.isEmpty()) __builtin_trap();
  return 0;
}
