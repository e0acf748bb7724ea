// Where the program finds its files (build folder or installed layout) and where it writes.
#include "link/program_folder.h"
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// Sets an environment variable for one test and puts the old value back.
class ScopedEnv {
public:
  // Stores whether the variable was set at all, because qgetenv alone returns an empty value both
  // for an unset variable and for one set to empty.
  ScopedEnv(const char *name, const QByteArray &value) : name_(name), old_(qgetenv(name)), had_(qEnvironmentVariableIsSet(name)) {
    qputenv(name, value);
  }
  // Restores the earlier value, or removes the variable if it was absent, so later tests see the
  // environment unchanged.
  ~ScopedEnv() { had_ ? qputenv(name_, old_) : qunsetenv(name_); }

private:
  const char *name_;
  QByteArray old_;
  bool had_;
};

// A bin folder moves to share/vantortools beside it only when that exists as a folder and bin
// itself has no default subfolder; otherwise the executable's own folder is kept.
TEST(ProgramFolder, FoundBesideTheExecutableOrInTheInstalledLayout) {
  const struct {
    const char *name;
    QStringList folders;  // made below the temporary folder
    const char *executable;
    const char *expected;
  } cases[] = {
      {"build folder", {"build/bin/default", "build/share/vantortools"}, "build/bin", "build/bin/"},
      {"build folder, other spelling", {"b/bin/Default"}, "b/bin", "b/bin/"},
      {"installed", {"p/bin", "p/share/vantortools/default"}, "p/bin", "p/share/vantortools/"},
      {"installed, trailing separator", {"p/bin", "p/share/vantortools"}, "p/bin/", "p/share/vantortools/"},
      {"no files anywhere", {"p/bin"}, "p/bin", "p/bin/"},
      {"not a bin folder", {"p/tools", "p/share/vantortools"}, "p/tools", "p/tools/"},
      {"a file where the folder would be", {"p/bin", "p/share"}, "p/bin", "p/bin/"},
  };
  for (const auto &c : cases) {
    QTemporaryDir dir;
    for (const QString &folder : c.folders) ASSERT_TRUE(QDir().mkpath(dir.filePath(folder)));
    // Only this case puts a plain file where p/share/vantortools would be, so the installed layout
    // cannot be chosen.
    if (QString(c.name).startsWith("a file")) {
      QFile file(dir.filePath("p/share/vantortools"));
      ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    // Expected results always end in a separator, even when the executable path has none.
    EXPECT_EQ(ProgramFolderFor(dir.filePath(c.executable)), dir.filePath(c.expected)) << c.name;
  }
}

TEST(ProgramFolder, WritesGoToTheUsersFoldersUnlessTheProgramFolderIsItsOwnAndWritable) {
  QTemporaryDir dir;
  // Both XDG folders point into the temporary folder, and user-dirs.dirs names docs as the
  // documents folder.
  const ScopedEnv documents("XDG_CONFIG_HOME", dir.filePath("config").toLocal8Bit());
  const ScopedEnv data("XDG_DATA_HOME", dir.filePath("data").toLocal8Bit());
  ASSERT_TRUE(QDir().mkpath(dir.filePath("config")));
  QFile userDirs(dir.filePath("config/user-dirs.dirs"));
  ASSERT_TRUE(userDirs.open(QIODevice::WriteOnly));
  userDirs.write("XDG_DOCUMENTS_DIR=\"" + dir.filePath("docs").toLocal8Bit() + "\"\n");
  userDirs.close();
  const QString docs = dir.filePath("docs/VantorTools/Daten/");
  EXPECT_EQ(UserDataFolder(), dir.filePath("data/QMR/VantorTools/"));

  const QString own = dir.filePath("build/bin/");
  const QString installed = dir.filePath("usr/share/vantortools/");
  const QString missing = dir.filePath("gone/");
  ASSERT_TRUE(QDir().mkpath(own));
  ASSERT_TRUE(QDir().mkpath(installed)); // writable here, yet never written into
  // Only the build folder takes measurements; the installed folder, with or without its separator,
  // a missing folder and an empty string all fall back to docs.
  const struct {
    QString folder;
    bool writesThere;
    QString measured;
  } cases[] = {
      {own, true, own + "Daten/"},
      {installed, false, docs},
      {installed.chopped(1), false, docs},
      {missing, false, docs},
      {QString(), false, docs},
  };
  for (const auto &c : cases) {
    EXPECT_EQ(WritesIntoProgramFolder(c.folder), c.writesThere) << c.folder.toStdString();
    EXPECT_EQ(MeasuredDataFolder(c.folder), c.measured) << c.folder.toStdString();
  }
  // The writability check on own must leave it empty afterwards.
  EXPECT_EQ(QDir(own).entryList(QDir::NoDotAndDotDot | QDir::AllEntries), QStringList()) << "the probe is removed";
}

} // namespace
