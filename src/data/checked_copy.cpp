/*
 * Copies or writes a whole file through QSaveFile, so the target is replaced only on commit and
 * stays as it was after any failure; both functions refuse a target that WriteTargetProblem
 * rejects. Each returns an empty text on success, otherwise a trimmed error message with the
 * native path.
 */
#include "data/checked_copy.h"
#include "common/regular_file.h"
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
} // namespace

QByteArray CopyFileChecked(const QString &source, const QString &target) {
  // The same absolute path counts as done, without reading or writing.
  if (QFileInfo(source).absoluteFilePath() == QFileInfo(target).absoluteFilePath()) return {};
  // A device or FIFO in the target's place is left alone.
  if (!WriteTargetProblem(target).isEmpty()) return Named(StrError(Err::WriteError), target);
  QFile in(source);
  if (!in.open(QIODevice::ReadOnly)) return Named(StrError(Err::ReadError), source);
  const QDateTime date = in.fileTime(QFileDevice::FileModificationTime);
  QSaveFile out(target);
  if (!out.open(QIODevice::WriteOnly)) return Named(StrError(Err::WriteError), target);
  constexpr qint64 kBlock = 65536;
  for (;;) {
    const QByteArray block = in.read(kBlock);
    if (block.isEmpty()) {
      // An empty block is either the end of the file or a read error; error() tells them apart.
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
  // The date is set only after commit, on the file the rename left in place; a failure to set it
  // is not reported.
  QFile done(target);
  if (done.open(QIODevice::ReadWrite)) done.setFileTime(date, QFileDevice::FileModificationTime);
  return {};
}

QByteArray WriteFileChecked(const QByteArray &bytes, const QString &target, const QDateTime &date) {
  // A device or FIFO in the target's place is left alone: the rename would replace it.
  if (const QString problem = WriteTargetProblem(target); !problem.isEmpty())
    return Named(StrError(Err::WriteError), target) + ": " + problem.toLocal8Bit();
  QSaveFile out(target);
  if (!out.open(QIODevice::WriteOnly) || out.write(bytes) != bytes.size() || !out.commit())
    return Named(StrError(Err::WriteError), target);
  QFile done(target);
  // An invalid date keeps the time of the write.
  if (date.isValid() && done.open(QIODevice::ReadWrite)) done.setFileTime(date, QFileDevice::FileModificationTime);
  return {};
}
