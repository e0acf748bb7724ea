// The backup and restore windows, opened from the "Special" menu and driven by clicks,
// against the simulated instrument: progress in the caption, the result list, the
// questions of a restore, a damaged backup, closing the window mid-transfer.
#include "app/main_window.h"
#include "backup_support.h"
#include "link/command_set.h"
#include "link_fixture.h"
#include "tables/backup_progress_widget.h"
#include "tables/backup_window.h"
#include "tables/restore_window.h"
#include <QAction>
#include <QCheckBox>
#include <QCoreApplication>
#include <QLineEdit>
#include <QListWidget>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

namespace {
// Windows kept in the instance slots are deleted before the main window, and posted deletes are
// then run.
class BackupWindows : public LinkFixture {
protected:
  void SetUp() override {
    LinkFixture::SetUp();
    main = std::make_unique<TFormMain>(*glb);
  }
  void TearDown() override {
    delete InstanceSlot<TFormBackup>().data();
    delete InstanceSlot<TFormRestore>().data();
    main.reset();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    LinkFixture::TearDown();
  }
  QString Folder(const QString &name) const { return QDir(scratch.path()).filePath(name); }

  // Triggers the main-window menu action of that object name and returns the window it opened.
  template <class W> W *Open(const char *item) {
    main->MenuItem(item)->trigger();
    return InstanceSlot<W>();
  }

  // Backs up into the folder through the window; returns the captions seen meanwhile.
  QSet<QString> BackupThroughWindow(const QString &folder) {
    TFormBackup *w = Open<TFormBackup>("MnBackup");
    w->EditFolder->setText(folder);
    QSet<QString> captions;
    const QMetaObject::Connection seen =
        QObject::connect(sim.get(), &TSimInstrument::CommandReceived, w,
                         [&captions, w](const QByteArray &) { captions << w->windowTitle(); });
    QTest::mouseClick(w->BtStart, Qt::LeftButton);
    QObject::disconnect(seen);
    return captions;
  }

  // Counts the writes, leaving out the end-of-exchange command.
  static int Writes(const QByteArrayList &commands) {
    int n = 0;
    for (const QByteArray &c : commands) n += c.startsWith('W') && c != Cmd::kEndExchange;
    return n;
  }

