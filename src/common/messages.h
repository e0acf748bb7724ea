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
