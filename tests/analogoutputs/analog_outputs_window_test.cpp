// The analog outputs window offscreen against the simulated instrument: read and send,
// the scale lists, its own file texts, the default table and closing mid-transfer.
#include "app/language.h"
#include "app/main_window.h"
#include "close_mid_transfer.h"
#include "common/messages.h"
#include "link_fixture.h"
#include "tables/analog_outputs_window.h"
#include <QComboBox>
#include <QFile>
#include <QLayout>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

namespace {
// Each test gets a main window over the simulated link. The program folder points at
// VT_PROGRAM_DIR, the same folder the default-table test reads default_aout.otb from.
class AoutWindow : public LinkFixture {
protected:
  void SetUp() override {
    LinkFixture::SetUp();
    glb->Settings.ProgramFolder = QString(VT_PROGRAM_DIR) + "/";
    main = std::make_unique<TFormMain>(*glb);
  }
  // The open window is closed, and deferred deletes are run before and after the main window goes.
  // The message tables are reset because a test here overwrites entries of them.
  void TearDown() override {
    if (TFormAout *w = Window()) w->close();
    Settle();
    main.reset();
    Settle();
    ResetMessageTables();
    LinkFixture::TearDown();
  }
  // Yields the open analog outputs window; the tests treat it as null once none is open.
  static TFormAout *Window() { return InstanceSlot<TFormAout>(); }
  // Deferred deletes run first, so a closed window is really gone before the next check.
  static void Settle() {
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
  }
  static QStringList Items(QComboBox *box) {
    QStringList items;
    for (int i = 0; i < box->count(); ++i) items << box->itemText(i);
    return items;
  }
  QString WriteFile(const QByteArray &bytes) {
    const QString path = dir.filePath("t.otb");
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
    return path;
  }

  QTemporaryDir dir;
  std::unique_ptr<TFormMain> main;
};
} // namespace

TEST_F(AoutWindow, RefreshSelectsSignalsAndTheScalesOfEqualValueAndASendSendsThemBack) {
  // 40 and -3 are clamped to 33 and 0. 250.0 matches 250 in signal 0's list. Signal 11's list has
  // no 77, so the box selects nothing and shows 77,0 as a placeholder.
  sim->State.Parameters[145] = "  40  -3   2  11";
  sim->State.Parameters[146] = "  8000,0   250.0    25,0    77,0";
  OpenAnalogOutputsWindow(false);
  TFormAout *w = Window();
  ASSERT_TRUE(w);
  EXPECT_EQ(w->windowTitle(), "Analog Outputs");
  EXPECT_EQ(sim->Received(), "HFAYNUZ795\rR145\rR146\r");
  EXPECT_EQ(w->cbsignal[0]->currentText(), "NOx-0 ppm");
  EXPECT_EQ(w->cbsignal[1]->currentIndex(), 0);
  EXPECT_EQ(w->cbscale[0]->currentText(), "8000");
  EXPECT_EQ(w->cbscale[1]->currentText(), "250");
  EXPECT_EQ(Items(w->cbscale[2]), QStringList({"10.0", "25.0", "50.0", "100.0"}));
  EXPECT_EQ(w->cbscale[2]->currentText(), "25.0");
  // Qa has no 77: the box shows the value read and keeps it.
  EXPECT_EQ(w->cbscale[3]->currentIndex(), -1);
  EXPECT_EQ(w->cbscale[3]->placeholderText(), "77,0");
  EXPECT_EQ(w->size(), QSize(400, 300));

  sim->ClearTranscript();
  QTest::mouseClick(w->BtSend, Qt::LeftButton);
  // The clamped signals go out clamped, 250.0 goes as 250,0, and the kept 77,0 goes back as read.
  // No dialog is shown.
  EXPECT_EQ(sim->Received(),
            "HFAYNUZ795\rW145  33   0   2  11\rW146  8000,0   250,0    25,0    77,0\rW1478721\r");
  EXPECT_TRUE(dialogs.entries.isEmpty());
}

TEST_F(AoutWindow, PickingASignalRebuildsItsScalesAndEmptyChoicesAreSentAsSuch) {
  OpenAnalogOutputsWindow(false);
  TFormAout *w = Window();
  // Signal 9 has an empty list, so its scale box is emptied.
  w->cbsignal[0]->setCurrentIndex(9); // HC: no scales
  EXPECT_EQ(w->cbscale[0]->count(), 0);
  w->cbsignal[1]->setCurrentIndex(-1);
  // Picking signal 5 fills the eight gas scales without selecting one.
  w->cbsignal[2]->setCurrentIndex(5); // NO: the gas scales, nothing selected yet
  EXPECT_EQ(w->cbscale[2]->count(), 8);
  EXPECT_EQ(w->cbscale[2]->currentIndex(), -1);
  w->cbscale[2]->setCurrentIndex(3);
  w->cbsignal[3]->setCurrentIndex(3);
  w->cbscale[3]->setCurrentIndex(0);
  sim->ClearTranscript();
  w->BtSendClick();
  // Channel 0 (no scales) and channel 1 (no signal) go as 0,0. Gas entry 3 goes as 1000,0 and
  // signal 3's entry 0 goes as 10,0.
  EXPECT_EQ(sim->Commands(), QByteArrayList({"HFAYNUZ795", "W145   9  -1   5   3",
                                             "W146     0,0     0,0  1000,0    10,0", "W1478721"}));
}

