#pragma once
// Texts of the firmware functions beyond the program's message tables: the messages of
// the file checks, the map listing's warnings and the upload's progress. The upload window
// offers them to the language files as its text table "StrCheck"; "%1", "%2" ... are
// filled in where they are used.
#include <QByteArray>
#include <QByteArrayList>

enum TFirmwareText {
  kFwLineProblem,    // %1 file name, %2 line number, %3 what is wrong
  kFwNoColon,        // the record does not start with ":"
  kFwNotHex,         // %1 the character, %2 its column
  kFwTooShort,       // fewer characters than a record's frame
  kFwLength,         // %1 byte count of the record
  kFwChecksum,       // %1 checksum in the file, %2 the right one
  kFwType,           // %1 record type
  kFwAddress,        // %1 first, %2 last address
  kFwAfterEnd,       // a record after the end record
  kFwNoEnd,          // the last line is not the end record
  kFwEndData,        // an end record that carries data
  kFwFileTooBig,     // %1 file name, %2 size limit
  kFwFileEmpty,      // %1 file name
  kFwBinTooBig,      // %1 file name, %2 size, %3 limit
  kFwBusy,           // another transfer runs
  kFwProgress,       // %1 records sent, %2 of, %3 seconds left
  kFwStopped,        // the upload was stopped during the records
  kFwNoSymbolTable,  // %1 file name
  kFwMapAddress,     // %1 line, %2 the address text
  kFwMapShortLines,  // %1 number of lines
  kFwMapMore,        // %1 number of further problems
  kFwFileUnreadable, // %1 file name, %2 system's reason
  kFwTypeLength,     // %1 record type, %2 its byte count, %3 the count of the type
  kFwBase,           // %1 record type, %2 the address base
  kFwLineLost,       // %1 records sent, %2 of
  kFwTextCount
};

QByteArrayList &FirmwareTexts();
// Restores the built-in (English) texts.
void ResetFirmwareTexts();
// The text with %1, %2 ... replaced by the arguments.
QByteArray FirmwareText(TFirmwareText item, const QByteArrayList &args = {});
