// The options window: binding, the no-answer paths, the reset-and-send opener and closing
// in the middle of a transfer.
#include "app/main_window.h"
#include "close_mid_transfer.h"
#include "common/messages.h"
#include "common/text_helpers.h"
#include "link_fixture.h"
#include "tables/options_window.h"
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTest>
#include <QTimer>

namespace {
// Adds a main window on top of the simulated link. Tests switch its break-at-no-answer choice, and
// the mid-transfer check may reset `main` and build it again.
class OptionsWindow : public LinkFixture {
protected:
  // The link fixture has to run first: it creates glb, which is null until then and which
  // TFormMain takes by reference.
  void SetUp() override {
    LinkFixture::SetUp();
    main = std::make_unique<TFormMain>(*glb);
  }
  // Any options window still in its instance slot is deleted before the main window goes. The
  // deferred deletions are then delivered so that nothing is left pointing at glb when the link
  // fixture resets it.
  void TearDown() override {
    if (TFormOption *w = InstanceSlot<TFormOption>()) delete w;
    main.reset();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    LinkFixture::TearDown();
  }
  // Null once the window has closed and been deleted, so tests call this again after Settle
  // instead of keeping a pointer.
  TFormOption *Window() { return InstanceSlot<TFormOption>(); }
  // Runs the event loop until posted deletions have happened.
  void Settle() {
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // processEvents alone does not deliver DeferredDelete events posted at this loop level, so
    // they are sent explicitly first.
    QCoreApplication::processEvents();
  }

  // Held by unique_ptr so that mode 2 of the mid-transfer check can delete the main window
  // mid-read and recreate it for the next round.
  std::unique_ptr<TFormMain> main;
};
} // namespace

// Only parameter 182 is set before opening. The serial fields come from the simulator's unchanged
// state, and every other value checked here has to come from that state as read by the window.
TEST_F(OptionsWindow, RefreshShowsTheInstrumentsValues) {
  sim->State.Parameters[182] = "010001000001000C01";
  // false opens the window and reads into it. true, used further down, is the reset-and-send
  // opener, which leaves no window behind.
  OpenOptionsWindow(false);
  TFormOption *w = Window();
  ASSERT_TRUE(w);
  EXPECT_EQ(w->windowTitle(), "Options");
  EXPECT_EQ(w->EditSernr->text(), "KRWC-0123");
  EXPECT_EQ(w->EditSernrint->text(), "05030123");
  EXPECT_EQ(w->EditTyp->currentText(), "D Dryer");
  EXPECT_TRUE(w->cbSo2->isChecked() && w->cbH2s->isChecked() && w->cbAout->isChecked());
  EXPECT_FALSE(w->cbCOHoch->isChecked() || w->cbNO2->isChecked() || w->cbHC->isChecked() ||
               w->cbBCInterf->isChecked());
  EXPECT_EQ(w->EditStartup->value(), 120);
  EXPECT_TRUE(w->Panel1->isEnabled());
  EXPECT_TRUE(w->ReadComplete());
  EXPECT_TRUE(dialogs.entries.isEmpty());
  // These are lower bounds scaled to the screen, so a larger font or scale may grow the window
  // without failing the test.
  EXPECT_GE(w->height(), ScaleToScreen(340));
  EXPECT_GE(w->width(), ScaleToScreen(300));
}

// The keys are typed rather than set with setText, so the field's own key handling applies.
// Lowercase input comes out upper-cased, and the numeric field follows each edit: the test expects
// KRNN-9998 to give 20129998.
TEST_F(OptionsWindow, TypedSerialIsUpperCasedAndShownAsNumber) {
  OpenOptionsWindow(false);
  TFormOption *w = Window();
  w->EditSernr->setFocus();
  w->EditSernr->selectAll();
  QTest::keyClicks(w->EditSernr, "nn9998"); // the fixed "KR" and "-" are stepped over
  EXPECT_EQ(w->EditSernr->text(), "KRNN-9998");
  EXPECT_EQ(w->EditSernrint->text(), "20129998");
  w->EditSernr->selectAll();
  QTest::keyClicks(w->EditSernr, "wg0123"); // G is no month letter
  EXPECT_EQ(w->EditSernrint->text(), "00000000");
}

