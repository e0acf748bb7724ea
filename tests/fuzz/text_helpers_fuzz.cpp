// libFuzzer target: arbitrary bytes through the lenient readers, the field splitter and
// the scanner. None of them may crash, hang or read out of bounds.
#include "common/program_error.h"
#include "common/text_helpers.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  const QByteArray text(reinterpret_cast<const char *>(data), qsizetype(size));

  (void)ParseInt(text);
  (void)ParseFloat(text);
  try {
    (void)StampText(ParseStamp(text));
  } catch (const ProgramError &) {
    // an impossible date is an expected outcome
  }

  // Every field is a piece of the text; the walk ends two past the last character.
  int position = 1;
  qsizetype total = 0;
  while (position <= text.size()) total += NextField(text, position).size() + 1;
  if (total > text.size() + 1) __builtin_trap();

  // The first byte picks the separators (its bits select from a few candidates).
  TScanSeparators separators;
  const uint8_t pick = size > 0 ? data[0] : 0;
  const char candidates[8] = {' ', ';', '=', ',', '\t', '\r', '\n', '\0'};
  for (int bit = 0; bit < 8; ++bit)
    if (pick & (1 << bit)) separators.Add(uint8_t(candidates[bit]));
  StartScan(text, separators);
  qsizetype seen = 0;
  for (;;) {
    const QByteArray token = NextToken();
    if (token.isEmpty()) break;
    seen += token.size();
    if (seen > text.size()) __builtin_trap();
  }
  StartScan(text, separators);
  (void)NextToken();
  if (RestOfText().size() > text.size()) __builtin_trap();
  (void)UpperFold(text);
  (void)TrimSpaces(text);
  return 0;
}
