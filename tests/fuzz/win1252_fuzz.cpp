// libFuzzer target: Windows-1252 conversion. Every byte string survives the way to text and
// back; text of any kind converts to one byte per character ("?" for what the code page
// cannot hold, one for a pair of surrogates).
#include "common/win1252.h"
#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
  const QString text = FromCp1252(bytes);
  if (text.size() != bytes.size() || ToCp1252(text) != bytes) __builtin_trap();

  // The same bytes read as UTF-16 text.
  const QString unicode(reinterpret_cast<const QChar *>(data), qsizetype(size / 2));
  const QByteArray back = ToCp1252(unicode);
  if (back.size() > unicode.size()) __builtin_trap();
  if (FromCp1252(back).size() != back.size()) __builtin_trap();
  return 0;
}
