#pragma once
// Language files and the language data behind them (core, Qt Core only).
//
// A language file is Windows-1252 text, one entry a line:
//   ENGLISH                      the language's name (first line, shown in the language menu)
//   [FormMain]                   opens the section of one window (its base name)
//   BtExit.Caption=Exit          one text: component "." property "=" text
// A "¶" (0xB6) in a text stands for a line break (CR LF).
//
// The windows side (language.h) applies the data to widgets; everything that can be done
// without widgets lives here so that it can be tested and fuzzed on its own.
#include <QByteArray>
#include <QByteArrayList>
#include <QList>
#include <QString>
#include <QStringList>
#include <vector>

// One window's section: its name and its lines (key "=" text) in file order.
struct TLanguageSection {
  QByteArray Name;
  QByteArrayList Lines;
};
using TFormList = std::vector<TLanguageSection>;

// --- Files ---------------------------------------------------------------------------------
// Splits file bytes into sections. Lines end in CR LF, LF or CR; lines before the first
// section line are ignored; a line starting with "[" opens a section named by the line
// without its first and last character.
TFormList ParseLanguageText(const QByteArray &bytes);
// Reads a language file into formList. False (formList untouched) when the file is missing,
// unreadable or larger than any language file can sensibly be.
bool ReadLanguageFile(const QString &path, TFormList &formList);
// The bytes of a saved file: each section as "[" name "]" and its lines, CR LF after every
// line, nothing before the first section.
QByteArray LanguageFileText(const TFormList &formList);
// Writes the file in one piece (an interrupted save keeps the previous file). On failure
// returns false and sets errorText.
bool SaveLanguageFile(const QString &path, const TFormList &formList, QString *errorText = nullptr);

// --- Sections and lines --------------------------------------------------------------------
// A window's component name up to its first "_" ("FormFiles_1" gives "FormFiles").
QByteArray BaseName(const QByteArray &componentName);
// Index of the section named baseName (ASCII letters compared without case), or -1.
int FindSection(const TFormList &formList, const QByteArray &baseName);

struct TLanguageLine {
  QByteArray Component; // first run of characters other than "." and "="
  QByteArray Property;  // second run
  QByteArray Text;      // the rest after further "." and "=", "¶" turned into CR LF
};
TLanguageLine ParseLanguageLine(const QByteArray &line);

enum class TLanguageProperty { Caption, Hint, Item, Title, Strings, Other };
// Classifies a property (prefixes compared without case). For Item[, Title[ and Strings[
// index is ParseInt of the three characters after the bracket.
TLanguageProperty ClassifyProperty(const QByteArray &property, int &index);

// Adds key "=" text to the section unless the text is blank or a line of the section already
// has exactly this key (the part before its first "="). Line breaks (CR LF, CR or LF) are
// written as "¶". Returns true when the line was added.
bool CollectLine(TLanguageSection &section, const QByteArray &key, const QByteArray &text);

// --- Languages in the program folder -----------------------------------------------------------
struct TLanguageEntry {
  QByteArray Name;  // first line of the file
  QString FileName; // without folder
};
// The language table holds at most this many files; further files are not offered.
constexpr int MaxLanguages = 100;
// Every "*.lng" file (letter case ignored) in the folder, by name, whose first line exists;
// at most MaxLanguages of them. Entry i has the number i + 1.
QList<TLanguageEntry> ScanLanguages(const QString &folder);

// --- Language settings -------------------------------------------------------------------------
struct TLanguageSettings {
  QString LanguageFile; // full path (letter case resolved), or empty
  QString LanguageName;
  bool CollectMode = false;
};
// Applies the command line to the stored values (the settings store's "languagefile" and
// "Language", or the current ones when the store does not exist): a first parameter
// "english"/"german" (any case) names "<WORD>_ZeduduZe.LNG"; "-CL" sets collect mode;
// "-L<file>" names the file (at most 200 characters, the last one wins). A name without a
// folder is looked for in the program folder, letter case ignored. parameters excludes the
// program's own name.
TLanguageSettings ResolveLanguageSettings(const QStringList &parameters, const TLanguageSettings &stored,
                                          const QString &programFolder);

// The program's arguments without the program's own switches, which the language rules must
// not see ("vantortools --simulate GERMAN" is German): a switch is written "-name" or
// "--name"; one of valueSwitches takes the next argument as its value unless written
// "--name=value". Everything else stays, in order.
QStringList WithoutProgramSwitches(const QStringList &arguments, const QStringList &flagSwitches,
                                   const QStringList &valueSwitches);

// --- The program's language state ----------------------------------------------------------------
struct TLanguageState {
  TFormList FormList;
  QString LanguageFile;
  QString LanguageName;
  bool CollectMode = false;
  bool Loaded = false;
  QList<TLanguageEntry> LanguageTable; // from the last ScanLanguages
};
TLanguageState &LanguageState();
// Back to the state at program start (tests).
void ResetLanguageState();

// Reads "languagefile" and "Language" from the settings store (when it exists), applies the
// command line and loads the language file when one is named. A missing or unreadable file
// leaves the language data as they were. Sets Loaded.
void LoadLanguageSettings(const QStringList &parameters, const QString &programFolder);
// Loads a file into the language data; false (data unchanged) when it cannot be read.
bool LoadLanguageFile(const QString &path);
// The current language's name ("Language"), as other modules need it.
QString CurrentLanguageName();
