// libFuzzer target: arbitrary bytes as a HEX file and as a BIN file. The check either
// accepts the lines or names a line; accepted lines merge with the BIN records into lines
// that are all well-formed records again, every record's wire bytes have a zero sum, and
// only data and end records go to the bootloader.
#include "firmware/hex_records.h"
#include <cstddef>
#include <cstdint>

namespace {
bool ZeroSum(const QByteArray &wire) {
  uint8_t sum = 0;
  for (qsizetype i = 1; i < wire.size(); ++i) sum = uint8_t(sum + uint8_t(wire[i]));
  return sum == 0;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
  const QByteArrayList lines = SplitLines(bytes);
  const QByteArray problem = CheckHexLines(lines, "f.h20");
  if (!problem.isEmpty()) {
    if (!problem.startsWith("f.h20")) __builtin_trap();
  } else {
    for (const QByteArray &line : lines)
      if (!line.trimmed().isEmpty() && !ZeroSum(RecordWireBytes(line))) __builtin_trap();
    // The bootloader gets data and end records only; the address records stay behind.
    for (const QByteArray &line : BootloaderLines(lines)) {
      if (line.trimmed().isEmpty()) continue;
      const QByteArray wire = RecordWireBytes(line);
      if (wire.size() < 5 || uint8_t(wire[4]) > 1) __builtin_trap();
    }
  }
  // The same bytes as a BIN image: every record checks, and the merge passes the check.
  QByteArrayList merged =
      lines.isEmpty() || !problem.isEmpty() ? QByteArrayList {} : lines.mid(0, lines.size() - 1);
  merged += BinRecords(bytes.left(65536));
  merged << kEndRecordLine;
  if (!CheckHexLines(merged, "m").isEmpty()) __builtin_trap();
  return 0;
}
