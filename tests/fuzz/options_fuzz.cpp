// libFuzzer target: the option fields of parameter 182 and the two serial number forms.
// Decoding may not crash; encoding what was decoded gives 18 upper-case hex digits that
// decode to the same options; a serial number text that converts gives a number whose text
// form converts back to the same number, and the other way round.
#include "common/text_helpers.h"
#include "tables/options_model.h"
#include <cstddef>
#include <cstdint>

namespace {
bool UpperHex(const QByteArray &text) {
  for (const char c : text)
    if (!((c >= '0' && c <= '9') || (c >= 'A' && c <= 'F'))) return false;
  return true;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  if (size > 4096) return 0;
  const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));

  TOptions decoded;
  DecodeOptionFields(bytes, decoded);
  const QByteArray encoded = EncodeOptionFields(decoded);
  if (encoded.size() != 18 || !UpperHex(encoded)) __builtin_trap();
  TOptions again;
  DecodeOptionFields(encoded, again);
  if (!(again == decoded)) __builtin_trap();
  if (EncodeOptionFields(again) != encoded) __builtin_trap();

  // Text form -> number -> text form -> the same number.
  const int number = SerialToNumber(bytes);
  if (number != 0) {
    const QByteArray text = NumberToSerial(IntToStrZero(number, 8));
    if (text.size() != 9 || SerialToNumber(text) != number) __builtin_trap();
  }
  // Number form -> text form -> the same number (when the sequence is one a serial can have;
  // a longer one is not checked and gives a longer text).
  const QByteArray text = NumberToSerial(bytes);
  if (text.size() == 9) {
    const int back = SerialToNumber(text);
    if (back != 0 && NumberToSerial(IntToStrZero(back, 8)) != text) __builtin_trap();
  }
  (void)SerialNumberToSend(decoded);
  return 0;
}
