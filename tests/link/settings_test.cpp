// Start-up settings: defaults, the stored values and their conversion, writing them back,
// and paths below the program folder found without regard to letter case.
#include "link/settings.h"
#include <QDir>
#include <QFile>
#include <QSettings>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

class SettingsTest : public ::testing::Test {
protected:
  void SetUp() override {
    ASSERT_TRUE(programDir.isValid());
    folder = programDir.path() + '/';
    SetProgramFolderOverride(programDir.path());
    RemoveStore();
  }
  void TearDown() override {
    RemoveStore();
    SetProgramFolderOverride({});
  }

  static QString StoreFile() { return OpenSettingsStore()->fileName(); }
  static void RemoveStore() { QFile::remove(StoreFile()); }
  // Writes values into the group "Main" (creating the store).
  static void Store(const QList<QPair<QString, QString>> &values) {
    auto store = OpenSettingsStore();
    for (const auto &[name, value] : values) store->setValue("Main/" + name, value);
  }
  static TProgramSettings Loaded() {
    TProgramSettings s;
    LoadSettings(s);
    return s;
  }

  QTemporaryDir programDir;
  QString folder; // the program folder with its trailing separator
};

TEST_F(SettingsTest, WithoutAStoreEverythingTakesItsDefault) {
  TProgramSettings s;
  s.PortNumber = 42; // whatever the object held before is replaced
  s.BaudRate = 115200;
  s.Language = "GERMAN";
  s.LanguageFile = "old.lng";
  LoadSettings(s);
  EXPECT_EQ(s.ProgramFolder, folder);
  EXPECT_EQ(s.PortNumber, 1);
  EXPECT_EQ(s.BaudRate, 9600);
  EXPECT_EQ(s.HexPath, folder + "prog/zeduduze.h20");
  EXPECT_EQ(s.MeasPath, folder + "Daten/");
  EXPECT_EQ(s.MapPath, folder + "prog/zeduduze.map");
  EXPECT_EQ(s.LanguageFile, "");
  EXPECT_EQ(s.Language, "");
  EXPECT_FALSE(MainKeyExists()); // reading creates nothing
}

TEST_F(SettingsTest, StoredPortIsAWholeIntegerOrPortTwo) {
  // A number above 99 is not corrected here (the port simply fails to open); the lowest int
  // is an int; hexadecimal wraps into the negative half.
  const struct {
    const char *stored;
    int port;
  } cases[] = {
      {"7", 7},    {"abc", 2},         {"0", 1},          {"-3", 1},          {"$1F", 31},
      {"$1f", 31}, {" 12", 12},        {"+5", 5},         {"12 ", 2},         {"", 2},
      {"1.5", 2},  {"7x", 2},          {"$", 2},          {"$G", 2},          {"100", 100},
      {"-", 2},    {"99999999999", 2}, {"2147483648", 2}, {"-2147483648", 1}, {"$FFFFFFFF", 1},
  };
  for (const auto &c : cases) {
    RemoveStore();
    Store({{"COM", c.stored}});
    EXPECT_EQ(Loaded().PortNumber, c.port) << "COM='" << c.stored << "'";
  }
  RemoveStore();
  Store({{"HexPath", "/x/fw.h20"}}); // a store without "COM"
  EXPECT_EQ(Loaded().PortNumber, 1);
}

TEST_F(SettingsTest, BlankOrMissingPathsTakeTheirDefaultsAndTheMapFollowsTheFirmware) {
  const struct {
    QString hexPath, measPath, mapPath; // as stored; a null string is not stored at all
    QString wantHex, wantMeas, wantMap; // "@" stands for the program folder
  } cases[] = {
      {"   ", {}, {}, "@prog/zeduduze.h20", "@Daten/", "@prog/zeduduze.map"},
      {"D:\\fw\\new.h20", {}, {}, "D:\\fw\\new.h20", "@Daten/", "D:\\fw\\new.map"},
      {"ab", {}, {}, "ab", "@Daten/", "map"},
      {"/fw/x.h20", " ", "  ", "/fw/x.h20", "@Daten/", "/fw/x.map"},
      {"/fw/x.h20", "/meas/", "/maps/other.map", "/fw/x.h20", "/meas/", "/maps/other.map"},
  };
  auto expand = [this](QString text) { return text.replace("@", folder); };
  for (const auto &c : cases) {
    RemoveStore();
    QList<QPair<QString, QString>> values;
    if (!c.hexPath.isNull()) values.append({"HexPath", c.hexPath});
    if (!c.measPath.isNull()) values.append({"MeasPath", c.measPath});
    if (!c.mapPath.isNull()) values.append({"MapPath", c.mapPath});
    Store(values);
    const TProgramSettings s = Loaded();
    EXPECT_EQ(s.HexPath, expand(c.wantHex)) << c.hexPath.toStdString();
    EXPECT_EQ(s.MeasPath, expand(c.wantMeas)) << c.hexPath.toStdString();
    EXPECT_EQ(s.MapPath, expand(c.wantMap)) << c.hexPath.toStdString();
  }
}

