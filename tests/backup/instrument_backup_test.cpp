// Whole-instrument backup and restore against the simulated instrument: the round trip,
// damaged backups, a failing line in the middle of every table, another instrument.
#include "backup_support.h"
#include "link/command_set.h"
#include "link_fixture.h"
#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTimer>

namespace {
class InstrumentBackup : public LinkFixture {
protected:
  QString Folder(const QString &name) const { return QDir(scratch.path()).filePath(name); }

  // A complete backup in the folder, from the instrument as it is now.
  void TakeBackup(const QString &folder) {
    // Stops the test when the backup fails, and shows why.
    const TBackupOutcome outcome = BackupInstrument(*glb, folder);
    ASSERT_TRUE(outcome.Ok) << outcome.Problem.constData();
  }

  static bool AnyWrite(const QByteArrayList &commands) {
    for (const QByteArray &c : commands)
      if (c.startsWith('W') && c != Cmd::kEndExchange) return true;
    return false;
  }

  QTemporaryDir scratch;
};

TEST_F(InstrumentBackup, RestoreBringsBackEveryTableByteForByte) {
  TakeBackup(Folder("before"));
  ChangeEveryTable(sim->State);

  TInstrumentTables backup, present;
  ASSERT_TRUE(LoadBackup(Folder("before"), backup).Ok);
  ASSERT_TRUE(ReadInstrumentTables(*glb, present).Ok);
  // Every table differs from the backup and would be sent.
  for (const TTableChange &change : CompareTables(backup, present, true))
    EXPECT_TRUE(change.Changes && change.Sent) << change.Table->Title.constData();
  EXPECT_FALSE(OtherInstrument(backup, present));

  sim->ClearTranscript();
  QStringList order;
  const TBackupOutcome restored =
      RestoreInstrument(*glb, backup, true, [&](int, int, const TTableDeclaration &t) { order << t.Name; });
  ASSERT_TRUE(restored.Ok) << restored.Problem.constData();
  EXPECT_EQ(order, QStringList({"options", "adjustments", "fuel", "views", "printer", "dataset", "aout"}));
  for (const QByteArray &command : sim->Commands())
    EXPECT_FALSE(command.startsWith(Cmd::Write(OptionsWire::kSerial, {}))) << "the serial number was written";

  TakeBackup(Folder("after"));
  // A fresh backup matches the first one file for file.
  EXPECT_EQ(TableFiles(Folder("after")), TableFiles(Folder("before")));
}

TEST_F(InstrumentBackup, WithoutTheChoiceTheOptionsStayAsTheyAre) {
  TakeBackup(Folder("before"));
  const QByteArray changedFields = "010000000100000C00";
  sim->State.Parameters[OptionsWire::kFields] = changedFields;
  TInstrumentTables backup;
  ASSERT_TRUE(LoadBackup(Folder("before"), backup).Ok);
  int count = 0;
  ASSERT_TRUE(
      RestoreInstrument(*glb, backup, false, [&](int, int c, const TTableDeclaration &) { count = c; }).Ok);
  EXPECT_EQ(count, 6);
  EXPECT_EQ(sim->State.Parameters.value(OptionsWire::kFields), changedFields);
}

TEST_F(InstrumentBackup, ManifestNamesTheInstrumentAndEveryFile) {
  TakeBackup(Folder("b"));
  QFile file(Folder("b/backup.ini"));
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  const QByteArray text = file.readAll();
  for (const QByteArray expected :
       {"Identity=QMR VANTOR NT V1.10\r\n", "SerialNumber=05030123\r\n", "Serial=KRWC-0123\r\n",
        "OptionFields=000100010000000601\r\n", "adjustments=adjustments.atb;", "fuel=fuel.ftb;"})
    EXPECT_TRUE(text.contains(expected)) << expected.constData();
  // Seven table files plus backup.ini.
  EXPECT_EQ(QDir(Folder("b")).entryList(QDir::Files).size(), 8);
}

// A backup is complete or it does not exist.
TEST_F(InstrumentBackup, AFailedBackupLeavesNoFolderAndNamesTableAndCommand) {
  // With R132 unanswered the backup fails on the printer tables. The problem names the table title
  // and the command.
  sim->SilenceCommand("R132");
  const TBackupOutcome outcome = BackupInstrument(*glb, Folder("b"));
  EXPECT_FALSE(outcome.Ok);
  ASSERT_TRUE(outcome.Table);
  EXPECT_EQ(outcome.Table->Name, "printer");
  EXPECT_TRUE(outcome.Problem.startsWith("Printer tables: ")) << outcome.Problem.constData();
  EXPECT_TRUE(outcome.Problem.contains("R132")) << outcome.Problem.constData();
  EXPECT_TRUE(QDir(scratch.path()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries).isEmpty());

  sim->UnsilenceAll();
  TakeBackup(Folder("b"));
  // The folder now exists, so a second backup into it fails.
  EXPECT_FALSE(BackupInstrument(*glb, Folder("b")).Ok) << "an existing folder is never written into";
}

// Whatever is wrong with the backup, nothing goes to the instrument.
TEST_F(InstrumentBackup, ADamagedBackupIsRefusedWhole) {
  TakeBackup(Folder("good"));
  const struct {
    const char *what;
    std::function<void(const QString &)> damage;
    const char *problem;
  } cases[] = {
      {"file missing", [](const QString &f) { QFile::remove(f + "/fuel.ftb"); }, "Fuel table: Read error"},
      {"file changed",
       [](const QString &f) {
         QFile file(f + "/views.vtb");
         ASSERT_TRUE(file.open(QIODevice::Append));
         file.write("1\r\n");
       },
       "changed since the backup"},
      {"manifest missing", [](const QString &f) { QFile::remove(f + "/backup.ini"); }, "backup.ini"},
      {"manifest points outside",
       [](const QString &f) {
         QFile file(f + "/backup.ini");
         ASSERT_TRUE(file.open(QIODevice::ReadOnly));
         QByteArray text = file.readAll();
         file.close();
         text.replace("aout=aout.otb", "aout=../good/aout.otb");
         ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
         file.write(text);
       },
       "Analog outputs: Read error"},
      {"file is a folder",
       [](const QString &f) {
         QFile::remove(f + "/dataset.otb");
         QDir().mkdir(f + "/dataset.otb");
       },
       "Online data set: Read error"},
  };
  int n = 0;
  for (const auto &c : cases) {
    // Each case damages its own fresh copy of the good backup.
    const QString folder = Folder(QString("damaged%1").arg(++n));
    ASSERT_TRUE(QDir().mkdir(folder));
    for (const QString &name : QDir(Folder("good")).entryList(QDir::Files))
      QFile::copy(Folder("good/" + name), folder + "/" + name);
    c.damage(folder);
    TInstrumentTables backup;
    const TBackupOutcome outcome = LoadBackup(folder, backup);
    EXPECT_FALSE(outcome.Ok) << c.what;
    EXPECT_TRUE(outcome.Problem.contains(c.problem)) << c.what << ": " << outcome.Problem.constData();
    // A backup that failed to load is also refused by the restore.
    EXPECT_FALSE(RestoreInstrument(*glb, backup, true).Ok) << c.what;
  }
}

// The line fails in the middle of each table: the restore stops there and names the
// table; the tables before it were restored and acknowledged, and stay.
TEST_F(InstrumentBackup, ALineFailingInTheMiddleOfATableStopsTheRestoreThere) {
  TakeBackup(Folder("before"));
  const struct {
    const char *table;
    // The first write of each table, in restore order, that the line fails on.
    QByteArray command; // the command that gets no answer (or hangs the line up)
  } cases[] = {
      {"options", "W182"},   {"adjustments", "W136"}, {"fuel", "W4012;"}, {"views", "W13003"},
      {"printer", "W13201"}, {"dataset", "W142"},     {"aout", "W146"},
  };
  TInstrumentTables backup;
  ASSERT_TRUE(LoadBackup(Folder("before"), backup).Ok);
  // The simulator state is kept so every case starts from the same instrument.
  const TSimState original = sim->State;
  for (const bool hangUp : {false, true}) {
    for (const auto &c : cases) {
      SCOPED_TRACE(std::string(c.table) + (hangUp ? " (hang-up)" : " (silence)"));
      if (hangUp) {
        // After a hang-up the link is gone, so the fixture is rebuilt for each case. State is set
        // after the rebuild because the simulator is new.
        TearDown();
        SetUp();
      }
      sim->State = original;
      ChangeEveryTable(sim->State);
      QMetaObject::Connection hang;
      if (hangUp)
        hang = QObject::connect(sim.get(), &TSimInstrument::CommandReceived,
                                [this, c](const QByteArray &command) {
                                  if (command.startsWith(c.command))
                                    QTimer::singleShot(0, sim.get(), [this] { sim->HangUp(); });
                                });
      else
        sim->SilenceCommand(c.command);
      const TBackupOutcome outcome = RestoreInstrument(*glb, backup, true);
      QObject::disconnect(hang);
      ASSERT_FALSE(outcome.Ok);
      ASSERT_TRUE(outcome.Table);
      EXPECT_EQ(outcome.Table->Name, c.table);
      EXPECT_TRUE(outcome.Problem.startsWith(outcome.Table->Title + ": ")) << outcome.Problem.constData();
      if (hangUp) continue; // the line is gone: what the instrument kept is checked on a silent command
      sim->UnsilenceAll();
      TakeBackup(Folder(QString("after-") + c.table));
      const QMap<QString, QByteArray> after = TableFiles(Folder(QString("after-") + c.table));
      const QMap<QString, QByteArray> before = TableFiles(Folder("before"));
      // Only the tables declared before the failing one must match the backup.
      for (const TTableDeclaration &d : TableDeclarations()) {
        if (d.Name == c.table) break;
        EXPECT_EQ(after.value(d.Name), before.value(d.Name)) << "not kept: " << d.Name.toStdString();
      }
    }
  }
}

TEST_F(InstrumentBackup, ABackupOfAnotherInstrumentIsRecognised) {
  TakeBackup(Folder("b"));
  sim->State.Parameters[OptionsWire::kSerial] = "5030124";
  TInstrumentTables backup, present;
  ASSERT_TRUE(LoadBackup(Folder("b"), backup).Ok);
  ASSERT_TRUE(ReadInstrumentTables(*glb, present).Ok);
  // A different serial number makes the backup count as another instrument's.
  EXPECT_TRUE(OtherInstrument(backup, present));
  EXPECT_EQ(present.Manifest.SerialText, "KRWC-0124");
  // The serial number alone does not count as a change of the options.
  EXPECT_FALSE(CompareTables(backup, present, true).first().Changes);
}
} // namespace
