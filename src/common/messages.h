#pragma once
// The four message tables: indexed lists of user-visible texts (some end in blanks that
// belong to the text). A language file can replace every item; the main window shows
// them to the language module as the text tables "StrError", "StrMessage", "StrQuest"
// and "StrTable".
#include <QByteArrayList>

QByteArrayList &StrErrorTable();
QByteArrayList &StrMessageTable();
QByteArrayList &StrQuestTable();
QByteArrayList &StrTableTable();
// Restores the built-in texts of all four tables.
void ResetMessageTables();

// Item n of a table, or the empty text when a language file left the table shorter.
QByteArray StrError(int item);
QByteArray StrMessage(int item);
QByteArray StrQuest(int item);
QByteArray StrTable(int item);

// The items of the four tables by name.
namespace Err {
enum : int {
  InData = 0,
  PortCom = 1,
  NotAvailable = 2,
  OpeningPort = 3,
  InitializingPort = 4,
  PortComIs = 5,
  OnlyOneToEight = 6,
  NoHexFile = 7,
  HexFileNotFound = 8,
  ReadErrorInFile = 9,
  WriteErrorInFile = 10,
  StandardTable = 11,
  File = 12,
  NotFound = 13,
  Interrupted = 14,
  NoFileSelected = 15,
  WriteError = 16,
  ReadError = 17,
  NoAnswer = 18,
  BinFileNotFound = 19,
  StartTimeout = 20,
  StartCommand = 21,
  BaudrateSwitch = 22,
  InitBootloader = 23,
  BootloaderOk = 24,
  MemoryNotCleared = 25,
  MemoryCleared = 26,
  ChecksumPart1 = 27,
  ChecksumPart2 = 28,
  PressKeyF = 29,
  ConnectedTo = 30,
  InstrumentFound = 31,
  NoInstrument = 32,
};
}
namespace Msg {
enum : int {
  Timeout = 0,
  DefaultUnchangeable = 1,
  MemoryEmpty = 2,
  Only16Positions = 3,
  NoEmptyField = 4,
  NoFormular = 5,
  Active = 6,
  NotActive = 7,
  LinesLoaded = 8,
  LinesSent = 9,
  LineLost = 10,
};
}
namespace Quest {
enum : int {
  ExistsOverwrite = 0,
  Initialize = 1,
  ResetWindows = 2,
  ClearMemory = 3,
  FilesExist = 4,
  Overwrite = 5,
};
}
namespace Label {
enum : int {
  Continuous = 0,
  Flow = 1,
  Records = 2,
  Online = 3,
  Wait = 4,
  NoData = 5,
  FuelText = 6,
  HeadFootLines = 7,
  Line = 8,
  ProgramUpload = 9,
};
}
