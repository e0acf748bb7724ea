// Language files without windows: line parsing, file reading and writing, the collect rule,
// the language scan and the command-line switches.
#include "app/language_data.h"
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {
// ASSERT_TRUE here returns only from this helper, not from the calling test; the file is closed
// when f goes out of scope.
void Write(const QString &path, const QByteArray &bytes) {
  QFile f(path);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.write(bytes);
}
} // namespace

// Each line goes through ParseLanguageLine, and its Property through ClassifyProperty. The
// expected values show leading and doubled dots being skipped, so "..Bt..hint==.." gives component
// "Bt", property "hint" and empty text. An index is read from at most three digits: "Title[1234]"
// gives 123, and a non-number such as "[ab]" gives 0.
TEST(LanguageData, LinesSplitIntoComponentPropertyAndText) {
  const struct {
    QByteArray line;
    QByteArray component, property, text;
    TLanguageProperty kind;
    int index;
  } cases[] = {
      {"Label1.Caption=.5 bar", "Label1", "Caption", "5 bar", TLanguageProperty::Caption, 0},
      {"StrInfo.Strings[0]=Line one\xB6Line two", "StrInfo", "Strings[0]", "Line one\r\nLine two",
       TLanguageProperty::Strings, 0},
      {"cbUnit.ITEM[12]=x=y. ", "cbUnit", "ITEM[12]", "x=y. ", TLanguageProperty::Item, 12},
      {"Grid.title[007]=Time", "Grid", "title[007]", "Time", TLanguageProperty::Title, 7},
      {"Grid.Title[1234]=T", "Grid", "Title[1234]", "T", TLanguageProperty::Title, 123}, // three digits only
      {"cb.Item[ab]=Zero", "cb", "Item[ab]", "Zero", TLanguageProperty::Item, 0},
      {"cb.Item[-1]=x", "cb", "Item[-1]", "x", TLanguageProperty::Item, -1},
      {"..Bt..hint==..", "Bt", "hint", "", TLanguageProperty::Hint, 0},
      {"Bt.Width=75", "Bt", "Width", "75", TLanguageProperty::Other, 0},
      {"no separators", "no separators", "", "", TLanguageProperty::Other, 0},
      {"", "", "", "", TLanguageProperty::Other, 0},
  };
  for (const auto &c : cases) {
    const TLanguageLine parsed = ParseLanguageLine(c.line);
    EXPECT_EQ(parsed.Component, c.component) << c.line.constData();
    EXPECT_EQ(parsed.Property, c.property) << c.line.constData();
    EXPECT_EQ(parsed.Text, c.text) << c.line.constData();
    // Starting at -99 lets every case, including those expecting 0, show that ClassifyProperty
    // wrote the index.
    int index = -99;
    EXPECT_EQ(ClassifyProperty(parsed.Property, index), c.kind) << c.line.constData();
    EXPECT_EQ(index, c.index) << c.line.constData();
  }
}

