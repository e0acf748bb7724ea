/*
 * Holds the firmware texts in a list whose entries language files can replace through
 * FirmwareTexts(), and ResetFirmwareTexts puts the English ones back. FirmwareText looks an item
 * up by its TFirmwareText value and fills in its "%1" to "%9" from the arguments. An item that is
 * left empty or lies outside the list falls back to the built-in text.
 */
#include "firmware/firmware_texts.h"

namespace {
// The order here is the order of TFirmwareText: each enum value is the index of its text.
QByteArrayList BuiltIn() {
  return {
      "%1, line %2: %3",
      "the record does not start with \":\"",
      "\"%1\" in column %2 is not a hexadecimal digit",
      "the record is too short",
      "the record's length does not match its byte count %1",
      "checksum %1, the record's bytes give %2",
      "record type %1 is none of data (00), end (01) or address (02 to 05)",
      "the data from %1 to %2 lie beyond the instrument's 64 KiB",
      "a record follows the end record",
      "the last line is not the end record :00000001FF",
      "the end record carries data",
      "%1: the file is larger than %2 bytes",
      "%1: the file is empty",
      "%1: the file holds %2 bytes, more than the instrument's %3",
      "Another transfer is running: upload when it has finished",
      "%1 of %2 records sent, %3 s left",
      "Upload stopped: the instrument waits in its bootloader; upload again with \"Bootstrap\"",
      "%1: no line starts with \"  Symbol table \"",
      "line %1: the address \"%2\" is not hexadecimal; the line is left out",
      "%1 lines after the symbol table are too short to hold a symbol",
      "... and %1 more",
      "%1: %2",
      "a record of type %1 carries %2 bytes instead of %3",
      "the address base %2 (type %1) puts the data beyond the instrument's 64 KiB",
      "Line lost after %1 of %2 records: the instrument waits in its bootloader; upload again with "
      "\"Bootstrap\"",
  };
}
QByteArrayList gTexts = BuiltIn();
} // namespace

QByteArrayList &FirmwareTexts() { return gTexts; }
void ResetFirmwareTexts() { gTexts = BuiltIn(); }

QByteArray FirmwareText(TFirmwareText item, const QByteArrayList &args) {
  // An index outside the list gives an empty text, which the next line then looks up in the
  // built-in list.
  QByteArray text = item >= 0 && item < gTexts.size() ? gTexts.at(item) : QByteArray();
  if (text.isEmpty()) text = BuiltIn().value(item); // a language file left the item out
  // One pass, so a filled-in text that holds "%2" is never replaced again.
  QByteArray out;
  for (qsizetype i = 0; i < text.size(); ++i) {
    // Only "%1" to "%9" with a matching argument are replaced; "%3" with two arguments stays as it
    // is. For example, "%1: %2" with "a.hex" and "denied" gives "a.hex: denied".
    if (text[i] == '%' && i + 1 < text.size() && text[i + 1] >= '1' && text[i + 1] <= '9' &&
        text[i + 1] - '1' < args.size()) {
      out += args[text[i + 1] - '1'];
      // Skips the digit just consumed, so the scan goes on after the placeholder.
      ++i;
    } else {
      out += text[i];
    }
  }
  text = out;
  return text;
}