TEST_F(SettingsTest, SaveWritesNothingBeforeTheStoreExists) {
  TProgramSettings s = Loaded();
  s.PortNumber = 5;
  for (int flags : {int(SaveCom), int(SavePaths), SaveCom | SavePaths}) SaveSettings(s, flags);
  EXPECT_FALSE(QFile::exists(StoreFile()));
  EXPECT_EQ(Loaded().PortNumber, 1);
}

TEST_F(SettingsTest, EachFlagWritesExactlyItsValues) {
  auto keysAfterSave = [](int flags) {
    RemoveStore();
    OpenSettingsStore()->setValue("Adjustment/pos", "1"); // the store exists, "Main" is empty
    TProgramSettings s;
    s.PortNumber = 4;
    s.HexPath = "/fw/a.h20";
    s.MeasPath = "/meas/";
    s.MapPath = "/fw/a.map";
    s.LanguageFile = "english.lng";
    s.Language = "ENGLISH"; // kept by the language module, never written here
    SaveSettings(s, flags);
    auto store = OpenSettingsStore();
    store->beginGroup("Main");
    QStringList keys = store->childKeys();
    keys.sort();
    return keys;
  };
  EXPECT_EQ(keysAfterSave(SaveCom), QStringList({"COM", "languagefile"}));
  EXPECT_EQ(keysAfterSave(SavePaths), QStringList({"HexPath", "MapPath", "MeasPath", "languagefile"}));
  EXPECT_EQ(OpenSettingsStore()->value("Main/HexPath").toString(), "/fw/a.h20");
  EXPECT_EQ(keysAfterSave(SaveCom).size(), 2);
  EXPECT_EQ(OpenSettingsStore()->value("Main/COM").toString(), "4");
}

TEST_F(SettingsTest, SavedValuesComeBackUnchanged) {
  // Paths as users have them: separators of both kinds, commas, blanks at either end,
  // characters with a meaning in the store's file format, letters beyond ASCII.
  const QStringList paths = {"D:\\Vantor NT\\prog\\zeduduze.h20",
                             "/home/anna/fw, old/v1.h20",
                             "  /lead/blanks.h20",
                             "/trail/blanks.h20  ",
                             "/odd/a=b;c#d\"e'[f].h20",
                             "/Messdaten/Müller/Öl/"};
  OpenSettingsStore()->setValue("Main/COM", "1");
  for (const QString &path : paths) {
    TProgramSettings s = Loaded();
    s.PortNumber = 12;
    s.HexPath = path;
    s.MeasPath = path;
    s.MapPath = path;
    s.LanguageFile = path;
    SaveSettings(s, SaveCom | SavePaths);
    const TProgramSettings back = Loaded();
    EXPECT_EQ(back.PortNumber, 12);
    EXPECT_EQ(back.HexPath, path);
    EXPECT_EQ(back.MeasPath, path);
    EXPECT_EQ(back.MapPath, path);
    EXPECT_EQ(back.LanguageFile, path);
  }
}

TEST_F(SettingsTest, ProgramPathsAreFoundWithoutRegardToLetterCase) {
  ASSERT_TRUE(QDir(folder).mkpath("Default"));
  ASSERT_TRUE(QDir(folder).mkpath("Daten"));
  ASSERT_TRUE(QDir(folder).mkpath("prog/exact"));
  ASSERT_TRUE(QDir(folder).mkpath("prog/EXACT"));
  for (const char *file : {"Default/Default_Adjustment.atb", "Daten/Temp.dbf"}) {
    QFile f(folder + file);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  }
  const struct {
    const char *relative;
    const char *expected;
  } cases[] = {
      {"default\\default_adjustment.atb", "Default/Default_Adjustment.atb"},
      {"DEFAULT\\DEFAULT_ADJUSTMENT.ATB", "Default/Default_Adjustment.atb"},
      {"daten\\temp.dbf", "Daten/Temp.dbf"},
      {"daten\\", "Daten/"},
      {"default\\New_Table.atb", "Default/New_Table.atb"}, // new file in an existing folder
      {"missing\\Sub\\File.txt", "missing/Sub/File.txt"},  // nothing exists: spelling kept
      {"prog\\exact", "prog/exact"},                       // an exact match wins
      {"prog\\EXACT", "prog/EXACT"},
  };
  for (const auto &c : cases) EXPECT_EQ(ProgramPath(folder, c.relative), folder + c.expected) << c.relative;
  // The program folder may be given without its separator.
  EXPECT_EQ(ProgramPath(programDir.path(), "DATEN\\TEMP.DBF"), folder + "Daten/Temp.dbf");
  // A whole path: the folder's own components are matched too.
  const QString shouted = folder + "DEFAULT/default_ADJUSTMENT.atb";
  EXPECT_EQ(ResolvePathCase(shouted), folder + "Default/Default_Adjustment.atb");
}

} // namespace
