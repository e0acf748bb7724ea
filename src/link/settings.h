#pragma once
// Program-wide settings and the per-user store behind them. The store is an INI file
// (organisation "QMR", application "VantorTools"); its group "Main" holds the values,
// every window's placement goes to a group named after the window's section. On Windows
// the same code would write the registry key "Software\QMR\VantorTools".
#include <QByteArray>
#include <QString>
#include <memory>

class QSettings;

struct TProgramSettings {
  QString ProgramFolder; // folder of the program file, with a trailing separator
  int PortNumber = 1;
  int BaudRate = 9600;
  QString HexPath;
  QString MeasPath;
  QString MapPath;
  QString LanguageFile; // "languagefile" as read at start-up
  QString Language;
};

enum TSaveFlags { SaveCom = 1, SavePaths = 2 };

// The user's settings store. The "Main" key exists once the store's file exists. When the
// store's file is not a regular file (a FIFO, a folder) an empty store that keeps nothing
// stands in for it.
std::unique_ptr<QSettings> OpenSettingsStore();
// Where the store's file is (whether it exists or not).
QString SettingsStorePath();
// "PATH: is not a regular file (a pipe)" when the store's file exists and cannot be read as
// a regular file (a FIFO, a folder, a link loop, no permission); empty otherwise.
QString SettingsStoreProblem();
bool MainKeyExists();

// The running program's folder with a trailing "/" (see program_folder.h), unless a test
// set another one.
QString DefaultProgramFolder();
void SetProgramFolderOverride(const QString &folder);

// Reads the store into settings with the defaults for everything missing.
void LoadSettings(TProgramSettings &settings);
// Writes "COM" (flag 1), the paths (flag 2) and "languagefile" (either); nothing at all when
// the key does not exist yet.
void SaveSettings(const TProgramSettings &settings, int flags);

// Whole-text integer conversion of the store ("7", " -3", "$1F"); false when it is not one.
bool StrictToInt(const QString &text, int &value);

// A path below the program folder written with "\" separators ("default\default_m.dbf"):
// separators mapped, existing folders and files found without regard to letter case; what
// does not exist keeps the spelling given.
QString ProgramPath(const QString &programFolder, const QString &relative);
// The same for a whole path: each existing component is matched ignoring case.
QString ResolvePathCase(const QString &path);
// A starting folder for file dialogs (MeasPath, the program folder's "Daten"): found whatever
// the letter case of its name ("Daten" and the working tables' "daten" are one folder) and
// created when missing, so that the dialogs do not start somewhere else.
QString DialogFolder(const QString &folder);
