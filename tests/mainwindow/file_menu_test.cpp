// The File menu on the active child window and one-step initialize over every registered
// table window, against the simulated instrument.
#include "app/autoinfo_window.h"
#include "app/file_menu_ui.h"
#include "app/main_window.h"
#include "ui/window_registry.h"
#include "common/messages.h"
#include "link_fixture.h"
#include "tables/adjustments_window.h"
#include "tables/fuel_select_window.h"
#include <QApplication>
#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMdiArea>
#include <QTemporaryDir>
#include <QTimer>
#include <memory>

namespace {
class FileMenuTest : public LinkFixture {
protected:
  void SetUp() override {
    LinkFixture::SetUp();
    glb->Settings.ProgramFolder = QString(VT_PROGRAM_DIR) + "/";
    main = std::make_unique<TFormMain>(*glb);
    main->Timer1->setInterval(kTickMs);
    main->show();
    ResetFileMenu();
    SetFileDialogHook([this](const TFileDialogRequest &request) {
      requests << request;
      return answer;
    });
    // Windows that ask the user in a modal window of their own (the fuel table's country
    // choice) are answered by closing it, as with the close box.
    closeModal.setInterval(10);
    QObject::connect(&closeModal, &QTimer::timeout, [] {
      if (QWidget *modal = QApplication::activeModalWidget()) modal->close();
    });
    closeModal.start();
  }
  void TearDown() override {
    SetFileDialogHook({});
    main.reset();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    LinkFixture::TearDown();
  }

  TFormadjust *OpenAdjustments() {
    OpenAdjustmentsWindow(false);
    TFormadjust *w = InstanceSlot<TFormadjust>();
    main->Mdi()->setActiveSubWindow(w);
    return w;
  }

