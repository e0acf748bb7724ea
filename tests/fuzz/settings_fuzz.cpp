// libFuzzer target: the settings store's values. The input is the store's INI file; the
// program reads it with its defaults for what is missing or unusable: the port is at least
// 1, every path names something, and what it then saves reads back as the same settings.
// A text that converts as an integer converts back to the same number.
#include "link/serial.h"
#include "link/settings.h"
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QSettings>
#include <QTemporaryDir>
#include <cstddef>
#include <cstdint>

namespace {
QTemporaryDir *gDir = nullptr;
int gRun = 0;

bool Same(const TProgramSettings &a, const TProgramSettings &b) {
  return a.ProgramFolder == b.ProgramFolder && a.PortNumber == b.PortNumber && a.BaudRate == b.BaudRate &&
         a.HexPath == b.HexPath && a.MeasPath == b.MeasPath && a.MapPath == b.MapPath &&
         a.LanguageFile == b.LanguageFile && a.Language == b.Language;
}
} // namespace

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv) {
  new QCoreApplication(*argc, *argv); // lives for the whole run
  gDir = new QTemporaryDir;
  SetProgramFolderOverride(gDir->path() + "/program/");
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  if (size > 8192) return 0;
  const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));

  int number = 0;
  if (StrictToInt(QString::fromLatin1(bytes), number)) {
    int back = 0;
    if (!StrictToInt(QString::number(number), back) || back != number) __builtin_trap();
  }

  // A store of its own for every input: the settings component keeps files it has read.
  const QString folder = gDir->path() + "/store" + QString::number(++gRun);
  QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, folder);
  QDir().mkpath(folder + "/QMR");
  {
    QFile store(folder + "/QMR/VantorTools.ini");
    if (!store.open(QIODevice::WriteOnly) || store.write(bytes) != bytes.size()) __builtin_trap();
  }

  TProgramSettings loaded;
  LoadSettings(loaded);
  if (loaded.PortNumber < 1) __builtin_trap();
  for (const QString *path : {&loaded.HexPath, &loaded.MeasPath, &loaded.MapPath})
    if (path->trimmed().isEmpty()) __builtin_trap();
  if (DeviceForPort(loaded.PortNumber).isEmpty()) __builtin_trap();

  SaveSettings(loaded, SaveCom | SavePaths);
  TProgramSettings again;
  LoadSettings(again);
  if (!Same(loaded, again)) __builtin_trap();
  QDir(folder).removeRecursively();
  return 0;
}
