// libFuzzer target: arbitrary bytes as a fuel table file and as one wire record. Reading
// may not crash, hang or keep more than it was given; every row's description fits in 30
// characters, and a table that was read in full reads back the same after saving.
#include "tables/fuel_model.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));

  TFuelTable table;
  const bool whole = ParseFuelText(bytes, table);
  if (table.size() > bytes.size() + 1 || table.size() > kMaxFuelFileRows) __builtin_trap();
  for (const TFuelRecord &fuel : table)
    if (fuel.Description.size() > 30 || fuel.Description.contains(';')) __builtin_trap();

  if (whole) {
    QByteArray text;
    for (const TFuelRecord &fuel : table) text += FuelFileLine(fuel) + "\r\n";
    TFuelTable again;
    if (!ParseFuelText(text, again) || again.size() != table.size()) __builtin_trap();
    for (qsizetype i = 0; i < table.size(); ++i)
      if (again[i].N != table[i].N || again[i].ID != table[i].ID || again[i].Special != table[i].Special ||
          again[i].Description != table[i].Description)
        __builtin_trap();
  }

  const TFuelRecord record = DecodeFuelRecord(bytes);
  (void)FuelWriteCommand(1, record);
  return 0;
}
