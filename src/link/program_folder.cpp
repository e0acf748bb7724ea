/*
 * Decides where the program reads its files and where it writes. Files are read from the folder
 * beside the executable when it holds a "default" entry, else from an installed share folder.
 * Writes stay in the program folder only when it is not an installed share folder and a file can
 * really be created there; otherwise they go to the user's documents and data locations.
 */
#include "link/program_folder.h"
#include "link/settings.h"
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTemporaryFile>

namespace {
QString WithSlash(const QString &folder) { return folder.endsWith('/') ? folder : folder + '/'; }
} // namespace

QString ProgramFolderFor(const QString &executableFolder) {
  const QString own = WithSlash(executableFolder);
  if (QFileInfo(ProgramPath(own, "default")).isDir()) return own;
  const QDir executable(executableFolder);
  if (executable.dirName() == "bin") {
    // For /usr/local/bin this gives /usr/local/share/vantortools, which is used only if it exists.
    const QString installed = QDir::cleanPath(executable.absoluteFilePath("../share/vantortools"));
    if (QFileInfo(installed).isDir()) return installed + '/';
  }
  return own;
}

bool IsInstalledProgramFolder(const QString &programFolder) {
  // The path is cleaned first, so a trailing slash or "bin/../" still matches.
  return QDir::cleanPath(QDir(programFolder).absolutePath()).endsWith("/share/vantortools");
}

bool WritesIntoProgramFolder(const QString &programFolder) {
  if (programFolder.isEmpty() || IsInstalledProgramFolder(programFolder)) return false;
  // Creating a file tells what permission bits cannot: read-only mounts, access lists.
  QTemporaryFile probe(WithSlash(programFolder) + "probe_XXXXXX");
  // QTemporaryFile removes the file when probe goes out of scope, so the check leaves nothing
  // behind.
  return probe.open();
}

QString MeasuredDataFolder(const QString &programFolder) {
  if (WritesIntoProgramFolder(programFolder)) return WithSlash(programFolder) + "Daten/";
  return QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation) + "/VantorTools/Daten/";
}

QString UserDataFolder() {
  return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + "/QMR/VantorTools/";
}
