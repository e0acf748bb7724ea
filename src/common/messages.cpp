/*
 * Four global text tables start as copies of built-in lists; the reference accessors let callers
 * overwrite items in place, and ResetMessageTables rebuilds all four from the built-ins. Each Str
 * lookup goes through Item, so an index outside the table as it currently stands yields an empty
 * text rather than an out-of-range access.
 */
#include "common/messages.h"

namespace {
// The order is the Err enum in messages.h: index 0 is InData and 32 is NoInstrument, so inserting
// an entry shifts every later code.
QByteArrayList BuiltInErrors() {
  return {
      "Error in Data!                                          ",
      "Port COM                                                ",
      " not available                                          ",
      "Error during opening port COM                           ",
      "Error during initializing port COM                      ",
      "Port COM =                                                ",
      "Only 1..8 available!                                      ",
      "No hexfile                                              ",
      "Hexfile not found                                       ",
      "Read error in file                                      ",
      "Write error in file                                     ",
      "Error reading standard table                            ",
      "file                                                   ",
      " not found                                         ",
      " - Transmission interrupted                             ",
      "Either no file was selected,or the file cannot be opened",
      "Write error                                             ",
      "Read error                              ",
      "No answer from Instrument                ",
      "Binfile not found !",
      "Error 1 (timeot at start command)",
      "Error 1 (start command)",
      "Error 2 (baudrate switch)",
      "Error 3 (init bootloader)",
      "Init bootloader : OK",
      "Error 3b (memory not cleared)",
      "Memory cleared, upload operates ...",
      "Error 4 (checksum part 1 different)",
      "Error 5 (checksum part 2 different)",
      "Ready, press key \"F\" on the instrument",
      "connected to",
      "Instrument found on Com",
      "No Instrument found",
  };
}
// Indexed by the Msg enum, 0 to 10.
QByteArrayList BuiltInMessages() {
  return {
      "timeout                                                                                              ",
      "Default file can not be changed! Save file first under different name!                                                   ",
      "Memory in QMR Vantor is empty                                                                                           ",
      "only 16 positions allowed                                                                                                ",
      "Value does not permit here! That would lead to an empty field between the values! Only exchanging of values is permitted!",
      "No formular selected                                                                                                 ",
      "Active",
      "Not Active",
      "lines loaded",
      "lines send",
      "Line lost",
  };
}
// Indexed by the Quest enum, 0 to 5.
QByteArrayList BuiltInQuestions() {
  return {
      "exists ! Overwrite ?                        ",
      "realy initialize vantor NT?                ",
      "Do you realy want to reset windows settings?",
      "Clear data memory in QMR Vantor ?          ",
      "One or more files are existing              ",
      "Overwrite ?                                 ",
  };
}
// Indexed by the Label enum, 0 to 9.
QByteArrayList BuiltInLabels() {
  return {
      "Continues Measuremet.",
      "Flow ",
      "Records",
      "Online",
      "Wait...",
      "No data",
      "Fuel text",
      "Head / Foot lines",
      "Line ",
      "Program upload :",
  };
}
// Built once at start-up; the Built* functions return fresh lists, so a reset restores the texts
// after any edit.
QByteArrayList gErrors = BuiltInErrors();
QByteArrayList gMessages = BuiltInMessages();
QByteArrayList gQuestions = BuiltInQuestions();
QByteArrayList gLabels = BuiltInLabels();

// For example, a language file that cut the error table to 10 items makes StrError(Err::NoAnswer),
// index 18, return an empty array; negative indexes do the same.
QByteArray Item(const QByteArrayList &table, int item) {
  return item >= 0 && item < table.size() ? table.at(item) : QByteArray();
}
} // namespace

// The returned references stay valid for the program's life, and changes made through them show in
// every later StrError to StrTable call until the next reset.
QByteArrayList &StrErrorTable() { return gErrors; }
QByteArrayList &StrMessageTable() { return gMessages; }
QByteArrayList &StrQuestTable() { return gQuestions; }
QByteArrayList &StrTableTable() { return gLabels; }

// Assigns new lists, replacing whatever a language file wrote.
void ResetMessageTables() {
  gErrors = BuiltInErrors();
  gMessages = BuiltInMessages();
  gQuestions = BuiltInQuestions();
  gLabels = BuiltInLabels();
}

// The item is returned by value, so later table edits do not change a text already fetched.
QByteArray StrError(int item) { return Item(gErrors, item); }
QByteArray StrMessage(int item) { return Item(gMessages, item); }
QByteArray StrQuest(int item) { return Item(gQuestions, item); }
QByteArray StrTable(int item) { return Item(gLabels, item); }
