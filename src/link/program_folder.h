#pragma once
// Where the program finds its files and where it writes what it makes.
//
// Run from the build folder (or a copied program folder) the files lie beside the executable
// and the program writes there as well. Installed, the executable is in <prefix>/bin and its
// files in <prefix>/share/vantortools/, a folder the program never writes into: working
// files, measured data and settings go to the user's own folders.
#include <QString>

// The program folder for an executable in this folder, with a trailing "/": the folder itself
// when it holds the program's files (a "default" folder), else <prefix>/share/vantortools/
// when the executable lies in <prefix>/bin and that folder exists, else the folder itself.
QString ProgramFolderFor(const QString &executableFolder);

// An installed program's shared folder (…/share/vantortools/): read only, whoever runs the program.
bool IsInstalledProgramFolder(const QString &programFolder);

// Whether the program keeps what it writes inside this program folder: a folder of its own
// that can really be written to (permissions, read-only mounts).
bool WritesIntoProgramFolder(const QString &programFolder);

// The folder for measured data ("Daten/", with a trailing "/"): in the program folder when
// the program writes there, else <documents>/VantorTools/Daten/ (XDG documents folder).
QString MeasuredDataFolder(const QString &programFolder);

// The user's folder for the program's working files: <XDG data>/QMR/VantorTools/.
QString UserDataFolder();
