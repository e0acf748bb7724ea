// The upload and memory map windows driven offscreen: the opener's checks, an upload
// through the window, closing it (and the main window) in the middle of the records, and
// the listing with its file choice.
#include "app/main_window.h"
#include "common/messages.h"
#include "common/str_holder.h"
#include "firmware/memory_map_window.h"
#include "firmware/upload_window.h"
#include "firmware_samples.h"
#include "link_fixture.h"
#include "sim/sim_firmware.h"
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>

using namespace fwtest;

namespace {
// Each test gets a temporary folder holding fw.h20 and fw.BIN, a shown main window, and the
// fixture's simulated instrument, recorded dialogs and glb settings.
class FirmwareWindows : public LinkFixture {
protected:
  void SetUp() override {
    LinkFixture::SetUp();
    // The hex path points into the temporary folder, so the upload window always reads the files
    // written just below.
    glb->Settings.ProgramFolder = QString(VT_PROGRAM_DIR) + "/";
    glb->Settings.HexPath = dir.path() + "/fw.h20";
    ASSERT_TRUE(WriteFile(dir.path() + "/fw.h20", ProgramLines().join("\r\n") + "\r\n"));
    QByteArray image;
    // Byte i is i*5+1 taken modulo 256, so the 16 values within any block all differ. No block can
    // be all 0xFF, and all 8192/16 = 512 blocks become records.
    for (int i = 0; i < 8192; ++i) image += char(i * 5 + 1);
    ASSERT_TRUE(WriteFile(dir.path() + "/fw.BIN", image));
    main = std::make_unique<TFormMain>(*glb);
    main->show();
  }
  // Open windows are closed and their deferred deletes run before the main window is destroyed.
  // This order lets each window unwind while the main window still exists.
  void TearDown() override {
    if (TFormloadProg *w = Upload()) w->close();
    if (TFormListe *w = Map()) w->close();
    Settle();
    main.reset();
    LinkFixture::TearDown();
  }
  // Upload and Map return whatever InstanceSlot holds for that window type; the tests treat null
  // as "window not open".
  static TFormloadProg *Upload() { return InstanceSlot<TFormloadProg>(); }
  static TFormListe *Map() { return InstanceSlot<TFormListe>(); }
  // A closed window is deleted through a posted DeferredDelete event. Delivering those events
  // first is what lets a QPointer to the window read null right after Settle.
  static void Settle() {
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
  }
  // Each logged step is one line of the memo, so splitting at '\n' gives one list element per
  // step.
  static QStringList Log(const QPlainTextEdit *memo) { return memo->toPlainText().split('\n'); }

  QTemporaryDir dir;
  std::unique_ptr<TFormMain> main;
};
} // namespace

// The menu items are enabled before the opener runs its checks.
TEST_F(FirmwareWindows, MenuItemsOpenTheWindowsAfterTheOpenersChecks) {
  ASSERT_TRUE(main->MenuItem("MnProgram")->isEnabled());
  ASSERT_TRUE(main->MenuItem("Usedmemory1")->isEnabled());

  // An empty hex path and then a path to a missing file each raise one error box, in that order,
  // and neither opens the upload window.
  glb->Settings.HexPath.clear();
  main->MenuItem("MnProgram")->trigger();
  glb->Settings.HexPath = dir.path() + "/none.h20";
  main->MenuItem("MnProgram")->trigger();
  EXPECT_EQ(dialogs.Texts('E'), QByteArrayList({StrError(Err::NoHexFile), StrError(Err::HexFileNotFound)}));
  EXPECT_EQ(Upload(), nullptr);

  glb->Settings.HexPath = dir.path() + "/fw.h20";
  main->MenuItem("MnProgram")->trigger();
  ASSERT_NE(Upload(), nullptr);
  // The title names the hex file and the BIN name derived from it.
  EXPECT_EQ(Upload()->windowTitle(), "Program upload :fw.h20 + fw.BIN");
  EXPECT_EQ(Upload()->BtAuto->text(), "Load");
  EXPECT_EQ(Upload()->BtSend->text(), "Bootstrap");
  EXPECT_EQ(Upload()->BtExit->toolTip(), "Close window");
  EXPECT_EQ(Upload()->StrInfo->Strings().size(), 15);
}

