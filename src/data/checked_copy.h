#pragma once
// A file copy whose result counts: the target is written under a temporary name in its
// folder and renamed over the old file only when every byte arrived, so a full disk or a
// read-only folder never leaves a half-written target and never passes for success. The
// copy keeps the source's modification time.
#include <QByteArray>
#include <QDateTime>
#include <QString>

// Empty on success, else a message naming the file that could not be read or written.
QByteArray CopyFileChecked(const QString &source, const QString &target);
// Writes bytes to target the same way and gives it the modification time date (when valid).
QByteArray WriteFileChecked(const QByteArray &bytes, const QString &target, const QDateTime &date);
