// libFuzzer target: arbitrary bytes as a table file. The reader may not crash, hang or read
// out of bounds; every value is at most 32 characters and never holds a blank or a control
// byte; a file that holds no value reads as nothing but empty values; the number
// conversions accept only what they promise.
#include "tables/adjustments_model.h"
#include "tables/table_file.h"
#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>
#include <cstddef>
#include <cstdint>

namespace {
QTemporaryDir *gDir = nullptr;
}

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv) {
  new QCoreApplication(*argc, *argv); // lives for the whole run
  gDir = new QTemporaryDir;
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  if (size > size_t(TTableFileReader::kMaxFileSize)) return 0;
  const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
  const QString path = gDir->filePath("fuzz.atb");
  {
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size()) return 0;
  }
  // A regular file of table size always opens, unless it is UTF-8 holding a character the
  // instrument's character set lacks (then the conversion says so, naming the line).
  QByteArray converted = bytes;
  const bool convertible = TableTextToCp1252(converted);
  TTableFileReader reader;
  if (reader.Open(path) != convertible) __builtin_trap();
  if (!convertible) return 0;
  const bool noValue = reader.HoldsNoValue();
  // Each value ends at a line end at the latest: never more values than lines plus one.
  const qsizetype limit = bytes.count('\n') + bytes.count('\r') + 2;
  qsizetype values = 0;
  while (!reader.AtEnd()) {
    if (++values > limit) __builtin_trap();
    const QByteArray value = reader.NextValue();
    if (value.size() > 32) __builtin_trap();
    if (noValue && !value.isEmpty()) __builtin_trap();
    for (const char c : value)
      if (uchar(c) <= 0x20 || c == 0x7F) __builtin_trap();
    int number = 0;
    if (TTableFileReader::ToInt(value, number) && !value.isEmpty() && value.toInt() != number)
      __builtin_trap();
    double real = 0;
    (void)TTableFileReader::ToReal(value, real);
  }
  TAdjustments adjustments;
  (void)ReadAdjustmentsFile(path, adjustments);
  return 0;
}
