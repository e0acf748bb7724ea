/*
 * Reads, parses and writes language files as lists of named sections of raw byte lines. It also
 * finds sections, splits and adds key=text lines, lists the language files of a folder and works
 * out from stored settings and the command line which file to use. ParseLanguageText and
 * LanguageFileText convert between file bytes and TFormList, while ParseLanguageLine and
 * CollectLine convert between stored lines and texts, turning line breaks into the Pilcrow byte
 * and back. One file-wide TLanguageState holds the loaded sections, file, name and mode.
 * LoadLanguageSettings fills it, and LoadLanguageFile replaces its sections only after a
 * successful read.
 */
#include "app/language_data.h"
#include "common/regular_file.h"
#include "common/text_helpers.h"
#include "common/win1252.h"
#include "link/settings.h"
#include <QDir>
#include <QFile>
#include <QLoggingCategory>
#include <QSaveFile>
#include <QSettings>

Q_LOGGING_CATEGORY(lcLanguage, "vantor.language")

namespace {

// Real language files hold a few hundred kilobytes; anything far beyond is not one.
constexpr qint64 MaxLanguageFileSize = 16 * 1024 * 1024;
// Byte that stands for a line break inside a stored text; CollectLine writes it and
// ParseLanguageLine turns it back into CR LF.
constexpr char Pilcrow = char(0xB6);

// The single language state returned by LanguageState and rewritten by the loaders below; it lives
// for the whole program.
TLanguageState gState;

bool IsLineBreak(char c) { return c == '\r' || c == '\n'; }

// Calls line(text) for every line; CR LF, LF and CR end a line, a final line needs none.
template <class F> void ForEachLine(const QByteArray &bytes, F &&line) {
  qsizetype start = 0;
  const qsizetype size = bytes.size();
  qsizetype i = 0;
  while (i < size) {
    if (!IsLineBreak(bytes[i])) {
      ++i;
      continue;
    }
    line(bytes.mid(start, i - start));
    // A CR directly followed by LF ends one line, but LF then CR counts as two breaks, so
    // "a\r\nb\n\rc" yields "a", "b", "" and "c".
    i += (bytes[i] == '\r' && i + 1 < size && bytes[i + 1] == '\n') ? 2 : 1;
    start = i;
  }
  // A last line without a break is still reported, while a trailing break adds no empty extra
  // line.
  if (start < size) line(bytes.mid(start));
}

bool StartsWithIgnoringCase(const QByteArray &text, const char *prefix) {
  const QByteArray p(prefix);
  return text.size() >= p.size() && qstrnicmp(text.constData(), p.constData(), p.size()) == 0;
}

} // namespace

// --- Files ---------------------------------------------------------------------------------

TFormList ParseLanguageText(const QByteArray &bytes) {
  TFormList formList;
  ForEachLine(bytes, [&](const QByteArray &line) {
    if (line.startsWith('[')) {
      // The first and last characters are cut whatever they are: "[FormMain]" gives "FormMain",
      // and "[" alone gives an empty name through the qMax floor.
      formList.push_back({line.mid(1, qMax<qsizetype>(0, line.size() - 2)), {}});
    } else if (!formList.empty()) {
      formList.back().Lines.append(line);
    }
  });
  return formList;
}

bool ReadLanguageFile(const QString &path, TFormList &formList) {
  QByteArray bytes;
  QString why;
  if (!ReadRegularFile(path, MaxLanguageFileSize, bytes, &why)) {
    // An empty path fails without a log line; any other failure is logged with the reason from
    // ReadRegularFile.
    if (!path.isEmpty()) qCInfo(lcLanguage) << "cannot read the language file" << path << ":" << why;
    return false;
  }
  formList = ParseLanguageText(bytes);
  return true;
}

QByteArray LanguageFileText(const TFormList &formList) {
  QByteArray out;
  for (const TLanguageSection &section : formList) {
    // Writing adds back the brackets ParseLanguageText strips, and every line, the last included,
    // ends in CR LF.
    out += '[' + section.Name + "]\r\n";
    for (const QByteArray &line : section.Lines) out += line + "\r\n";
  }
  return out;
}

bool SaveLanguageFile(const QString &path, const TFormList &formList, QString *errorText) {
  QString why;
  const bool done = WriteWholeFile(path, LanguageFileText(formList), &why);
  if (!done && errorText) *errorText = why;
  return done;
}

