#pragma once
// Files the program reads by name (table files, language files, paths from the settings)
// must be regular files: opening a FIFO blocks until somebody writes to it, a directory
// reads as nothing and a device can stream for ever. These helpers refuse anything else
// with a reason the user can act on.
#include <QFile>
#include <QString>

// True when the path names a regular file (symbolic links followed).
bool IsRegularFile(const QString &path);

// Opens the path read-only when it is a regular file. The check and the open are one step
// (the file is opened without blocking and checked through its descriptor), so a FIFO put
// in its place in between cannot block the program. On failure, *why (when given) holds the
// reason: "No such file or directory", "is a directory", "is not a regular file", ...
bool OpenRegularFile(QFile &file, const QString &path, QString *why = nullptr);
