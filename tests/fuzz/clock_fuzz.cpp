// libFuzzer target: the instrument's clock answer. The parse may refuse what is no date
// (ProgramError), but may not crash; a date it accepts from an answer of the clock's shape
// (twelve digits) lies in this century and is written back as the same date.
#include "common/program_error.h"
#include "tables/adjustments_model.h"
#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  if (size > 256) return 0;
  const QByteArray answer(reinterpret_cast<const char *>(data), qsizetype(size));
  QDateTime clock;
  try {
    clock = ParseClockAnswer(answer);
  } catch (const ProgramError &) {
    return 0; // an impossible date is an expected outcome
  }
  if (!clock.isValid()) return 0;
  if (answer.size() != 12) return 0;
  for (const char c : answer)
    if (c < '0' || c > '9') return 0;
  if (clock.date().year() < 2000 || clock.date().year() > 2099) __builtin_trap();
  if (ParseClockAnswer(ClockText(clock)) != clock) __builtin_trap();
  return 0;
}
