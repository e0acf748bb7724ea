// Every file the program reads by name is read only when it is a regular file, and every
// table file it writes replaces only a regular file: a FIFO (which would block), a folder, a
// device (which streams for ever, or would be replaced by a file), a symbolic link loop and
// a file without read permission are refused with their cause.
#include "../firmware/firmware_samples.h"
#include "app/language_data.h"
#include "common/program_error.h"
#include "common/regular_file.h"
#include "data/checked_copy.h"
#include "data/dbase_table.h"
#include "dialog_recorder.h"
#include "firmware/firmware_upload.h"
#include "firmware/memory_map.h"
#include "link/settings.h"
#include "live/online_recorder.h"
#include "tables/adjustments_model.h"
#include "tables/analog_outputs_model.h"
#include "tables/fuel_model.h"
#include "tables/online_data_set_model.h"
#include "tables/printer_model.h"
#include "tables/view_model.h"
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <functional>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

namespace {
struct TKind {
  const char *name;
  // Puts the thing at path; false when this system cannot make it for the test.
  std::function<bool(const QString &path)> make;
  QString cause; // what the reader's message must say
};

bool Fifo(const QString &path) { return ::mkfifo(QFile::encodeName(path).constData(), 0600) == 0; }
bool Link(const QString &target, const QString &path) {
  return ::symlink(QFile::encodeName(target).constData(), QFile::encodeName(path).constData()) == 0;
}

const TKind kKinds[] = {
    {"FIFO", Fifo, "is not a regular file (a pipe)"},
    {"folder", [](const QString &path) { return QDir().mkdir(path); }, "is a directory"},
    {"device", [](const QString &path) { return Link("/dev/zero", path); }, "is not a regular file (a device)"},
    {"link loop", [](const QString &path) { return Link(path, path); }, "Too many levels of symbolic links"},
    {"unreadable",
     [](const QString &path) {
       // Whoever may read it anyway (root) cannot show the refusal.
       return fwtest::WriteFile(path, "1\r\n") && QFile::setPermissions(path, QFileDevice::WriteOwner) &&
              ::access(QFile::encodeName(path).constData(), R_OK) != 0;
     },
     "Permission denied"},
};

struct TReader {
  const char *name;
  const char *file; // the name the thing gets in a fresh folder
  // Reads; false when refused, with the message the user gets (empty: none to check).
  std::function<bool(const QString &path, QString &message)> read;
};

template <class TModel, class TRead> auto TableReader(TRead read) {
  return [read](const QString &path, QString &message) {
    TModel model {};
    TFileReport report;
    const bool ok = read(path, model, &report);
    message = report.Error;
    return ok;
  };
}

const TReader kReaders[] = {
    {"adjustments", "t.atb", TableReader<TAdjustments>(ReadAdjustmentsFile)},
    {"online data set", "t.otb", TableReader<TOnlinePositions>(ReadOnlineDataSetFile)},
    {"views", "t.vtb", TableReader<TViewTables>(ReadViewFile)},
    {"printer", "t.ptb", TableReader<TPrinterTables>(ReadPrinterFile)},
    {"analog outputs", "t.otb", TableReader<TAnalogOutputs>(ReadAnalogOutputsFile)},
    {"fuel", "t.ftb", TableReader<TFuelTable>(ReadFuelFile)},
    {"language", "t.lng",
     [](const QString &path, QString &) {
       TFormList forms;
       return ReadLanguageFile(path, forms);
     }},
    {"map", "t.map",
     [](const QString &path, QString &message) {
       QByteArrayList lines;
       QByteArray error;
       const bool ok = ReadMapFile(path, lines, error);
       message = QString::fromLocal8Bit(error);
       return ok;
     }},
    {"HEX", "fw.h20",
     [](const QString &path, QString &message) {
       const TUploadFiles files = PrepareUpload(path, {});
       message = QString::fromLocal8Bit(files.Error);
       return files.Error.isEmpty();
     }},
    {"BIN", "fw.BIN",
     [](const QString &path, QString &message) {
       // A good HEX file beside it; the BIN file's cause is shown in a box.
       const QString hex = QFileInfo(path).path() + "/fw.h20";
       if (!fwtest::WriteFile(hex, fwtest::ProgramLines().join("\r\n") + "\r\n")) return true;
       TDialogRecorder dialogs;
       const TUploadFiles files = PrepareUpload(hex, {});
       message = QString::fromLocal8Bit(dialogs.Texts('I').join('\n'));
       return files.Error.isEmpty();
     }},
    {"dBase", "t.dbf",
     [](const QString &path, QString &) {
       TDbfTable table;
       table.SetFileName(path);
       try {
         table.Open();
       } catch (const ProgramError &) {
         return false;
       }
       return true;
     }},
};
} // namespace

