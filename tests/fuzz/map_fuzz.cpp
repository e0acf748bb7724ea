// libFuzzer target: arbitrary bytes as a linker map file. The listing always has its eight
// lines of the same width, whatever the file holds.
#include "firmware/hex_records.h"
#include "firmware/memory_map.h"
#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
  const TMemoryMap map = BuildMemoryMap(SplitLines(bytes), "f.map");
  if (map.Listing.size() != 8) __builtin_trap();
  for (const TMapGroup &g : map.Groups)
    if (g.Size() < 0 || g.Size() > 0x1000000) __builtin_trap();
  return 0;
}