// The controls are set to the values the refresh test read, so the writes to 181 and 182 must
// reproduce those strings. The transcript also fixes the order: the leading command, then 181, 182
// and 184, each ended by a carriage return.
TEST_F(OptionsWindow, SendWritesTheControlsAsTheInstrumentExpects) {
  OpenOptionsWindow(false);
  TFormOption *w = Window();
  w->EditSernr->setText("KRWC-0123");
  w->EditTyp->setCurrentIndex(1);
  for (QCheckBox *box : {w->cbCOHoch, w->cbNO2, w->cbHC, w->cbBCInterf}) box->setChecked(false);
  for (QCheckBox *box : {w->cbSo2, w->cbH2s, w->cbAout}) box->setChecked(true);
  w->EditStartup->setValue(120);
  // Cleared after opening, so only the send's commands are compared and the opening read is left
  // out.
  sim->ClearTranscript();
  QTest::mouseClick(w->BtSend, Qt::LeftButton);
  EXPECT_EQ(sim->Received(), "HFAYNUZ795\rW18105030123\rW182010001000001000C01\rW18489031\r");
  EXPECT_FALSE(sim->Received().contains("W904"));
  EXPECT_TRUE(dialogs.entries.isEmpty());
}

// A serial with no text form leaves the text field at its blanks. The send must pass the numeric
// value through unchanged instead of rebuilding it from that empty text.
TEST_F(OptionsWindow, SendAfterReadingASerialBeyondTheLetterTablesKeepsIt) {
  sim->State.Parameters[181] = "21030001";
  OpenOptionsWindow(false);
  TFormOption *w = Window();
  EXPECT_EQ(w->EditSernrint->text(), "21030001");
  EXPECT_EQ(w->EditSernr->displayText(), "KR..-...."); // no text form for year 21
  w->cbHC->setChecked(true);
  w->BtSendClick();
  EXPECT_EQ(sim->State.Parameters[181], "21030001");
  EXPECT_TRUE(sim->Commands().contains("W18121030001"));
}

// Each round resets what the round before left: dialogs, transcript, silence and the window. When
// R181 gets no answer, the window never asks for R182, shows exactly one NoAnswer info and frees
// the link. It stays open only when breaking at no answer is off.
TEST_F(OptionsWindow, NoAnswerToTheSerialReadClosesOnlyWithBreakAtNoAnswer) {
  for (const bool breakAtNoAnswer : {true, false}) {
    SCOPED_TRACE(breakAtNoAnswer);
    main->SetBreakAtNoAnswer(breakAtNoAnswer);
    dialogs.entries.clear();
    sim->ClearTranscript();
    sim->SilenceCommand("R181");
    OpenOptionsWindow(false);
    // Lets the no-answer handling and any deferred deletion finish before the window's presence is
    // checked.
    Settle();
    EXPECT_EQ(dialogs.entries.size(), 1);
    EXPECT_EQ(dialogs.Texts('I'), QByteArrayList({StrError(Err::NoAnswer)}));
    EXPECT_FALSE(sim->Commands().contains("R182"));
    EXPECT_FALSE(glb->Busy);
    EXPECT_EQ(Window() != nullptr, !breakAtNoAnswer);
    if (Window()) {
      EXPECT_TRUE(Window()->Panel1->isEnabled());
      EXPECT_EQ(Window()->EditSernrint->text(), ""); // nothing taken from the failed answer
      Window()->close();
      Settle();
    }
    // Answers to R181 are turned back on so that the next round opens under the same conditions.
    sim->UnsilenceAll();
  }
}

