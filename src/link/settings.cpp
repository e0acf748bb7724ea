/*
 * Loads and saves the program's settings in a per-user INI store, and matches paths against the
 * disk without regard to letter case. Every access opens a fresh store through OpenSettingsStore,
 * which first asks SettingsStoreProblem whether the file can be read as a regular one and
 * otherwise returns a store with no file. LoadSettings sets defaults first and reads group "Main"
 * only when the store's file exists. It then fills blank paths from the program folder and the hex
 * path. SaveSettings writes nothing until that file exists. ProgramPath and DialogFolder build on
 * ResolvePathCase.
 */
#include "link/settings.h"
#include "common/regular_file.h"
#include "common/text_helpers.h"
#include "link/program_folder.h"
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QSettings>

namespace {
// When not empty, DefaultProgramFolder returns this instead of the folder found from the
// executable; SetProgramFolderOverride keeps its trailing '/'.
QString gProgramFolderOverride;
}

QString SettingsStorePath() {
  // The store reads its file as soon as it is made; a store of a name that is never used
  // tells the folder without touching the real file.
  const QSettings probe(QSettings::IniFormat, QSettings::UserScope, "QMR", "VantorTools.unused-name");
  return QFileInfo(probe.fileName()).path() + "/VantorTools.ini";
}

QString SettingsStoreProblem() {
  const QString path = SettingsStorePath();
  const QFileInfo info(path);
  // A dangling symbolic link fails exists() but passes isSymLink(), so it still goes to
  // OpenRegularFile and gets a reason.
  if (!info.exists() && !info.isSymLink()) return {}; // no store yet
  QFile file;
  QString why;
  return OpenRegularFile(file, path, &why) ? QString() : path + ": " + why;
}

std::unique_ptr<QSettings> OpenSettingsStore() {
  // A FIFO in the file's place would block the program on its first read: such a store
  // is left out (nothing is read from it, nothing written to it).
  if (!SettingsStoreProblem().isEmpty()) return std::make_unique<QSettings>(QString(), QSettings::IniFormat);
  return std::make_unique<QSettings>(QSettings::IniFormat, QSettings::UserScope, "QMR", "VantorTools");
}

// The empty store has an empty file name, so an unusable store's file counts as a missing key and
// SaveSettings writes nothing.
bool MainKeyExists() { return QFileInfo::exists(OpenSettingsStore()->fileName()); }

QString DefaultProgramFolder() {
  if (!gProgramFolderOverride.isEmpty()) return gProgramFolderOverride;
  return ProgramFolderFor(QCoreApplication::applicationDirPath());
}

void SetProgramFolderOverride(const QString &folder) {
  // "/tmp/x" becomes "/tmp/x/", as DefaultProgramFolder promises; an empty folder stays empty and
  // so restores the default.
  gProgramFolderOverride = folder.isEmpty() || folder.endsWith('/') ? folder : folder + '/';
}

bool StrictToInt(const QString &text, int &value) {
  QString t = text;
  // Only leading blanks are skipped: a trailing blank or any other character after the digits
  // makes the whole text fail.
  int i = 0;
  while (i < t.size() && t[i] == ' ') ++i;
  t = t.mid(i);
  bool negative = false;
  if (t.startsWith('-') || t.startsWith('+')) {
    negative = t.startsWith('-');
    t = t.mid(1);
  }
  bool ok = false;
  qlonglong v = 0;
  if (t.startsWith('$')) {
    t = t.mid(1);
    for (QChar c : t)
      if (!c.isDigit() && !QString("ABCDEFabcdef").contains(c)) return false;
    v = t.toLongLong(&ok, 16);
    if (ok && v > 0xFFFFFFFFLL) ok = false;
    // Hex up to 0xFFFFFFFF is taken as a 32-bit pattern: "$FFFFFFFF" gives -1, and the sign
    // applies afterwards, so "-$FFFFFFFF" gives 1.
    if (ok && v > 0x7FFFFFFFLL) v = qint32(quint32(v));
  } else {
    for (QChar c : t)
      if (!c.isDigit()) return false;
    v = t.toLongLong(&ok, 10);
    // The limit is one higher for a negative value, so "-2147483648" becomes v = 2147483648 and
    // negates to INT_MIN.
    if (ok && v > (negative ? 0x80000000LL : 0x7FFFFFFFLL)) ok = false; // -2147483648 is an int
  }
  // The empty check rejects a bare sign or "$" with no digits.
  if (!ok || t.isEmpty()) return false;
  value = int(negative ? -v : v);
  return true;
}