TEST(FileKinds, EveryReaderRefusesWhatIsNotARegularFileAndSaysWhy) {
  for (const TReader &reader : kReaders)
    for (const TKind &kind : kKinds) {
      SCOPED_TRACE(std::string(reader.name) + " / " + kind.name);
      QTemporaryDir dir;
      const QString path = dir.filePath(reader.file);
      if (!kind.make(path)) continue;
      QString message;
      EXPECT_FALSE(reader.read(path, message)); // and returned: nothing blocked
      // The dBase table and the language file do not report a cause in a message of their own.
      if (QByteArray(reader.name) != "dBase" && QByteArray(reader.name) != "language") {
        EXPECT_TRUE(message.contains(kind.cause)) << message.toStdString();
      }
    }
}

TEST(FileKinds, ASettingsFileThatIsNoRegularFileIsLeftOutInsteadOfBlocking) {
  const QString path = SettingsStorePath();
  ASSERT_TRUE(QDir().mkpath(QFileInfo(path).path()));
  for (const TKind &kind : kKinds) {
    SCOPED_TRACE(kind.name);
    QFile::remove(path);
    QDir(path).removeRecursively();
    if (!kind.make(path)) continue;
    EXPECT_TRUE(SettingsStoreProblem().contains(kind.cause)) << SettingsStoreProblem().toStdString();
    TProgramSettings settings;
    LoadSettings(settings); // returns, with the defaults
    EXPECT_EQ(settings.PortNumber, 1);
    QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
  }
  QFile::remove(path);
  QDir(path).removeRecursively();
  EXPECT_TRUE(SettingsStoreProblem().isEmpty()); // no store yet is no problem
}

TEST(FileKinds, WritersReplaceOnlyRegularFilesAndLeaveEverythingElseAsItWas) {
  const TFormList forms = ParseLanguageText("[Main]\r\nline\r\n");
  const struct {
    const char *name;
    std::function<bool(const QString &path)> write;
  } writers[] = {
      {"adjustments", [](const QString &p) { return WriteAdjustmentsFile(p, TAdjustments {}); }},
      {"online data set", [](const QString &p) { return WriteOnlineDataSetFile(p, EmptyOnlinePositions()); }},
      {"views", [](const QString &p) { return WriteViewFile(p, TViewTables {}); }},
      {"printer", [](const QString &p) { return WritePrinterFile(p, TPrinterTables {}); }},
      {"analog outputs", [](const QString &p) { return WriteAnalogOutputsFile(p, TAnalogOutputs {}); }},
      {"fuel", [](const QString &p) { return WriteFuelFile(p, TFuelTable {TFuelRecord {}}); }},
      {"language", [&forms](const QString &p) { return SaveLanguageFile(p, forms); }},
      {"dBase copy",
       [](const QString &p) {
         const QString source = QFileInfo(p).path() + "/source.dbf";
         return fwtest::WriteFile(source, "x") && CopyFileChecked(source, p).isEmpty();
       }},
      {"online recording",
       [](const QString &p) {
         TOnlineRecorder recorder;
         return recorder.Start(p);
       }},
  };
  // A device of our own (root may make one): the real /dev/null must never be at stake.
  const auto device = [](const QString &path) {
    return ::mknod(QFile::encodeName(path).constData(), S_IFCHR | 0600, makedev(1, 3)) == 0;
  };
  const struct {
    const char *name;
    std::function<bool(const QString &)> make;
  } targets[] = {{"FIFO", Fifo}, {"folder", [](const QString &p) { return QDir().mkdir(p); }}, {"device", device}};
  for (const auto &writer : writers) {
    for (const auto &target : targets) {
      SCOPED_TRACE(std::string(writer.name) + " / " + target.name);
      QTemporaryDir dir;
      const QString path = dir.filePath("target");
      if (!target.make(path)) continue;
      struct stat before {};
      ASSERT_EQ(::lstat(QFile::encodeName(path).constData(), &before), 0);
      EXPECT_FALSE(writer.write(path));
      struct stat after {};
      ASSERT_EQ(::lstat(QFile::encodeName(path).constData(), &after), 0);
      EXPECT_EQ(after.st_mode, before.st_mode);
      EXPECT_EQ(after.st_ino, before.st_ino);
    }
    QTemporaryDir dir; // a regular file and a new name are written
    const QString path = dir.filePath("target");
    ASSERT_TRUE(fwtest::WriteFile(path, "old"));
    EXPECT_TRUE(writer.write(path)) << writer.name;
    EXPECT_TRUE(writer.write(dir.filePath("new"))) << writer.name;
    EXPECT_TRUE(IsRegularFile(dir.filePath("new"))) << writer.name;
  }
}

TEST(FileKinds, AWriteErrorSaysWhy) {
  QTemporaryDir dir;
  QString why;
  EXPECT_FALSE(WriteWholeFile(dir.path(), "x", &why));
  EXPECT_EQ(why, "is a directory");
  EXPECT_FALSE(WriteWholeFile(dir.filePath("no/such/folder/x"), "x", &why));
  EXPECT_FALSE(why.isEmpty());
}