// --- Sections and lines --------------------------------------------------------------------

QByteArray BaseName(const QByteArray &componentName) {
  // Without an underscore the whole name is returned; a leading underscore gives an empty base
  // name.
  const qsizetype underscore = componentName.indexOf('_');
  return underscore < 0 ? componentName : componentName.left(underscore);
}

int FindSection(const TFormList &formList, const QByteArray &baseName) {
  // With duplicate section names the first match wins.
  for (size_t i = 0; i < formList.size(); ++i)
    if (formList[i].Name.compare(baseName, Qt::CaseInsensitive) == 0) return int(i);
  return -1;
}

TLanguageLine ParseLanguageLine(const QByteArray &line) {
  // The tokens come from the scanner that StartScan sets up over this line with "." and "=" as
  // separators.
  StartScan(line, TScanSeparators {'.', '='});
  TLanguageLine parsed;
  parsed.Component = NextToken();
  parsed.Property = NextToken();
  parsed.Text = RestOfText().replace(Pilcrow, "\r\n");
  return parsed;
}

TLanguageProperty ClassifyProperty(const QByteArray &property, int &index) {
  index = 0;
  // Caption and Hint must match the whole property; the bracketed kinds match by prefix only.
  if (property.compare("Caption", Qt::CaseInsensitive) == 0) return TLanguageProperty::Caption;
  if (property.compare("Hint", Qt::CaseInsensitive) == 0) return TLanguageProperty::Hint;
  struct Prefix {
    const char *text;
    TLanguageProperty kind;
  };
  static const Prefix prefixes[] = {{"Item[", TLanguageProperty::Item},
                                    {"Title[", TLanguageProperty::Title},
                                    {"Strings[", TLanguageProperty::Strings}};
  for (const Prefix &p : prefixes)
    if (StartsWithIgnoringCase(property, p.text)) {
      // At most three characters after the bracket reach ParseInt, so "Item[12]" passes "12]".
      index = ParseInt(property.mid(qstrlen(p.text), 3));
      return p.kind;
    }
  return TLanguageProperty::Other;
}

bool CollectLine(TLanguageSection &section, const QByteArray &key, const QByteArray &text) {
  // Empty text counts as blank too; only spaces, tabs, CR and LF are blank characters.
  bool blank = true;
  for (const char c : text)
    if (c != ' ' && c != '\t' && !IsLineBreak(c)) blank = false;
  if (blank) return false;
  for (const QByteArray &line : section.Lines) {
    const qsizetype equals = line.indexOf('=');
    // Keys compare exactly, letter case included, and a line without "=" is compared as a whole.
    if ((equals < 0 ? line : line.left(equals)) == key) return false;
  }
  QByteArray written = text;
  // CR LF is replaced first so it becomes one Pilcrow rather than two: "a\r\nb\rc" is written as
  // a, Pilcrow, b, Pilcrow, c.
  written.replace("\r\n", QByteArray(1, Pilcrow));
  written.replace('\r', Pilcrow);
  written.replace('\n', Pilcrow);
  section.Lines.append(key + '=' + written);
  return true;
}

// --- Languages in the program folder -----------------------------------------------------------

QList<TLanguageEntry> ScanLanguages(const QString &folder) {
  QList<TLanguageEntry> languages;
  const QDir dir(folder);
  // Name filters match without regard to letter case: "GERMAN_ZeduduZe.LNG" is found.
  const QStringList files =
      dir.entryList({"*.lng"}, QDir::Files | QDir::Readable, QDir::Name | QDir::IgnoreCase);
  for (const QString &name : files) {
    // The limit counts listed entries only; files that cannot be opened use up no place.
    if (languages.size() >= MaxLanguages) break;
    QFile file;
    if (!OpenRegularFile(file, dir.filePath(name))) continue;
    // Only the first 4096 bytes are read, so a longer first line is kept cut at that length; a
    // file starting with a line break is still listed, with an empty name.
    QByteArray head = file.read(4096);
    if (head.isEmpty()) continue; // no first line
    for (qsizetype i = 0; i < head.size(); ++i)
      if (IsLineBreak(head[i])) {
        head.truncate(i);
        break;
      }
    languages.append({head, name});
  }
  return languages;
}

// --- Language settings -------------------------------------------------------------------------