TEST_F(FirmwareWindows, LoadUploadsAndLogsEveryStep) {
  OpenUploadWindow();
  ASSERT_NE(Upload(), nullptr);
  // The timer only fires if the upload processes events while the click is running. progressShown
  // counts the ticks on which the progress panel was visible.
  int progressShown = 0;
  QTimer watch;
  watch.setInterval(2);
  QObject::connect(&watch, &QTimer::timeout, [&] {
    if (Upload() && !Upload()->PanelProgress->isHidden()) {
      ++progressShown;
      EXPECT_FALSE(Upload()->BtAuto->isEnabled());
      EXPECT_TRUE(Upload()->LabelProgress->text().contains("records sent"));
    }
  });
  watch.start();
  // The click returns only when the upload has ended, so the outcome and the log can be checked
  // right after it.
  Upload()->BtAuto->click();
  watch.stop();
  EXPECT_EQ(Upload()->LastOutcome(), TUploadOutcome::Done);
  // The hex file has 3 data records plus the end record, which makes 4 lines. The BIN gives 512
  // records plus one end record, which makes 513. The upload sends one shared end record, so 3 +
  // 512 + 1 = 516 lines.
  EXPECT_EQ(Log(Upload()->Memo), QStringList({"fw.h20 : 4 lines loaded", "fw.BIN : 513 lines loaded",
                                              "Init bootloader : OK", "Memory cleared, upload operates ...",
                                              "516 lines send", "Ready, press key \"F\" on the instrument"}));
  EXPECT_GT(progressShown, 0);
  EXPECT_TRUE(Upload()->PanelProgress->isHidden());
  EXPECT_TRUE(Upload()->BtAuto->isEnabled());
  EXPECT_EQ(SimBootloader(*sim).GoodRecords, 516);
  EXPECT_EQ(SimBootloader(*sim).BadRecords, 0);
  // After the upload the serial rate is back at 9600.
  EXPECT_EQ(glb->Serial.Baud, 9600);
  EXPECT_EQ(QApplication::overrideCursor(), nullptr);
  EXPECT_TRUE(dialogs.entries.isEmpty());
}

TEST_F(FirmwareWindows, ABadFileIsShownAndNothingIsSent) {
  QByteArrayList lines = ProgramLines();
  lines[1][5] = 'x';
  ASSERT_TRUE(WriteFile(dir.path() + "/fw.h20", lines.join("\r\n")));
  OpenUploadWindow();
  Upload()->BtAuto->click();
  EXPECT_EQ(Upload()->LastOutcome(), TUploadOutcome::FileError);
  const QByteArray message = "fw.h20, line 2: \"x\" in column 6 is not a hexadecimal digit";
  EXPECT_EQ(dialogs.Texts('E'), QByteArrayList {message});
  EXPECT_EQ(Log(Upload()->Memo).last(), QString(message));
  EXPECT_EQ(sim->Received(), "");

  // A missing BIN file is logged only.
  dialogs.entries.clear();
  // A good hex file with the BIN removed: Bootstrap only writes to the log, opens no box and sends
  // nothing.
  ASSERT_TRUE(WriteFile(dir.path() + "/fw.h20", ProgramLines().join("\r\n")));
  QFile::remove(dir.path() + "/fw.BIN");
  Upload()->BtSend->click();
  EXPECT_TRUE(Log(Upload()->Memo).last().startsWith("Binfile not found !  "));
  EXPECT_TRUE(dialogs.entries.isEmpty());
  EXPECT_EQ(sim->Received(), "");
}

