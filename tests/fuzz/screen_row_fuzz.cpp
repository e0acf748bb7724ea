// libFuzzer target: arbitrary bytes as an "R951" answer. The row decoder gives 30 display
// bytes whatever arrives; a field it cannot read as 0..255 gives 0, and a well-formed
// answer made from those bytes decodes to the same bytes.
#include "live/screen_dump.h"
#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  const QByteArray answer(reinterpret_cast<const char *>(data), qsizetype(size));
  const TScreenRow row = DecodeScreenRow(answer);
  QByteArray again;
  for (uint8_t b : row) again += IntToStrZero(b, Screen::kFieldWidth);
  if (DecodeScreenRow(again) != row) __builtin_trap();
  for (int c = 0; c < Screen::kRowBytes; ++c) {
    const QByteArray field = answer.mid(c * Screen::kFieldWidth, Screen::kFieldWidth);
    const int value = ParseInt(field);
    if (value >= 0 && value <= 255 && row[size_t(c)] != value) __builtin_trap();
  }
  return 0;
}