TLanguageSettings ResolveLanguageSettings(const QStringList &parameters, const TLanguageSettings &stored,
                                          const QString &programFolder) {
  TLanguageSettings settings = stored;
  if (!parameters.isEmpty()) {
    // Only the first parameter is checked for a language word, after conversion to Windows-1252
    // and upper case; "german" gives a file name starting with GERMAN.
    const QByteArray word = UpperFold(ToCp1252(parameters.first()));
    if (word == "ENGLISH" || word == "GERMAN")
      settings.LanguageFile = QString::fromLatin1(word) + "_ZeduduZe.LNG";
  }
  // Switches are applied after that word, so any "-L" overrides it, and of several "-L" the last
  // wins; the letter case of the switches is ignored.
  for (const QString &parameter : parameters) {
    if (parameter.compare("-CL", Qt::CaseInsensitive) == 0)
      settings.CollectMode = true;
    else if (parameter.startsWith("-L", Qt::CaseInsensitive))
      settings.LanguageFile = parameter.mid(2, 200);
  }
  QString &file = settings.LanguageFile;
  if (!file.isEmpty()) {
    // Either separator counts: names typed on Windows and on Linux both work.
    if (!file.contains('\\') && !file.contains('/')) {
      QString folder = programFolder;
      // Example: program folder "/opt/app" and file "x.lng" become "/opt/app/x.lng"; a folder
      // already ending in a separator gets none added.
      if (!folder.isEmpty() && !folder.endsWith('/') && !folder.endsWith('\\')) folder += '/';
      file = folder + file;
    }
    // ResolvePathCase runs on every named file, with or without a folder.
    file = ResolvePathCase(file);
  }
  return settings;
}

QStringList WithoutProgramSwitches(const QStringList &arguments, const QStringList &flagSwitches,
                                   const QStringList &valueSwitches) {
  QStringList rest;
  for (qsizetype i = 0; i < arguments.size(); ++i) {
    const QString &argument = arguments[i];
    // An argument not starting with "-", or a lone "-" or "--", gives an empty key and is kept.
    const QString name = argument.startsWith("--")  ? argument.mid(2)
                         : argument.startsWith('-') ? argument.mid(1)
                                                    : QString();
    const qsizetype equals = name.indexOf('=');
    const QString key = equals < 0 ? name : name.left(equals);
    // With "simulate" as a flag, ["--simulate", "GERMAN"] leaves ["GERMAN"]; a flag written with
    // "=value" does not match and stays.
    if (!key.isEmpty() && flagSwitches.contains(key) && equals < 0) continue;
    if (!key.isEmpty() && valueSwitches.contains(key)) {
      // As a value switch, "--simulate GERMAN" would drop both arguments; a value switch at the
      // end just steps past the end.
      if (equals < 0) ++i; // the value follows
      continue;
    }
    rest << argument;
  }
  return rest;
}

// --- The program's language state ----------------------------------------------------------------

TLanguageState &LanguageState() { return gState; }

void ResetLanguageState() { gState = TLanguageState(); }

bool LoadLanguageFile(const QString &path) {
  TFormList formList;
  // Reading into a local list keeps the current sections when the read fails.
  if (!ReadLanguageFile(path, formList)) return false;
  gState.FormList = std::move(formList);
  return true;
}

void LoadLanguageSettings(const QStringList &parameters, const QString &programFolder) {
  // Without the store, the current state serves as the stored values; with it, file and name are
  // replaced even by empty values.
  TLanguageSettings stored {gState.LanguageFile, gState.LanguageName, gState.CollectMode};
  if (MainKeyExists()) {
    auto store = OpenSettingsStore();
    store->beginGroup("Main");
    stored.LanguageFile = store->value("languagefile").toString();
    stored.LanguageName = store->value("Language").toString();
  }
  const TLanguageSettings settings = ResolveLanguageSettings(parameters, stored, programFolder);
  gState.LanguageFile = settings.LanguageFile;
  gState.LanguageName = settings.LanguageName;
  // Collect mode can be switched on here but never off.
  gState.CollectMode = gState.CollectMode || settings.CollectMode;
  // A failed load is ignored: the sections stay as they were and Loaded is set anyway.
  if (!gState.LanguageFile.isEmpty()) LoadLanguageFile(gState.LanguageFile);
  gState.Loaded = true;
}

QString CurrentLanguageName() { return gState.LanguageName; }
