#include "data/checked_copy.h"
#include "common/messages.h"
#include "common/text_helpers.h"
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

namespace {
QByteArray Named(const QByteArray &what, const QString &path) {
  return TrimSpaces(what) + ": " + QDir::toNativeSeparators(path).toLocal8Bit();
}

// An existing target that is no regular file (a device, a pipe, a folder) is left alone:
// the rename would replace it.
bool SpecialTarget(const QString &target) {
  const QFileInfo info(target);
  return info.exists() && !info.isFile();
}
} // namespace

QByteArray CopyFileChecked(const QString &source, const QString &target) {
  if (QFileInfo(source).absoluteFilePath() == QFileInfo(target).absoluteFilePath()) return {};
  QFile in(source);
  if (!in.open(QIODevice::ReadOnly)) return Named(StrError(Err::ReadError), source);
  const QDateTime date = in.fileTime(QFileDevice::FileModificationTime);
  if (SpecialTarget(target)) return Named(StrError(Err::WriteError), target) + ": not a regular file";
  QSaveFile out(target);
  if (!out.open(QIODevice::WriteOnly)) return Named(StrError(Err::WriteError), target);
  constexpr qint64 kBlock = 65536;
  for (;;) {
    const QByteArray block = in.read(kBlock);
    if (block.isEmpty()) {
      if (in.error() != QFileDevice::NoError) {
        out.cancelWriting();
        return Named(StrError(Err::ReadError), source);
      }
      break;
    }
    if (out.write(block) != block.size()) {
      out.cancelWriting();
      return Named(StrError(Err::WriteError), target);
    }
  }
  if (!out.commit()) return Named(StrError(Err::WriteError), target);
  QFile done(target);
  if (done.open(QIODevice::ReadWrite)) done.setFileTime(date, QFileDevice::FileModificationTime);
  return {};
}

QByteArray WriteFileChecked(const QByteArray &bytes, const QString &target, const QDateTime &date) {
  if (SpecialTarget(target)) return Named(StrError(Err::WriteError), target) + ": not a regular file";
  QSaveFile out(target);
  if (!out.open(QIODevice::WriteOnly) || out.write(bytes) != bytes.size() || !out.commit())
    return Named(StrError(Err::WriteError), target);
  QFile done(target);
  if (date.isValid() && done.open(QIODevice::ReadWrite)) done.setFileTime(date, QFileDevice::FileModificationTime);
  return {};
}