  std::unique_ptr<TFormMain> main;
  QList<TFileDialogRequest> requests;
  QString answer;
  QTemporaryDir dir;
  QTimer closeModal;
};

TEST_F(FileMenuTest, LoadAndSaveUseTheActiveWindowsFilterAndOperations) {
  TFormadjust *w = OpenAdjustments();
  answer = dir.filePath("a.atb");
  QFile file(answer);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write("2\r\n0\r\n0\r\n0\r\n1\r\n1.20\r\n0\r\n0\r\n1\r\n");
  file.close();

  AusDateiladen1Click(*main);
  ASSERT_EQ(requests.size(), 1);
  EXPECT_FALSE(requests[0].Save);
  EXPECT_EQ(requests[0].FilterIndex, 5);
  EXPECT_EQ(requests[0].DefaultSuffix, "atb");
  EXPECT_EQ(requests[0].Filters.value(4), "Adjustment Tables (*.atb)");
  EXPECT_TRUE(requests[0].Folder.endsWith("Daten/", Qt::CaseInsensitive)) << requests[0].Folder.toStdString();
  EXPECT_EQ(w->cbBacklight->currentIndex(), 2);
  EXPECT_EQ(w->cbmg->currentIndex(), 1);

  // Saving over the file asks with its full name followed directly by the question.
  dialogs.answers = {false};
  AusDateiladen1Click(*main); // unchanged file, same values
  InDateispeichern1Click(*main);
  EXPECT_EQ(requests.last().Filters.value(4), "Adjustment tables (*.atb)");
  ASSERT_EQ(dialogs.Texts('Q').size(), 1);
  EXPECT_EQ(dialogs.Texts('Q')[0], answer.toLocal8Bit() + StrQuest(Quest::ExistsOverwrite));
  w->cbBacklight->setCurrentIndex(4);
  dialogs.answers = {false};
  InDateispeichern1Click(*main);
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  EXPECT_TRUE(file.readAll().startsWith("2\r\n")); // No keeps the file
  file.close();
  dialogs.answers = {true};
  InDateispeichern1Click(*main);
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  EXPECT_TRUE(file.readAll().startsWith("4\r\n"));
}

// "Daten" and the working tables' "daten" are one folder: the dialogs start in the one that
// exists, and it is made when there is none.
TEST_F(FileMenuTest, DialogsStartInTheDataFolderWhateverItsLetterCase) {
  OpenAdjustments();
  QTemporaryDir program;
  glb->Settings.ProgramFolder = program.path() + "/";
  ASSERT_TRUE(QDir(program.path()).mkdir("daten"));
  AusDateiladen1Click(*main);
  ASSERT_EQ(requests.size(), 1);
  EXPECT_EQ(QDir(requests[0].Folder).canonicalPath(), QDir(program.filePath("daten")).canonicalPath());
  EXPECT_EQ(QDir(program.path()).entryList(QDir::Dirs | QDir::NoDotAndDotDot), QStringList {"daten"});

  ResetFileMenu();
  ASSERT_TRUE(QDir(program.filePath("daten")).removeRecursively());
  InDateispeichern1Click(*main);
  ASSERT_EQ(requests.size(), 2);
  EXPECT_TRUE(QFileInfo(program.filePath("Daten")).isDir());
  EXPECT_EQ(QDir(requests[1].Folder).canonicalPath(), QDir(program.filePath("Daten")).canonicalPath());
}

TEST_F(FileMenuTest, NothingHappensWithoutAnActiveChildWindow) {
  AusDateiladen1Click(*main);
  InDateispeichern1Click(*main);
  EXPECT_TRUE(requests.isEmpty());
}

TEST_F(FileMenuTest, InitializeAnsweredNoSendsNothing) {
  dialogs.answers = {false};
  BtAutoClick(*main);
  EXPECT_EQ(dialogs.Texts('Q'), QByteArrayList {StrQuest(Quest::Initialize)});
  EXPECT_TRUE(sim->Commands().isEmpty());
}

// Without an instrument every window of the sequence reports its own failure and the run
// goes on to the next; the banner goes at the end.
TEST_F(FileMenuTest, InitializeWithoutInstrumentWalksThroughEveryWindow) {
  main->SetBreakAtNoAnswer(false);
  sim->SetSilent(true);
  dialogs.answers = {true};
  BtAutoClick(*main);
  const qsizetype windows = InitializeSequence().size();
  EXPECT_GE(windows, 2);
  // Each window's transfer opened its service exchange once, in vain.
  EXPECT_EQ(sim->Commands().count("HFAYNUZ795"), windows);
  EXPECT_GE(dialogs.Texts('I').size() + dialogs.Texts('E').size(), 2);
  EXPECT_FALSE(AutoInfoWindow().isVisible());
  EXPECT_FALSE(glb->Abort);
  EXPECT_TRUE(main->Mdi()->subWindowList().isEmpty()); // every window released
}

// The banner stays on top, but the country selection the fuel step waits on is never under it.
TEST_F(FileMenuTest, TheBannerNeverCoversTheCountrySelection) {
  closeModal.stop();
  int asked = 0;
  QStringList covered;
  QTimer check;
  check.setInterval(5);
  QObject::connect(&check, &QTimer::timeout, [&] {
    QWidget *modal = QApplication::activeModalWidget();
    if (!modal || !modal->isVisible()) return;
    if (qobject_cast<TFormSelect *>(modal)) {
      ++asked;
      const TFormautoinfo &banner = AutoInfoWindow();
      if (banner.isVisible() && banner.frameGeometry().intersects(modal->frameGeometry()))
        covered << QString("banner %1,%2 %3x%4")
                       .arg(banner.x())
                       .arg(banner.y())
                       .arg(banner.width())
                       .arg(banner.height());
    }
    modal->close();
  });
  check.start();
  dialogs.answers = {true};
  BtAutoClick(*main);
  EXPECT_GE(asked, 1);
  EXPECT_EQ(covered.join(", ").toStdString(), "");
  EXPECT_FALSE(AutoInfoWindow().isVisible()); // the run is over: the banner does not come back
}

// The banner's stop during the adjustments' transfer ends that transfer at once and the
// sequence after it.
TEST_F(FileMenuTest, StopDuringTheAdjustmentsTransferEndsTheSequence) {
  QObject::connect(sim.get(), &TSimInstrument::CommandReceived, main.get(), [](const QByteArray &command) {
    if (command.startsWith("W148")) AutoInfoWindow().RxSpeedButton1Click();
  });
  dialogs.answers = {true};
  BtAutoClick(*main);
  ASSERT_FALSE(sim->Commands().isEmpty());
  EXPECT_TRUE(sim->Commands().last().startsWith("W148"));
  EXPECT_FALSE(sim->Commands().contains("W1225921"));
  EXPECT_FALSE(AutoInfoWindow().isVisible());
  EXPECT_FALSE(glb->Abort);
}
} // namespace