TEST_F(AoutWindow, TableFilesUseTheWindowsOwnTexts) {
  OpenAnalogOutputsWindow(false);
  TFormAout *w = Window();
  // A language file may change the message table; these two texts stay.
  StrErrorTable()[Err::ReadError] = "Lesefehler";
  StrErrorTable()[Err::WriteError] = "Schreibfehler";
  w->ReadTableFile(WriteFile("4;3\r\n1;0\r\n9;-1\r\n-1;-1\r\n"));
  EXPECT_EQ(w->cbsignal[0]->currentText(), "CO    ppm");
  EXPECT_EQ(w->cbscale[0]->currentText(), "1000");
  EXPECT_EQ(w->cbsignal[3]->currentIndex(), -1);
  EXPECT_TRUE(dialogs.entries.isEmpty());
  w->WriteTableFile(dir.filePath("back.otb"));
  QFile back(dir.filePath("back.otb"));
  ASSERT_TRUE(back.open(QIODevice::ReadOnly));
  EXPECT_EQ(back.readAll(), "4;3\r\n1;0\r\n9;-1\r\n-1;-1\r\n");

  // A three-line file is an error, but its lines are still taken. Channel 3 keeps -1 from the file
  // before.
  w->ReadTableFile(WriteFile("3;1\r\n3;0\r\n3;1\r\n"));
  EXPECT_EQ(dialogs.Texts('E'), QByteArrayList({"Read error"}));
  EXPECT_EQ(w->cbsignal[2]->currentIndex(), 3); // the three lines are taken
  EXPECT_EQ(w->cbsignal[3]->currentIndex(), -1);
  // The folder does not exist, so writing fails.
  w->WriteTableFile(dir.filePath("missing/x.otb"));
  EXPECT_EQ(dialogs.Texts('E').last(), "Write error");
}

TEST_F(AoutWindow, ApplyDefaultsSendsTheDefaultFileAndReleasesTheWindow) {
  // Passing true sends the default table and releases the window without leaving it open.
  OpenAnalogOutputsWindow(true);
  Settle();
  EXPECT_FALSE(Window());
  TAnalogOutputs defaults;
  ASSERT_TRUE(ReadAnalogOutputsFile(QString(VT_PROGRAM_DIR) + "/default/default_aout.otb", defaults));
  // The default file is read the same way the test reads it, and its encoded signals and scales
  // are exactly what is sent.
  EXPECT_EQ(sim->Commands(), QByteArrayList({"HFAYNUZ795", "W145" + EncodeSignals(defaults),
                                             "W146" + EncodeScales(defaults), "W1478721"}));
  EXPECT_FALSE(sim->Commands().contains("W904"));
}

TEST_F(AoutWindow, NoAnswerToTheSignalsLeavesTheWindowAsItWas) {
  // With breakAtNoAnswer the window closes after the unanswered R145; without it the window stays
  // enabled with nothing selected. R146 is never sent in either case.
  for (const bool breakAtNoAnswer : {false, true}) {
    SCOPED_TRACE(breakAtNoAnswer);
    main->SetBreakAtNoAnswer(breakAtNoAnswer);
    dialogs.entries.clear();
    sim->ClearTranscript();
    sim->SilenceCommand("R145");
    OpenAnalogOutputsWindow(false);
    Settle();
    EXPECT_EQ(dialogs.Texts('I'), QByteArrayList({StrError(Err::NoAnswer)}));
    EXPECT_FALSE(sim->Commands().contains("R146"));
    EXPECT_EQ(Window() != nullptr, !breakAtNoAnswer);
    if (Window()) {
      EXPECT_TRUE(Window()->Panel1->isEnabled());
      EXPECT_EQ(Window()->cbsignal[0]->currentIndex(), -1);
      Window()->close();
      Settle();
    }
    sim->UnsilenceAll();
  }
}

TEST_F(AoutWindow, ClosingTheWindowOrTheMainWindowMidTransferIsSafe) {
  TMidTransferCheck check;
  check.Open = OpenAnalogOutputsWindow;
  // Closing is triggered when the signal read or the signal write reaches the simulator. After
  // that the closing write W1478721 must never go out.
  check.Trigger = [](const QByteArray &command) {
    return command.startsWith("R145") || command.startsWith("W145");
  };
  check.NothingMore = [](const QByteArrayList &commands) { EXPECT_FALSE(commands.contains("W1478721")); };
  check.Wait = [this](int ticks) { WaitFor([] { return false; }, ticks); };
  ExpectClosingMidTransferIsSafe<TFormAout>(*sim, *glb, main, kTickMs, check);
}

TEST_F(AoutWindow, GermanButtonsFitTheFixedWindow) {
  OpenAnalogOutputsWindow(false);
  TFormAout *w = Window();
  QFile german(QString(VT_PROGRAM_DIR) + "/GERMAN_ZeduduZe.LNG");
  ASSERT_TRUE(german.open(QIODevice::ReadOnly));
  const QByteArrayList lines = german.readAll().split('\n');
  bool inSection = false;
  int applied = 0;
  // Only the lines of the [FormAout] section are applied. A line starting with '[' starts a new
  // section.
  for (QByteArray line : lines) {
    line = line.trimmed();
    if (line.startsWith('['))
      inSection = line == "[FormAout]";
    else if (inSection && ApplyLanguageLine(w, line))
      ++applied;
  }
  EXPECT_GT(applied, 10);
  EXPECT_EQ(w->BtRefresh->text(), "Aktualisieren");
  // The layout is activated so the widths checked are the ones the layout gives.
  w->Body()->layout()->activate();
  // Each button is at least as wide as its text needs, and its right edge stays inside the body.
  for (QPushButton *b : {w->BtExit, w->BtRefresh, w->BtStandard, w->BtSend}) {
    EXPECT_GE(b->width(), b->sizeHint().width()) << b->objectName().toStdString();
    EXPECT_LE(b->mapTo(w->Body(), QPoint(b->width(), 0)).x(), w->Body()->width())
        << b->objectName().toStdString();
  }
}