// R181 is silenced only after opening, so the opening read is answered. Unlike a failed read, a
// failed write keeps the window open even with the setting on, and the transcript shows the send
// stops after the unanswered 181 write.
TEST_F(OptionsWindow, NoAnswerToTheSerialWriteKeepsTheWindowOpen) {
  main->SetBreakAtNoAnswer(true);
  OpenOptionsWindow(false);
  sim->SilenceCommand("W181");
  sim->ClearTranscript();
  Window()->BtSendClick();
  Settle();
  ASSERT_TRUE(Window());
  EXPECT_TRUE(Window()->Panel1->isEnabled());
  EXPECT_EQ(dialogs.Texts('I'), QByteArrayList({StrError(Err::NoAnswer)}));
  EXPECT_EQ(sim->Commands(), QByteArrayList({"HFAYNUZ795", "W18105030123"}));
}

// The opener reads 181 and 182, leaves no window, then sends the leading command again and writes
// 181, 182 and 184. Whether options were cleared while the serial and analog output were kept is
// judged only by the expected 182 string.
TEST_F(OptionsWindow, ResetAndSendClearsTheOptionsKeepsSerialAndAnalogOutputAndReleases) {
  sim->State.Parameters[181] = "20129998";
  sim->State.Parameters[182] = "01010101010101FF01";
  OpenOptionsWindow(true);
  EXPECT_FALSE(Window());
  Settle();
  EXPECT_EQ(sim->Commands(), QByteArrayList({"HFAYNUZ795", "R181", "R182", "HFAYNUZ795", "W18120129998",
                                             "W182000000000000000601", "W18489031"}));
  EXPECT_EQ(sim->State.Parameters[182], "000000000000000601");
  EXPECT_TRUE(dialogs.entries.isEmpty());
}

// An empty entry makes the simulator silent for everything. "R182" lets 181 be read but not 182.
// In all four combinations no W command may go out, and the parameters must stay as they were.
TEST_F(OptionsWindow, ResetAndSendSendsNothingAfterAnIncompleteRead) {
  for (const QByteArray &silenced : {QByteArray(""), QByteArray("R182")}) {
    for (const bool breakAtNoAnswer : {true, false}) {
      SCOPED_TRACE(silenced.constData());
      SCOPED_TRACE(breakAtNoAnswer);
      main->SetBreakAtNoAnswer(breakAtNoAnswer);
      sim->ClearTranscript();
      // UnsilenceAll and SetSilent run on every round so that silence from the round before cannot
      // carry over. In the "R182" rounds, SetSilent(false) turns the global silence off.
      sim->UnsilenceAll();
      sim->SetSilent(silenced.isEmpty());
      if (!silenced.isEmpty()) sim->SilenceCommand(silenced);
      const auto before = sim->State.Parameters;
      OpenOptionsWindow(true);
      EXPECT_FALSE(Window());
      Settle();
      for (const QByteArray &command : sim->Commands())
        EXPECT_FALSE(command.startsWith('W')) << command.constData();
      EXPECT_EQ(sim->State.Parameters, before);
      EXPECT_FALSE(glb->Busy);
    }
  }
}

// Closing is triggered during the answer to a 181 read or write. Afterwards the only command that
// must not appear is the 184 write of a send. Wait passes a condition that is never true, so it
// just runs the event loop for the given number of ticks.
TEST_F(OptionsWindow, ClosingOrDeletingTheMainWindowMidTransferIsSafe) {
  TMidTransferCheck check;
  check.Open = OpenOptionsWindow;
  check.Trigger = [](const QByteArray &command) {
    return command.startsWith("R181") || command.startsWith("W181");
  };
  check.NothingMore = [](const QByteArrayList &commands) { EXPECT_FALSE(commands.contains("W18489031")); };
  check.Wait = [this](int ticks) { WaitFor([] { return false; }, ticks); };
  ExpectClosingMidTransferIsSafe<TFormOption>(*sim, *glb, main, kTickMs, check);
}