  std::unique_ptr<TFormMain> main;
  QTemporaryDir scratch;
};

TEST_F(BackupWindows, BackupShowsTableNOfSevenAndListsTheResult) {
  const QSet<QString> captions = BackupThroughWindow(Folder("a"));
  EXPECT_TRUE(captions.contains("Backup instrument - Table 1 of 7"));
  EXPECT_TRUE(captions.contains("Backup instrument - Table 7 of 7"));
  TFormBackup *w = InstanceSlot<TFormBackup>();
  EXPECT_EQ(w->windowTitle(), "Backup instrument");
  const QStringList results = w->Progress->Results();
  // Seven table lines plus the closing line. The folder holds seven table files and backup.ini.
  ASSERT_EQ(results.size(), 8);
  EXPECT_EQ(results.first(), "Options: OK");
  EXPECT_EQ(results.last(), "Backup complete: " + Folder("a"));
  EXPECT_EQ(w->Progress->Gauge->value(), 7);
  EXPECT_EQ(QDir(Folder("a")).entryList(QDir::Files).size(), 8);
  EXPECT_TRUE(dialogs.entries.isEmpty());

  // A failing table is named in the list and in one error box; no folder is left.
  sim->SilenceCommand("R001");
  w->EditFolder->setText(Folder("b"));
  QTest::mouseClick(w->BtStart, Qt::LeftButton);
  ASSERT_EQ(dialogs.Texts('E').size(), 1);
  EXPECT_TRUE(dialogs.Texts('E').first().startsWith("Backup failed: Identity: "))
      << dialogs.Texts('E').first().constData();
  EXPECT_FALSE(QFileInfo::exists(Folder("b")));
}

TEST_F(BackupWindows, RestoreAsksAboutAnotherInstrumentThenSendsOnlyAfterTheQuestion) {
  BackupThroughWindow(Folder("a"));
  ChangeEveryTable(sim->State);
  // A serial number other than the one backed up makes the restore ask first.
  sim->State.Parameters[OptionsWire::kSerial] = "5030124";
  TFormRestore *w = Open<TFormRestore>("MnRestore");
  w->EditFolder->setText(Folder("a"));

  sim->ClearTranscript();
  // Answering no sends no write, yet the comparison already appears in the result list.
  dialogs.answers = {false};
  QTest::mouseClick(w->BtStart, Qt::LeftButton);
  ASSERT_EQ(dialogs.Texts('Q').size(), 1);
  EXPECT_EQ(dialogs.Texts('Q').first(),
            "The backup was taken of another instrument (KRWC-0123); this one is KRWC-0124. Go on?");
  EXPECT_EQ(Writes(sim->Commands()), 0);
  EXPECT_TRUE(w->Progress->Results().contains("Fuel table: changes"));
  EXPECT_TRUE(w->Progress->Results().contains("Options: not restored (options not chosen)"));

  dialogs.entries.clear();
  // Two questions come this time, and both are answered yes.
  dialogs.answers = {true, true};
  QTest::mouseClick(w->BtStart, Qt::LeftButton);
  EXPECT_EQ(dialogs.Texts('Q').size(), 2);
  EXPECT_EQ(w->Progress->Results().last(), "Restore complete");
  // The instrument keeps its own serial number; the restore does not write it.
  EXPECT_EQ(sim->State.Parameters.value(OptionsWire::kSerial), "5030124");

  BackupThroughWindow(Folder("b"));
  // Options are left out: they were not chosen, and they belong to another instrument.
  QMap<QString, QByteArray> before = TableFiles(Folder("a")), after = TableFiles(Folder("b"));
  before.remove("options"); // not chosen, and of another instrument
  after.remove("options");
  EXPECT_EQ(after, before);
}

TEST_F(BackupWindows, ADamagedBackupIsRefusedBeforeTheFirstCommand) {
  BackupThroughWindow(Folder("a"));
  QFile::remove(Folder("a/adjustments.atb"));
  TFormRestore *w = Open<TFormRestore>("MnRestore");
  w->EditFolder->setText(Folder("a"));
  sim->ClearTranscript();
  QTest::mouseClick(w->BtStart, Qt::LeftButton);
  ASSERT_EQ(dialogs.Texts('E').size(), 1);
  EXPECT_TRUE(dialogs.Texts('E').first().startsWith("Restore refused: Adjustments: Read error"));
  // The missing file is found before anything is sent.
  EXPECT_TRUE(sim->Received().isEmpty());
}

TEST_F(BackupWindows, ClosingTheWindowDuringTheRestoreStopsIt) {
  BackupThroughWindow(Folder("a"));
  ChangeEveryTable(sim->State);
  QPointer<TFormRestore> w = Open<TFormRestore>("MnRestore");
  w->EditFolder->setText(Folder("a"));
  dialogs.answers = {true};
  QObject::connect(sim.get(), &TSimInstrument::CommandReceived, w, [&w](const QByteArray &command) {
    // The close is queued, so it happens after the fuel write has been handled, while the restore
    // is still running.
    if (command.startsWith("W4012;")) QTimer::singleShot(0, w, [&w] { w->close(); });
  });
  sim->ClearTranscript();
  QTest::mouseClick(w->BtStart, Qt::LeftButton);
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  // The QPointer is null once the window has been deleted, and the link is no longer busy.
  EXPECT_FALSE(w);
  EXPECT_FALSE(glb->Busy);
  // Nothing after the fuel table went out.
  for (const QByteArray &command : sim->Commands())
    EXPECT_FALSE(command.startsWith("W130")) << command.constData();
}
} // namespace