// The text yields four sections. "ENGLISH" and "stray line" come before any "[" line and are
// dropped. The lone CR after "End" ends that line. A bare "[" opens a section named "". The final
// "[x]" counts without a line end.
TEST(LanguageData, FileReadsSectionsAndSavesWithoutTheHeader) {
  // Header lines are dropped, every line end is accepted, "[" lines open sections.
  const QByteArray file = "ENGLISH\r\nstray line\r\n[FormMain]\r\nBtExit.Caption=Exit\n"
                          "BtExit.Hint=End\r[FormFiles]\r\n\r\nLabel1.Caption=\xB0"
                          "C\r\n[\r\n[x]";
  const TFormList formList = ParseLanguageText(file);
  ASSERT_EQ(formList.size(), 4u);
  EXPECT_EQ(formList[0].Name, "FormMain");
  EXPECT_EQ(formList[0].Lines, QByteArrayList({"BtExit.Caption=Exit", "BtExit.Hint=End"}));
  EXPECT_EQ(formList[1].Lines, QByteArrayList({"", "Label1.Caption=\xB0"
                                                   "C"}));
  EXPECT_EQ(formList[2].Name, "");
  EXPECT_EQ(formList[3].Name, "x");
  // FindSection ignores letter case but needs the whole name, so "FormFile" is not found.
  EXPECT_EQ(FindSection(formList, "FORMfiles"), 1);
  EXPECT_EQ(FindSection(formList, "FormFile"), -1);
  // BaseName drops everything from the first underscore on.
  EXPECT_EQ(BaseName("FormFiles_1_b"), "FormFiles");
  EXPECT_EQ(BaseName("FormMain"), "FormMain");

  // Saving writes no header line and puts CR LF after every line, including the last. The unnamed
  // section comes back as "[]".
  QTemporaryDir dir;
  const QString path = dir.filePath("saved.lng");
  ASSERT_TRUE(SaveLanguageFile(path, formList));
  QFile saved(path);
  ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
  const QByteArray bytes = saved.readAll();
  EXPECT_EQ(bytes, "[FormMain]\r\nBtExit.Caption=Exit\r\nBtExit.Hint=End\r\n[FormFiles]\r\n\r\n"
                   "Label1.Caption=\xB0"
                   "C\r\n[]\r\n[x]\r\n");
  // Reading the saved file must give the same section names and lines as the parsed text.
  TFormList again;
  ASSERT_TRUE(ReadLanguageFile(path, again));
  ASSERT_EQ(again.size(), formList.size());
  for (size_t i = 0; i < again.size(); ++i) {
    EXPECT_EQ(again[i].Name, formList[i].Name);
    EXPECT_EQ(again[i].Lines, formList[i].Lines);
  }
  // A file saved this way offers its first section line as the language's name.
  EXPECT_EQ(ScanLanguages(dir.path()).value(0).Name, "[FormMain]");

  // A missing folder makes the save fail and fills the optional error text.
  QString error;
  EXPECT_FALSE(SaveLanguageFile(dir.filePath("no/such/folder.lng"), formList, &error));
  EXPECT_FALSE(error.isEmpty());
}

// A missing file, a folder and an empty path all fail. formList must keep its one section and line
// unchanged.
TEST(LanguageData, MissingOrUnreadableFileLeavesTheDataAlone) {
  QTemporaryDir dir;
  TFormList formList = ParseLanguageText("[FormMain]\r\nA.Caption=a");
  EXPECT_FALSE(ReadLanguageFile(dir.filePath("missing.lng"), formList));
  EXPECT_FALSE(ReadLanguageFile(dir.path(), formList)); // a folder cannot be read as a file
  EXPECT_FALSE(ReadLanguageFile("", formList));
  ASSERT_EQ(formList.size(), 1u);
  EXPECT_EQ(formList[0].Lines, QByteArrayList({"A.Caption=a"}));
}

// All cases work on one section in order, so a later case sees what earlier ones added. The second
// "BtData.Caption" returns false because the case before added it. The broken line, having no "=",
// counts as a present key.
TEST(LanguageData, CollectAddsOnlyNewKeysWithText) {
  TLanguageSection section {"FormTest", {"Label1.Caption=Already", "Broken line without equals"}};
  const struct {
    QByteArray key, text;
    bool added;
  } cases[] = {
      {"Label1.Caption", "Other", false},            // key present
      {"label1.Caption", "Other", true},             // keys compare with case
      {"Label2.Caption", "   ", false},              // blank
      {"Label2.Caption", "\r\n", false},             // only a line break
      {"Broken line without equals", "x", false},    // a line without "=" is its own key
      {"BtData.Caption", "Measured\r\nData", true},  // CR LF becomes one pilcrow
      {"BtData.Hint", "a\nb\rc", true},              // as do LF and CR alone
      {"BtData.Caption", "Measured\r\nData", false}, // collecting twice adds nothing
      {"Label1.Caption.Extra", "x", true},
  };
  for (const auto &c : cases) EXPECT_EQ(CollectLine(section, c.key, c.text), c.added) << c.key.constData();
  // mid(2) skips the two original lines. The rest must be the added lines in call order, each line
  // break (CR LF, LF or CR) replaced by one 0xB6 byte.
  EXPECT_EQ(section.Lines.mid(2), QByteArrayList({"label1.Caption=Other",
                                                  "BtData.Caption=Measured\xB6"
                                                  "Data",
                                                  "BtData.Hint=a\xB6"
                                                  "b\xB6"
                                                  "c",
                                                  "Label1.Caption.Extra=x"}));
}

