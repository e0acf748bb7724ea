// Language texts on real widgets: applying lines, collecting texts, the language menu, the
// start-up switches end to end and the editor.
#include "ui/components_ui.h"
#include "app/language.h"
#include "app/language_data.h"
#include "app/language_window.h"
#include "common/str_holder.h"
#include "dialog_recorder.h"
#include "link/settings.h"
#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QListWidget>
#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRandomGenerator>
#include <QSettings>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QToolButton>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <sys/stat.h>

namespace {

// Creates or truncates the file and writes the bytes. If the file cannot be opened, the assertion
// records a failure and returns from this helper only, so the calling test goes on.
void Write(const QString &path, const QByteArray &bytes) {
  QFile f(path);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.write(bytes);
}

// A file that cannot be opened reads as an empty array, so a missing file compares equal to empty
// content instead of stopping the test.
QByteArray Read(const QString &path) {
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// A window with one component of every kind the language files address.
struct TTestWindow {
  // The window is held by value and every pointer below is a Qt child of it, so all components are
  // deleted together with the TTestWindow.
  QWidget window;
  QLabel *label;
  QToolButton *button;
  QCheckBox *check;
  QGroupBox *group;
  QComboBox *combo;
  QTableWidget *grid;
  TStrHolder *strings;
  TImage *image;
  QListWidget *list;
  QAction *action;

  // The tests address and collect this window as "FormTest", so the "_2" after the underscore is
  // not part of the section name. The combo sits inside the group box, so lines must reach nested
  // children. The button's line break is collected as the \xB6 byte. The action is attached with
  // addAction and still shows up as "MnOpen".
  TTestWindow() {
    window.setObjectName("FormTest_2");
    window.setWindowTitle("Test window");
    label = new QLabel("Pressure", &window);
    label->setObjectName("Label1");
    button = new QToolButton(&window);
    button->setObjectName("BtData");
    button->setText("Measured\nData");
    button->setToolTip("Download");
    check = new QCheckBox("Auto", &window);
    check->setObjectName("cbAuto");
    check->setToolTip("Automatic");
    group = new QGroupBox("Port", &window);
    group->setObjectName("GroupBox1");
    combo = new QComboBox(group);
    combo->setObjectName("cbUnit");
    combo->addItems({"mbar", "hPa"});
    grid = new QTableWidget(1, 2, &window);
    grid->setObjectName("Grid1");
    grid->setHorizontalHeaderLabels({"Time", "O2"});
    strings = new TStrHolder("StrInfo", &window);
    strings->Strings() = {"first", "second"};
    image = new TImage("ImageInfo", &window);
    image->setToolTip("Info");
    list = new QListWidget(&window);
    list->setObjectName("ListView1");
    action = new QAction("&Open", &window);
    action->setObjectName("MnOpen");
    window.addAction(action);
  }
};

// Settings store, program folder and language state start empty for every test.
class Language : public ::testing::Test {
protected:
  // The program folder points at the fresh temporary directory, so relative names such as
  // "-Lt.lng" resolve to files the test wrote with Path(). The module is reset and the parameters
  // cleared before any window is translated.
  void SetUp() override {
    QFile::remove(OpenSettingsStore()->fileName());
    SetProgramFolderOverride(folder.path());
    ResetLanguageModule();
    SetLanguageParameters({});
  }
  // The editor window is hidden first so a visible editor cannot carry into the next test. The
  // dialog overrides and program folder go back to empty, and the settings file is removed again
  // so no stored language is left behind.
  void TearDown() override {
    LanguageWindow().hide();
    TFormlang::SetFileDialogs({}, {});
    ResetLanguageModule();
    SetProgramFolderOverride({});
    QFile::remove(OpenSettingsStore()->fileName());
  }
  // Absolute path of a file inside this test's temporary folder.
  QString Path(const QString &name) const { return folder.filePath(name); }
  // sync() writes the store to disk now, so the settings file exists before the code under test
  // opens it.
  static void CreateStore() {
    auto store = OpenSettingsStore();
    store->setValue("Main/COM", "1");
    store->sync();
  }

  // QTemporaryDir deletes the folder and its contents when the fixture is destroyed.
  QTemporaryDir folder;
  // Records the dialogs shown during a test; the tests read its texts by a kind letter ('E', 'I')
  // or check that entries stayed empty.
  TDialogRecorder dialogs;
};

} // namespace

// Every line goes to the same window in table order, so later rows see earlier effects: the label
// keeps "Druck ä" for the Width, Nobody and "=.=" rows. Component and property names match in any
// case, but "formtest" does not rename the window. A non-numeric index such as "[ab]" is taken as
// 0. Only an index outside the list returns false; unknown names and properties return true and
// change nothing. A value can be 100000 characters long.
TEST_F(Language, LinesReachEveryKindOfComponent) {
  TTestWindow w;
  using Get = std::function<QString()>;
  const struct {
    QByteArray line;
    bool ok;
    Get get;
    QString expected;
  } cases[] = {
      {"Label1.Caption=.5 bar", true, [&] { return w.label->text(); }, "5 bar"},
      {"LABEL1.caption=Druck \xE4", true, [&] { return w.label->text(); }, QString::fromUtf8("Druck ä")},
      {"BtData.Caption=Mess-\xB6"
       "daten",
       true, [&] { return w.button->text(); }, "Mess-\ndaten"},
      {"BtData.Hint=Laden", true, [&] { return w.button->toolTip(); }, "Laden"},
      {"cbAuto.Caption=Automatik", true, [&] { return w.check->text(); }, "Automatik"},
      {"cbAuto.Hint=Tip", true, [&] { return w.check->toolTip(); }, "Tip"},
      {"GroupBox1.Caption=Schnittstelle", true, [&] { return w.group->title(); }, "Schnittstelle"},
      {"FormTest.Caption=Testfenster", true, [&] { return w.window.windowTitle(); }, "Testfenster"},
      {"formtest.Caption=lower case", true, [&] { return w.window.windowTitle(); }, "Testfenster"},
      {"cbUnit.Item[1]=Hektopascal", true, [&] { return w.combo->itemText(1); }, "Hektopascal"},
      {"cbUnit.Item[ab]=Millibar", true, [&] { return w.combo->itemText(0); }, "Millibar"},
      {"cbUnit.Item[2]=beyond", false, [&] { return QString::number(w.combo->count()); }, "2"},
      {"cbUnit.Item[-1]=before", false, [&] { return w.combo->itemText(0); }, "Millibar"},
      {"cbUnit.Hint=Einheit", true, [&] { return w.combo->toolTip(); }, "Einheit"},
      {"Grid1.Title[1]=O\xB2", true, [&] { return w.grid->horizontalHeaderItem(1)->text(); },
       QString::fromUtf8("O²")},
      {"Grid1.Title[2]=beyond", false, [&] { return QString::number(w.grid->columnCount()); }, "2"},
      {"ImageInfo.Caption=text", true, [&] { return w.image->text(); }, ""}, // a picture has no caption
      {"ImageInfo.Hint=Hilfe", true, [&] { return w.image->toolTip(); }, "Hilfe"},
      {"ListView1.Hint=Liste", true, [&] { return w.list->toolTip(); }, "Liste"},
      {"MnOpen.Caption=\xD6&ffnen", true, [&] { return w.action->text(); }, QString::fromUtf8("Ö&ffnen")},
      {"Label1.Width=99", true, [&] { return w.label->text(); }, QString::fromUtf8("Druck ä")},
      {"Nobody.Caption=x", true, [&] { return w.label->text(); }, QString::fromUtf8("Druck ä")},
      {"=.=", true, [&] { return w.label->text(); }, QString::fromUtf8("Druck ä")},
      {"Label1.Caption=" + QByteArray(100000, 'x'), true,
       [&] { return QString::number(w.label->text().size()); }, "100000"},
  };
  // Each row checks both the return value and the visible effect. The failure message prints only
  // the first 40 bytes of the line, which keeps the long-value row readable.
  for (const auto &c : cases) {
    EXPECT_EQ(ApplyLanguageLine(&w.window, c.line), c.ok) << c.line.left(40).constData();
    EXPECT_EQ(c.get(), c.expected) << c.line.left(40).constData();
  }
}

// Writing index 0 clears the list first, and later indexes extend it. Index 3 on a list of two
// puts one empty string at index 2. Values keep their leading and trailing blanks, and the \xB6
// byte becomes "\r\n" here instead of the caption's "\n".
TEST_F(Language, TextTablesAreReplacedFromIndexZero) {
  TTestWindow w;
  const struct {
    QByteArray line;
    QByteArrayList expected;
  } steps[] = {
      {"StrInfo.Strings[1]=two", {"first", "two"}},
      {"StrInfo.Strings[0]=Line one\xB6Line two", {"Line one\r\nLine two"}},
      {"StrInfo.Strings[1]=appended", {"Line one\r\nLine two", "appended"}},
      {"StrInfo.Strings[3]=after a blank line",
       {"Line one\r\nLine two", "appended", "", "after a blank line"}},
      {"strinfo.strings[1]=   trailing blanks   ",
       {"Line one\r\nLine two", "   trailing blanks   ", "", "after a blank line"}},
  };
  // The steps build on each other, so each expected list is the state after all lines so far.
  for (const auto &s : steps) {
    EXPECT_TRUE(ApplyLanguageLine(&w.window, s.line)) << s.line.constData();
    EXPECT_EQ(w.strings->Strings(), s.expected) << s.line.constData();
  }
}

TEST_F(Language, BadListIndexIsReportedOncePerWindowAndSkipped) {
  // The first line names the language and the section lines follow. Both list lines have bad
  // indexes: a single error naming the first one is shown, and the good line after them is still
  // applied.
  Write(Path("t.lng"), "T\r\n[FormTest]\r\ncbUnit.Item[7]=x\r\nGrid1.Title[9]=y\r\nLabel1.Caption=after\r\n");
  SetLanguageParameters({"-Lt.lng"});
  TTestWindow w;
  ApplyLanguage(&w.window);
  EXPECT_EQ(w.label->text(), "after");
  ASSERT_EQ(dialogs.Texts('E').size(), 1);
  EXPECT_TRUE(dialogs.Texts('E')[0].contains("cbUnit.Item[7]"));
  // A second window with the same section applies the same lines without a further error dialog.
  TTestWindow again;
  ApplyLanguage(&again.window);
  EXPECT_EQ(again.label->text(), "after");
  EXPECT_EQ(dialogs.Texts('E').size(), 1);
}

TEST_F(Language, MainWindowTextsStayOutOfItsChildWindows) {
  // The child window comes first in creation order, so a plain search would find its label.
  QMainWindow main;
  main.setObjectName("FormMain");
  auto *mdi = new QMdiArea(&main);
  main.setCentralWidget(mdi);
  auto *child = new QMdiSubWindow;
  child->setObjectName("FormFiles");
  auto *childLabel = new QLabel("child");
  // The child's "label1" differs from the main window's "Label1" only by case, so a search that
  // ignores case would also match it.
  childLabel->setObjectName("label1");
  child->setWidget(childLabel);
  mdi->addSubWindow(child);
  auto *label = new QLabel("main", &main);
  label->setObjectName("Label1");

  EXPECT_TRUE(ApplyLanguageLine(&main, "LABEL1.Caption=Haupt"));
  EXPECT_EQ(label->text(), "Haupt");
  EXPECT_EQ(childLabel->text(), "child");

  // The two state flags are set directly instead of through the start-up switches, so
  // TranslateWindow collects the main window's texts.
  LanguageState().CollectMode = true;
  LanguageState().Loaded = true;
  TranslateWindow(&main);
  const TFormList &formList = LanguageState().FormList;
  // Only the main window's section is collected; the child window's "FormFiles" does not get a
  // section of its own here.
  ASSERT_EQ(formList.size(), 1u);
  EXPECT_TRUE(formList[0].Lines.contains("Label1.Caption=Haupt"));
  EXPECT_FALSE(formList[0].Lines.contains("label1.Caption=child"));
}

// The window caption comes first, followed by the component passes in a fixed order: buttons
// (caption, then hint), groups, actions, check boxes (hint, then caption), image hints, combo
// items, string tables and grid titles. Empty texts produce no line, so the blank label, the list
// and the components without tooltips are missing.
TEST_F(Language, CollectWritesEveryKindInItsPassOrderOnce) {
  TTestWindow w;
  w.label->setText("");
  CollectTexts(&w.window);
  const QByteArrayList expected = {
      "FormTest.Caption=Test window",
      "BtData.Caption=Measured\xB6"
      "Data",
      "BtData.Hint=Download",
      "GroupBox1.Caption=Port",
      "MnOpen.Caption=&Open",
      "cbAuto.Hint=Automatic",
      "cbAuto.Caption=Auto",
      "ImageInfo.Hint=Info",
      "cbUnit.Item[0]=mbar",
      "cbUnit.Item[1]=hPa",
      "StrInfo.Strings[0]=first",
      "StrInfo.Strings[1]=second",
      "Grid1.Title[0]=Time",
      "Grid1.Title[1]=O2",
  };
  ASSERT_EQ(LanguageState().FormList.size(), 1u);
  EXPECT_EQ(LanguageState().FormList[0].Name, "FormTest");
  EXPECT_EQ(LanguageState().FormList[0].Lines, expected);

  // Collecting again appends only the label line that is new. The third call adds nothing, so
  // equal lines are not repeated.
  w.label->setText("now with text");
  CollectTexts(&w.window);
  CollectTexts(&w.window);
  EXPECT_EQ(LanguageState().FormList[0].Lines.size(), expected.size() + 1);
  EXPECT_EQ(LanguageState().FormList[0].Lines.last(), "Label1.Caption=now with text");
}

TEST_F(Language, CollectModeAndTheEditorProduceAFileThatTranslates) {
  // The "-CL" switch puts the module in collecting mode. The window is destroyed when its block
  // ends, and the editor keeps the collected section after that.
  SetLanguageParameters({"-CL"});
  {
    TTestWindow w;
    ApplyLanguage(&w.window);
  }
  TFormlang &editor = LanguageWindow();
  EXPECT_TRUE(editor.isVisible());
  EXPECT_EQ(editor.windowTitle(), "Sprachverwaltung");
  ASSERT_EQ(editor.FormList()->count(), 1);
  EXPECT_EQ(editor.FormList()->item(0)->text(), "FormTest");

  // The translator edits the selected section and saves under a new name.
  editor.FormList()->setCurrentRow(0);
  QString text = editor.Memo()->toPlainText();
  text.replace("Label1.Caption=Pressure", QString::fromUtf8("Label1.Caption=Druck °C"));
  editor.Memo()->setPlainText(text);
  EXPECT_TRUE(editor.Modified());
  const QString saved = Path("Deutsch.lng");
  // Only the second dialog is replaced, and Speichernals2Click uses it to ask for the new file
  // name.
  TFormlang::SetFileDialogs(
      {}, [&](QWidget *, const QString &, const QString &, const QString &) { return saved; });
  editor.Speichernals2Click();
  EXPECT_EQ(editor.windowTitle(), saved);
  const QByteArray bytes = Read(saved);
  // The saved file starts directly with the section header. "°" is written as the single byte
  // \xB0, and the button's line break as \xB6.
  EXPECT_TRUE(bytes.startsWith("[FormTest]\r\nFormTest.Caption=Test window\r\nLabel1.Caption=Druck \xB0"
                               "C\r\n"))
      << bytes.left(80).constData();
  EXPECT_TRUE(bytes.contains("\r\nBtData.Caption=Measured\xB6"
                             "Data\r\n"));

  // The next run starts with that file.
  editor.hide();
  // A reset followed by "-LDeutsch.lng" acts as a new run that reads the saved file from the
  // program folder. The button text changed before translation is restored from the file, the
  // editor stays hidden and no dialog appears.
  ResetLanguageModule();
  SetLanguageParameters({"-LDeutsch.lng"});
  TTestWindow w;
  w.button->setText("changed");
  ApplyLanguage(&w.window);
  EXPECT_EQ(w.label->text(), QString::fromUtf8("Druck °C"));
  EXPECT_EQ(w.button->text(), "Measured\nData");
  EXPECT_FALSE(LanguageWindow().isVisible());
  EXPECT_TRUE(dialogs.entries.isEmpty());
}

// The "german" parameter loads german_zeduduze.lng from the program folder even though the store
// names fr.lng. CurrentLanguageName still reports the stored "FRANCAIS", and the editor title
// shows the loaded path.
TEST_F(Language, GermanParameterLoadsTheProgramFoldersFileWhateverTheStoreSays) {
  Write(Path("german_zeduduze.lng"), "GERMAN\r\n[FormTest]\r\nLabel1.Caption=Druck\r\n");
  Write(Path("fr.lng"), "FRANCAIS\r\n[FormTest]\r\nLabel1.Caption=Pression\r\n");
  CreateStore();
  {
    auto store = OpenSettingsStore();
    store->setValue("Main/languagefile", "fr.lng");
    store->setValue("Main/Language", "FRANCAIS");
  }
  SetLanguageParameters({"german"});
  TTestWindow w;
  ApplyLanguage(&w.window);
  EXPECT_EQ(w.label->text(), "Druck");
  EXPECT_EQ(LanguageState().LanguageFile, Path("german_zeduduze.lng"));
  EXPECT_EQ(CurrentLanguageName(), "FRANCAIS");
  EXPECT_EQ(LanguageWindow().windowTitle(), Path("german_zeduduze.lng"));
}

// Qt's own texts (the buttons of a question, file dialogs) follow the file's language, named on
// its first line, and go back to English with it.
TEST_F(Language, QtsOwnTextsFollowTheLanguageOfTheFile) {
  Write(Path("mine.lng"), "GERMAN\r\n[FormTest]\r\nLabel1.Caption=Druck\r\n");
  Write(Path("english.lng"), "ENGLISH\r\n[FormTest]\r\nLabel1.Caption=Pressure\r\n");
  // A new message box is built on each call, so its buttons show whichever translation is
  // installed at that moment.
  const auto yes = [] {
    QMessageBox box(QMessageBox::Question, "t", "q", QMessageBox::Yes | QMessageBox::No);
    return box.button(QMessageBox::Yes)->text() + " " + box.button(QMessageBox::No)->text();
  };
  const struct {
    const char *file;
    const char *buttons;
  } cases[] = {{"mine.lng", "&Ja &Nein"}, {"english.lng", "&Yes &No"}, {"mine.lng", "&Ja &Nein"}};
  for (const auto &c : cases) {
    ResetLanguageModule();
    SetLanguageParameters({"-L" + Path(c.file)});
    TTestWindow w;
    ApplyLanguage(&w.window);
    EXPECT_EQ(yes(), c.buttons) << c.file;
  }
  // Resetting the module alone brings Qt's buttons back to English.
  ResetLanguageModule();
  EXPECT_EQ(yes(), "&Yes &No");
}

TEST_F(Language, TheProgramsOwnSwitchesDoNotHideTheLanguageWord) {
  Write(Path("german_zeduduze.lng"), "GERMAN\r\n[FormTest]\r\nLabel1.Caption=Druck\r\n");
  // The second list names switches that take the next argument as their value. With "--screenshot
  // shot.png", the word "GERMAN" is therefore still seen as the language, and
  // "--screenshot=shot.png" carries its value inline. The language word is matched in any case.
  SetProgramSwitches({"h", "help", "simulate"}, {"screenshot", "collect-texts"});
  const QStringList cases[] = {
      {"--simulate", "GERMAN"},
      {"-simulate", "german"},
      {"--screenshot", "shot.png", "GERMAN", "--simulate"},
      {"--screenshot=shot.png", "German"},
  };
  for (const QStringList &parameters : cases) {
    ResetLanguageModule();
    SetLanguageParameters(parameters);
    TTestWindow w;
    ApplyLanguage(&w.window);
    EXPECT_EQ(w.label->text(), "Druck") << parameters.join(' ').toStdString();
  }
  // The switches are cleared so that later tests see none.
  SetProgramSwitches({}, {});
}

TEST_F(Language, MissingOrGarbageFilesLeaveTheBuiltInTexts) {
  // The fixed seed makes the 64 KiB of noise the same on every run. Replacing '[' with '(' makes
  // sure the noise contains no section header.
  QRandomGenerator noise(7);
  QByteArray binary(64 * 1024, '\0');
  for (char &c : binary) c = char(noise.bounded(256));
  binary.replace('[', '('); // no sections
  QDir(folder.path()).mkdir("folder.lng");
  // Opening a FIFO for reading blocks until a writer appears, so this file checks that loading
  // does not hang on it.
  ASSERT_EQ(::mkfifo(QFile::encodeName(Path("pipe.lng")).constData(), 0600), 0); // would block a reader
  const struct {
    const char *name;
    QByteArray bytes;
  } files[] = {
      {"missing.lng", {}},
      {"folder.lng", {}}, // cannot be read
      {"pipe.lng", {}},
      {"noise.lng", binary},
      {"nosections.lng", "ENGLISH\r\nLabel1.Caption=x\r\n"},
      {"longlines.lng",
       QByteArray(100000, 'L') + "\r\n[" + QByteArray(100000, 'S') + "]\r\n" + QByteArray(100000, '.')},
      {"separators.lng", "[FormTest]\r\n" + QByteArray(100000, '=') + "\r\n.\r\n[\r\n"},
  };
  // Rows with a null byte array are not written: "missing.lng" stays absent, while the folder and
  // the pipe already exist. Every file must leave the built-in texts and show no dialog.
  for (const auto &f : files) {
    if (!f.bytes.isNull()) Write(Path(f.name), f.bytes);
    ResetLanguageModule();
    SetLanguageParameters({QString("-L") + f.name});
    TTestWindow w;
    ApplyLanguage(&w.window);
    EXPECT_EQ(w.label->text(), "Pressure") << f.name;
    EXPECT_EQ(w.window.windowTitle(), "Test window") << f.name;
  }
  EXPECT_TRUE(dialogs.entries.isEmpty());
}

TEST_F(Language, LanguageMenuListsTheFilesAndChoosingOneTranslatesTheMainWindow) {
  // Both files lie in the program folder; the menu is built from the files found there.
  Write(Path("ENGLISH_ZeduduZe.LNG"), "ENGLISH\r\n[FormMain]\r\nLanguage1.Caption=&Language\r\n");
  Write(Path("GERMAN_ZeduduZe.LNG"), "GERMAN\r\n[FormMain]\r\nLanguage1.Caption=&Sprache\r\n");
  CreateStore();
  QMainWindow main;
  main.setObjectName("FormMain");
  QMenu *menu = main.menuBar()->addMenu("&Language");
  menu->setObjectName("Language1");

  // The second call must not add the items again, so the menu still holds exactly two items.
  ApplyLanguage(&main);
  ApplyLanguage(&main); // built once
  ASSERT_EQ(menu->actions().size(), 2);
  EXPECT_EQ(menu->actions()[0]->objectName(), "MnSprache1");
  EXPECT_EQ(menu->actions()[0]->text(), "GERMAN");
  EXPECT_EQ(menu->actions()[1]->objectName(), "MnSprache0");
  EXPECT_EQ(menu->actions()[1]->text(), "ENGLISH");

  // The items show the files found here: a language file neither collects nor renames them.
  LanguageState().CollectMode = true;
  TranslateWindow(&main);
  LanguageState().CollectMode = false;
  EXPECT_EQ(LanguageState().FormList[0].Lines, QByteArrayList({"Language1.Caption=&Language"}));
  EXPECT_TRUE(ApplyLanguageLine(&main, "MnSprache0.Caption=FRENCH"));
  EXPECT_EQ(menu->actions()[1]->text(), "ENGLISH");

  // Choosing GERMAN applies that file's caption to the main window and stores both the file name
  // and the language name.
  menu->actions()[0]->trigger();
  EXPECT_EQ(menu->title(), "&Sprache");
  auto store = OpenSettingsStore();
  EXPECT_EQ(store->value("Main/languagefile").toString(), "GERMAN_ZeduduZe.LNG");
  EXPECT_EQ(store->value("Main/Language").toString(), "GERMAN");
  EXPECT_EQ(CurrentLanguageName(), "GERMAN");

  // Without a settings store the choice still takes effect for this run.
  QFile::remove(store->fileName());
  menu->actions()[1]->trigger();
  EXPECT_EQ(menu->title(), "&Language");
  EXPECT_FALSE(MainKeyExists());

  // A language named on the command line keeps its precedence.
  CreateStore();
  SetLanguageParameters({"-LENGLISH_ZeduduZe.LNG"});
  menu->actions()[0]->trigger();
  EXPECT_EQ(menu->title(), "&Language");
  EXPECT_EQ(CurrentLanguageName(), "GERMAN");
}

TEST_F(Language, EditorKeepsEditsAndReportsWhatItCannotDo) {
  // The file has two sections and neither matches the window "FormC". The editor still lists both,
  // selects the first and shows its one line in the memo.
  Write(Path("t.lng"), "T\r\n[FormA]\r\nA.Caption=a\r\n[FormB]\r\nB.Caption=b\r\n");
  SetLanguageParameters({"-Lt.lng"});
  QWidget unrelated;
  unrelated.setObjectName("FormC");
  ApplyLanguage(&unrelated);
  TFormlang &editor = LanguageWindow();
  ASSERT_EQ(editor.FormList()->count(), 2);
  EXPECT_EQ(editor.FormList()->currentRow(), 0);
  EXPECT_EQ(editor.Memo()->toPlainText(), "A.Caption=a");

  // Edits survive a change of section, without "Updaten".
  editor.Memo()->setPlainText("A.Caption=edited\n");
  editor.FormList()->setCurrentRow(1);
  EXPECT_EQ(LanguageState().FormList[0].Lines, QByteArrayList({"A.Caption=edited"}));
  EXPECT_EQ(editor.Memo()->toPlainText(), "B.Caption=b");

  // Deleting the selected section leaves nothing selected.
  editor.Eintraglschen1Click();
  ASSERT_EQ(LanguageState().FormList.size(), 1u);
  EXPECT_EQ(editor.FormList()->count(), 1);
  editor.MnUpdateClick();
  EXPECT_EQ(dialogs.Texts('I'), QByteArrayList({"Kein Formular gew\xE4hlt"}));

  // Saving under the current name writes only the remaining section, with no language line at the
  // top.
  editor.Speichernals1Click();
  EXPECT_EQ(Read(Path("t.lng")), "[FormA]\r\nA.Caption=edited\r\n");

  // An unreadable choice in "Öffnen" is reported and the current file stays.
  TFormlang::SetFileDialogs(
      [&](QWidget *, const QString &, const QString &, const QString &) { return folder.path(); }, {});
  editor.ffnen1Click();
  EXPECT_EQ(dialogs.Texts('E').size(), 1);
  EXPECT_EQ(LanguageState().LanguageFile, Path("t.lng"));

  // Saving to a path inside folders that do not exist produces the second error.
  LanguageState().LanguageFile = Path("no/such/folder/t.lng");
  editor.Speichernals1Click();
  EXPECT_EQ(dialogs.Texts('E').size(), 2);
}