void LoadSettings(TProgramSettings &s) {
  s.BaudRate = 9600;
  s.ProgramFolder = DefaultProgramFolder();
  s.PortNumber = 0;
  s.HexPath.clear();
  s.MeasPath.clear();
  s.MapPath.clear();
  s.LanguageFile.clear();
  s.Language.clear();
  if (MainKeyExists()) {
    auto store = OpenSettingsStore();
    store->beginGroup("Main");
    if (store->contains("COM")) {
      int port = 0;
      // A "COM" entry that is not a whole integer gives port 2; a missing entry leaves 0, which
      // the next step turns into 1.
      s.PortNumber = StrictToInt(store->value("COM").toString(), port) ? port : 2;
    }
    s.HexPath = store->value("HexPath").toString();
    s.MeasPath = store->value("MeasPath").toString();
    s.MapPath = store->value("MapPath").toString();
    s.LanguageFile = store->value("languagefile").toString();
    s.Language = store->value("Language").toString();
  }
  if (s.PortNumber <= 0) s.PortNumber = 1;
  // A path is blank when it is only white space or when HasText finds no text in its UTF-8 bytes.
  auto blank = [](const QString &t) { return t.trimmed().isEmpty() || !HasText(t.toUtf8()); };
  if (blank(s.HexPath)) s.HexPath = s.ProgramFolder + "prog/zeduduze.h20";
  if (blank(s.MeasPath)) s.MeasPath = MeasuredDataFolder(s.ProgramFolder);
  // The last three characters of HexPath are swapped for "map": ".../zeduduze.h20" gives
  // ".../zeduduze.map"; a HexPath shorter than three characters gives just "map".
  if (blank(s.MapPath)) s.MapPath = s.HexPath.left(qMax(0, int(s.HexPath.size()) - 3)) + "map";
}

void SaveSettings(const TProgramSettings &s, int flags) {
  if (!MainKeyExists()) return;
  // QSettings writes the changed values when this store is destroyed at the end of the function.
  auto store = OpenSettingsStore();
  store->beginGroup("Main");
  if (flags & SaveCom) store->setValue("COM", QString::number(s.PortNumber));
  if (flags & SavePaths) {
    store->setValue("HexPath", s.HexPath);
    store->setValue("MeasPath", s.MeasPath);
    store->setValue("MapPath", s.MapPath);
  }
  if (flags & (SaveCom | SavePaths)) store->setValue("languagefile", s.LanguageFile);
}

QString ResolvePathCase(const QString &path) {
  const QString p = QString(path).replace('\\', '/');
  if (p.isEmpty() || QFileInfo::exists(p)) return p;
  const bool absolute = p.startsWith('/');
  const bool trailing = p.size() > 1 && p.endsWith('/');
  QString done = absolute ? "/" : "";
  bool matching = true; // stops at the first component that exists in no spelling
  for (const QString &part : p.split('/', Qt::SkipEmptyParts)) {
    QString next = part;
    const QDir dir(done.isEmpty() ? "." : done);
    // A component is looked up only while every earlier one was found. One that exists as written
    // is kept; otherwise the folder is listed and the first entry equal ignoring case replaces it.
    // Once a component matches nothing, the rest keep the given spelling, as there is no folder to
    // list. Example: "/home/u/DATEN/x.txt" with only "daten" on disk gives "/home/u/daten/x.txt".
    if (matching && part != "." && part != ".." && !QFileInfo::exists(dir.filePath(part))) {
      matching = false;
      const QStringList entries =
          dir.entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
      for (const QString &e : entries)
        if (e.compare(part, Qt::CaseInsensitive) == 0) {
          next = e;
          matching = true;
          break;
        }
    }
    // For an absolute path done starts as "/", so no second separator goes before the first
    // component.
    if (!done.isEmpty() && !done.endsWith('/')) done += '/';
    done += next;
  }
  // Splitting drops empty parts, which collapses doubled separators, so a trailing '/' has to be
  // put back here.
  return trailing ? done + '/' : done;
}

QString ProgramPath(const QString &programFolder, const QString &relative) {
  QString folder = programFolder;
  if (!folder.isEmpty() && !folder.endsWith('/')) folder += '/';
  // ResolvePathCase converts the whole path's backslashes again and matches its case, so a
  // programFolder written with "\" also works.
  return ResolvePathCase(folder + QString(relative).replace('\\', '/'));
}

QString DialogFolder(const QString &folder) {
  if (folder.isEmpty()) return folder;
  const QString resolved = ResolvePathCase(folder);
  QDir().mkpath(resolved); // a folder that cannot be made leaves the dialog to start elsewhere
  return resolved;
}
