// libFuzzer target: arbitrary bytes as the instrument's online output, fed to the online
// display's model in ticks of varying size. Checks that the line buffer stays bounded, that
// slot codes stay 0..255, and that every label text is one the display can show.
#include "live/online_model.h"
#include "live/online_quantities.h"
#include <QCoreApplication>
#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  if (size == 0) return 0;
  // The first byte chooses the tick size, the rest is the stream.
  const int tick = 1 + data[0] % 64;
  const QByteArray stream(reinterpret_cast<const char *>(data + 1), qsizetype(size - 1));
  TOnlineModel model;
  int valuesLines = 0;
  model.OnValuesLine = [&](const TSlotCodes &, const TSlotValues &) { ++valuesLines; };
  for (qsizetype at = 0; at < stream.size(); at += tick) {
    model.Tick(stream.mid(at, tick));
    if (model.Pending().size() > Online::kMaxLine) __builtin_trap();
  }
  if (valuesLines > stream.count('\r')) __builtin_trap();
  for (int k = 0; k < Online::kSlots; ++k) {
    const int code = model.Codes()[size_t(k)];
    if (code < 0 || code > 255) __builtin_trap();
    const QByteArray value = model.ValueText(k);
    if (!OnlineQuantity(code) && !value.isEmpty()) __builtin_trap();
    if (value.size() > 64 || model.NameText(k).size() > 8) __builtin_trap();
  }
  // The pure decoders on the stream as one line.
  TSlotCodes codes;
  codes.fill(Online::kEmptyCode);
  DecodeNamesLine(stream, codes);
  const TSlotValues values = DecodeValuesLine(stream);
  for (int k = 0; k < Online::kSlots; ++k) SlotValueText(codes[size_t(k)], values[size_t(k)]);
  return 0;
}