// Only the two non-empty regular ".lng" files are listed, whatever the letter case of the
// extension. The text file, the empty file and the folder named "folder.lng" are left out. Each
// entry's Name is the file's first line.
TEST(LanguageData, ScanListsLngFilesByNameUpToTheTableSize) {
  QTemporaryDir dir;
  Write(dir.filePath("b.lng"), "BETA\r\n[FormMain]\r\n");
  Write(dir.filePath("A.LNG"), "ALPHA");
  Write(dir.filePath("empty.lng"), ""); // no first line
  Write(dir.filePath("c.txt"), "NOT A LANGUAGE\r\n");
  QDir(dir.path()).mkdir("folder.lng");
  const QList<TLanguageEntry> languages = ScanLanguages(dir.path());
  ASSERT_EQ(languages.size(), 2);
  EXPECT_EQ(languages[0].Name, "ALPHA");
  EXPECT_EQ(languages[0].FileName, "A.LNG");
  EXPECT_EQ(languages[1].Name, "BETA");
  EXPECT_EQ(languages[1].FileName, "b.lng");

  // Zero-padded three-digit names make name order equal number order. With entries kept from l000
  // on, a last entry of "l099.lng" means the scan stops at 100 files.
  QTemporaryDir many;
  for (int i = 0; i < MaxLanguages + 5; ++i)
    Write(many.filePath(QString("l%1.lng").arg(i, 3, 10, QChar('0'))), "X\r\n");
  const QList<TLanguageEntry> full = ScanLanguages(many.path());
  ASSERT_EQ(full.size(), MaxLanguages);
  EXPECT_EQ(full.last().FileName, "l099.lng");
}

TEST(LanguageData, CommandLineSwitches) {
  QTemporaryDir dir;
  Write(dir.filePath("german_zeduduze.lng"), "GERMAN\r\n");
  const QString folder = dir.path() + '/';
  // The stored settings supply the file name used when no parameter picks another. They also
  // supply the language name, which every case expects unchanged.
  const TLanguageSettings stored {"stored.lng", "ENGLISH", false};
  const QString longName = QString(300, 'n');
  const struct {
    QStringList parameters;
    QString file;
    bool collect;
  } cases[] = {
      {{}, folder + "stored.lng", false},
      {{"german"}, folder + "german_zeduduze.lng", false}, // found whatever its letter case
      {{"English"}, folder + "ENGLISH_ZeduduZe.LNG", false},
      {{"-CL", "-Lfr.lng"}, folder + "fr.lng", true},
      {{"-cl"}, folder + "stored.lng", true},
      {{"GERMAN", "-Lfr.lng", "-lde.lng"}, folder + "de.lng", false}, // the last -L wins
      {{"x", "german"}, folder + "stored.lng", false}, // only the first parameter names a language
      {{"-L/opt/lang/fr.lng"}, "/opt/lang/fr.lng", false},
      {{"-Llang\\fr.lng"}, "lang/fr.lng", false}, // a path of its own is not put in the program folder
      {{"-L"}, "", false},
      {{"-CLx", "-L" + longName}, folder + longName.left(200), false},
  };
  for (const auto &c : cases) {
    const TLanguageSettings s = ResolveLanguageSettings(c.parameters, stored, folder);
    EXPECT_EQ(s.LanguageFile, c.file) << c.parameters.join(' ').toStdString();
    EXPECT_EQ(s.CollectMode, c.collect) << c.parameters.join(' ').toStdString();
    EXPECT_EQ(s.LanguageName, "ENGLISH");
  }
}

// Per these cases, switches match with one or two dashes and with case. A value switch also
// removes the following argument unless it carries "=value". A flag written with "=" stays. A
// value switch at the very end is removed alone.
TEST(LanguageSettings, TheProgramsOwnSwitchesAreLeftOut) {
  const QStringList flags {"h", "help", "simulate"}, withValue {"screenshot", "collect-texts"};
  const struct {
    QStringList arguments;
    QStringList rest;
  } cases[] = {
      {{"--simulate", "GERMAN"}, {"GERMAN"}},
      {{"-simulate", "-CL", "german"}, {"-CL", "german"}},
      {{"--screenshot", "GERMAN", "ENGLISH"}, {"ENGLISH"}}, // the value belongs to the switch
      {{"--collect-texts=x.lng", "-CL", "-Lfr.lng"}, {"-CL", "-Lfr.lng"}},
      {{"-h"}, {}},
      {{"--Simulate", "--simulatex", "-"}, {"--Simulate", "--simulatex", "-"}}, // not ours
      {{"--simulate=1", "GERMAN"}, {"--simulate=1", "GERMAN"}},                 // a flag takes no value
      {{"--screenshot"}, {}},
  };
  for (const auto &c : cases)
    EXPECT_EQ(WithoutProgramSwitches(c.arguments, flags, withValue), c.rest)
        << c.arguments.join(' ').toStdString();
}
