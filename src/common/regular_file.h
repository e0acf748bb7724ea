#pragma once
// Files the program reads by name (table files, language files, paths from the settings)
// must be regular files: opening a FIFO blocks until somebody writes to it, a directory
// reads as nothing and a device can stream for ever. These helpers refuse anything else
// with a reason the user can act on. Files the program writes are replaced in one step,
// and only when they are regular files: a device or a FIFO put where a file is asked for
// stays what it is.
#include <QByteArray>
#include <QFile>
#include <QString>

// True when the path names a regular file (symbolic links followed).
bool IsRegularFile(const QString &path);

// Opens the path read-only when it is a regular file. The check and the open are one step
// (the file is opened without blocking and checked through its descriptor), so a FIFO put
// in its place in between cannot block the program. On failure, *why (when given) holds the
// reason: "No such file or directory", "is a directory", "is not a regular file", ...
bool OpenRegularFile(QFile &file, const QString &path, QString *why = nullptr);

// The whole of a regular file of at most maxBytes. Only what the file holds is allocated,
// never the limit. On failure *why holds the reason (as OpenRegularFile, or "larger than
// N bytes" when the file is or grows too large).
bool ReadRegularFile(const QString &path, qint64 maxBytes, QByteArray &bytes, QString *why = nullptr);
// True when the last ReadRegularFile failure of this reason was the size limit.
bool IsTooLargeReason(const QString &why);

// Why the path cannot be written as a file: empty when it names a regular file (through
// symbolic links) or nothing yet; "is a directory", "is not a regular file (a device)", ...
// otherwise.
QString WriteTargetProblem(const QString &path);
// Replaces (or creates) the file with these bytes in one step; the old file survives a
// failed write. Refuses a target that is not a regular file. On failure *why holds the reason.
bool WriteWholeFile(const QString &path, const QByteArray &bytes, QString *why = nullptr);
