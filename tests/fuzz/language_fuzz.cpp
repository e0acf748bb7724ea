// libFuzzer target: arbitrary bytes as a language file and as single language lines. The
// reader, the line parser and the collect rule may not crash, hang or read out of bounds,
// and what the reader keeps must fit in what it was given. Inputs are capped at 16 KiB.
#include "app/language_data.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  // Long inputs add nothing the parser has not seen in short ones, but the quadratic
  // collect checks on them fill the memory of long runs: keep inputs small.
  if (size > 16 * 1024) return 0;
  const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));

  const TFormList formList = ParseLanguageText(bytes);
  qsizetype kept = 0;
  for (const TLanguageSection &section : formList) {
    kept += section.Name.size();
    for (const QByteArray &line : section.Lines) {
      kept += line.size();
      const TLanguageLine parsed = ParseLanguageLine(line);
      // "¶" grows into CR LF, nothing else grows.
      if (parsed.Component.size() + parsed.Property.size() > line.size()) __builtin_trap();
      if (parsed.Text.size() > 2 * line.size()) __builtin_trap();
      int index = 0;
      (void)ClassifyProperty(parsed.Property, index);
    }
  }
  if (kept > bytes.size()) __builtin_trap();

  // Saving and reading back gives the same sections.
  const TFormList again = ParseLanguageText(LanguageFileText(formList));
  if (again.size() != formList.size()) __builtin_trap();

  TLanguageSection section {"FormFuzz", {}};
  const TLanguageLine whole = ParseLanguageLine(bytes);
  (void)CollectLine(section, whole.Component, whole.Text);
  (void)CollectLine(section, whole.Component, whole.Text);
  if (section.Lines.size() > 1) __builtin_trap();
  (void)FindSection(formList, BaseName(whole.Component));
  return 0;
}