TEST_F(FirmwareWindows, ClosingInTheMiddleOfTheRecordsIsSafe) {
  // The upload window closes during the records; in the second case the main window goes
  // too (quitting the program).
  for (bool quit : {false, true}) {
    SCOPED_TRACE(quit);
    sim->ClearTranscript();
    OpenUploadWindow();
    ASSERT_NE(Upload(), nullptr);
    QTimer watch;
    watch.setInterval(1);
    QObject::connect(&watch, &QTimer::timeout, [&] {
      // The window is closed only after the simulated bootloader has accepted 10 good records,
      // which is well inside the 516.
      if (SimBootloader(*sim).GoodRecords < 10) return;
      watch.stop();
      if (quit)
        main->close();
      else
        Upload()->close();
    });
    watch.start();
    // The QPointer becomes null once the window object is deleted, and Settle runs that deletion.
    QPointer<TFormloadProg> window = Upload();
    window->BtAuto->click();
    Settle();
    EXPECT_EQ(window, nullptr);
    EXPECT_EQ(Upload(), nullptr);
    EXPECT_FALSE(glb->Busy);
    if (quit)
      EXPECT_TRUE(WaitFor([&] { return !main->isVisible(); }))
          << "the program ends once the upload has unwound";
    else
      EXPECT_FALSE(glb->Abort) << "the stop was for the closed window's upload only";
    EXPECT_EQ(glb->Serial.Baud, 9600);
    EXPECT_EQ(sim->LineBaud(), 9600);
    EXPECT_LT(SimBootloader(*sim).GoodRecords, 516) << "the records stopped";
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    EXPECT_TRUE(dialogs.entries.isEmpty());
    // Closing mid-upload leaves the simulated bootloader stopped part way, so it is restarted
    // before the next pass.
    SimBootloader(*sim).Enter(); // the user restarts the bootloader by hand
  }
}

TEST_F(FirmwareWindows, MemoryMapListsTheFileAndTakesANewOne) {
  glb->Settings.MapPath = QString(VT_PROGRAM_DIR) + "/prog/zeduduze.map";
  main->MenuItem("Usedmemory1")->trigger();
  ASSERT_NE(Map(), nullptr);
  EXPECT_EQ(Map()->windowTitle(), "Speichernutzung");
  const QStringList listing = Log(Map()->Memomap);
  // There are eight lines: five symbol groups, then Stack, Daten gesamt and Daten frei.
  ASSERT_EQ(listing.size(), 8);
  EXPECT_EQ(listing[4], "f_data    $00000800 - $000008FF    256 Byte");
  EXPECT_EQ(listing[7], "Daten frei                        6168 Byte");
  EXPECT_TRUE(dialogs.entries.isEmpty());

  // A file without a symbol table: the empty listing and what is wrong with the file.
  ASSERT_TRUE(WriteFile(dir.path() + "/other.map", "no symbols here\r\n"));
  // The file-choice hook is replaced by a lambda, so no file dialog opens and the new path is
  // returned directly.
  Map()->ChooseMapFile = [&](QWidget *, const QString &) { return dir.path() + "/other.map"; };
  Map()->MapfileBrowse->trigger();
  EXPECT_EQ(glb->Settings.MapPath, dir.path() + "/other.map");
  EXPECT_EQ(Map()->EditMapfile->text(), dir.path() + "/other.map");
  // An empty group is shown with start 1 above end 0 and a size of 0 bytes.
  EXPECT_EQ(Log(Map()->Memomap)[4], "f_data    $00000001 - $00000000      0 Byte");
  EXPECT_EQ(dialogs.Texts('I'), QByteArrayList {"other.map: no line starts with \"  Symbol table \""});

  // A file that is gone: the message of the listing, and no listing.
  QFile::remove(dir.path() + "/other.map");
  // BtLaden reloads the current path. The file is now gone, so the error box names the path and
  // the memo stays empty.
  Map()->BtLaden->click();
  EXPECT_EQ(dialogs.Texts('E'),
            QByteArrayList {StrError(Err::File) + (dir.path() + "/other.map").toLocal8Bit() +
                            StrError(Err::NotFound)});
  EXPECT_TRUE(Map()->Memomap->toPlainText().isEmpty());
}
