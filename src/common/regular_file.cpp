/*
 * Helpers that accept only regular files: opening checks the type on the opened descriptor,
 * reading stops at a byte limit, and writing checks the target before replacing it through
 * QSaveFile. Failures return false or a text, with the reason in the optional why.
 */
#include "common/regular_file.h"
#include <QSaveFile>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {
QString KindProblem(mode_t mode) {
  if (S_ISDIR(mode)) return "is a directory";
  if (S_ISFIFO(mode)) return "is not a regular file (a pipe)";
  if (S_ISCHR(mode) || S_ISBLK(mode)) return "is not a regular file (a device)";
  if (S_ISSOCK(mode)) return "is not a regular file (a socket)";
  return "is not a regular file";
}

QString ErrnoText(int code) { return QString::fromLocal8Bit(std::strerror(code)); }

// IsTooLargeReason tests for this text's opening words, so the two must change together.
const QString kTooLarge = "larger than %1 bytes";

bool Fail(QString *why, const QString &reason) {
  if (why) *why = reason;
  return false;
}
} // namespace

bool IsRegularFile(const QString &path) {
  struct stat st {};
  return !path.isEmpty() && ::stat(QFile::encodeName(path).constData(), &st) == 0 && S_ISREG(st.st_mode);
}

bool OpenRegularFile(QFile &file, const QString &path, QString *why) {
  if (path.isEmpty()) return Fail(why, "no file name");
  // O_NONBLOCK: opening a FIFO for reading would otherwise wait for a writer.
  const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) return Fail(why, ErrnoText(errno));
  struct stat st {};
  // The type is checked on the descriptor, so it belongs to the file actually opened even if the
  // path changes after the open.
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    const QString reason = S_ISREG(st.st_mode) ? ErrnoText(errno) : KindProblem(st.st_mode);
    ::close(fd);
    return Fail(why, reason);
  }
  ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  // With AutoCloseHandle, QFile closes the descriptor when it is closed; the failure path closes
  // it here.
  if (!file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
    ::close(fd);
    return Fail(why, file.errorString());
  }
  if (why) why->clear();
  return true;
}

bool ReadRegularFile(const QString &path, qint64 maxBytes, QByteArray &bytes, QString *why) {
  bytes.clear();
  QFile file;
  if (!OpenRegularFile(file, path, why)) return false;
  const QString tooLarge = kTooLarge.arg(maxBytes);
  if (file.size() > maxBytes) return Fail(why, tooLarge);
  bytes.reserve(qsizetype(file.size()));
  // Read in blocks until the end: a file that grows while it is read is caught at the
  // limit, and nothing beyond what arrived is allocated.
  char block[65536];
  for (;;) {
    const qint64 got = file.read(block, qint64(sizeof block));
    if (got < 0) {
      bytes.clear();
      return Fail(why, file.errorString());
    }
    if (got == 0) break;
    // With maxBytes 100 and 60 bytes held, a block of 50 gives 110 and fails, leaving bytes empty.
    if (bytes.size() + got > maxBytes) {
      bytes.clear();
      return Fail(why, tooLarge);
    }
    bytes.append(block, qsizetype(got));
  }
  return true;
}

bool IsTooLargeReason(const QString &why) { return why.startsWith("larger than "); }

QString WriteTargetProblem(const QString &path) {
  if (path.isEmpty()) return "no file name";
  struct stat st {};
  // stat follows links, so a link to a directory is refused like the directory.
  if (::stat(QFile::encodeName(path).constData(), &st) != 0) {
    // Nothing there yet (or a dangling link, which the write creates): a new file.
    if (errno == ENOENT) return {};
    return ErrnoText(errno);
  }
  return S_ISREG(st.st_mode) ? QString() : KindProblem(st.st_mode);
}

bool WriteWholeFile(const QString &path, const QByteArray &bytes, QString *why) {
  if (const QString problem = WriteTargetProblem(path); !problem.isEmpty()) return Fail(why, problem);
  // QSaveFile writes to a temporary file and renames it on commit, so a failed write leaves the
  // old file untouched.
  QSaveFile file(path);
  if (!file.open(QIODevice::WriteOnly)) return Fail(why, file.errorString());
  if (file.write(bytes) != bytes.size()) {
    const QString reason = file.errorString();
    file.cancelWriting();
    return Fail(why, reason);
  }
  if (!file.commit()) return Fail(why, file.errorString());
  if (why) why->clear();
  return true;
}
