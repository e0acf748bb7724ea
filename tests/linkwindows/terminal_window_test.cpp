// The terminal against the simulated instrument: what a send puts on the wire, into the
// transcript and into the history, what it shows of the bytes received, and that it leaves
// the port alone while another window is active.
#include "ui/child_window.h"
#include "app/main_window.h"
#include "linkwindows/terminal_window.h"
#include "link_fixture.h"
#include <QComboBox>
#include <QLineEdit>
#include <QMdiArea>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>

namespace {

class Terminal : public LinkFixture {
protected:
  void SetUp() override {
    LinkFixture::SetUp();
    main = std::make_unique<TFormMain>(*glb);
    main->resize(1000, 700);
    main->show();
    main->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(main.get()));
    OpenTerminalWindow();
    ASSERT_TRUE(Window());
    ASSERT_TRUE(Window()->IsActiveTerminal());
  }

  void TearDown() override {
    main.reset();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    LinkFixture::TearDown();
  }

  static TFormTerminal *Window() { return InstanceSlot<TFormTerminal>(); }

  static QStringList Transcript() {
    const QString text = Window()->Memo->toPlainText();
    return text.isEmpty() ? QStringList() : text.split('\n');
  }

  static QStringList History() {
    QStringList out;
    for (int i = 0; i < Window()->EditInput->count(); ++i) out << Window()->EditInput->itemText(i);
    return out;
  }

  // Polls until the instrument's bytes have been read and a CR has come with them.
  bool PollUntilShown(const QString &line) {
    return WaitFor([&] {
      Window()->Timer1Timer();
      return Transcript().contains(line);
    });
  }

  // Another child window takes the focus away from the terminal.
  TChildWindow *ActivateOther() {
    auto *other = new TChildWindow("Other");
    AddChildWindow(other);
    other->show();
    main->Mdi()->setActiveSubWindow(other);
    return other;
  }

  std::unique_ptr<TFormMain> main;
};

TEST_F(Terminal, SendKeepsAHistoryAndWritesTheLineAsTyped) {
  struct Case {
    const char *name;
    QStringList typed;
    QStringList history; // newest first
    QByteArray wire;     // what the instrument received
  };
  const Case cases[] = {
      {"A, B, A", {"A", "B", "A"}, {"A", "B", "A"}, "A\rB\rA\r"},
      {"the same twice", {"R001", "R001"}, {"R001"}, "R001\rR001\r"},
      {"empty input: CR alone", {""}, {""}, "\r"},
      {"Windows-1252 bytes", {QString::fromUtf8("W12°€")}, {QString::fromUtf8("W12°€")}, "W12\xB0\x80\r"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    Window()->EditInput->clear();
    Window()->Memo->clear();
    sim->ClearTranscript();
    QStringList expectedTranscript;
    for (const QString &text : c.typed) {
      Window()->EditInput->setEditText(text);
      Window()->BtSenden->click();
      expectedTranscript << "< " + text;
      // The whole line is selected, so the next typing replaces it.
      EXPECT_EQ(Window()->EditInput->lineEdit()->selectedText(), text);
    }
    EXPECT_EQ(History(), c.history);
    EXPECT_EQ(Transcript(), expectedTranscript);
    ASSERT_TRUE(WaitFor([&] { return sim->Received() == c.wire; }));
  }
}

TEST_F(Terminal, EnterSendsAndTheAnswerIsShownLineByLine) {
  QTest::keyClicks(Window()->EditInput, "R001");
  QTest::keyClick(Window()->EditInput, Qt::Key_Return);
  ASSERT_TRUE(PollUntilShown("> QMR VANTOR NT V1.10"));
  EXPECT_EQ(Transcript(), (QStringList {"< R001", "> QMR VANTOR NT V1.10"}));
  EXPECT_EQ(History(), QStringList {"R001"});

  // A line is shown once its CR arrives, converted from Windows-1252; the rest waits.
  sim->Inject("abc\r23\xB0");
  ASSERT_TRUE(PollUntilShown("> abc"));
  EXPECT_EQ(Window()->PendingLine(), "23\xB0");
  sim->Inject("C\r");
  ASSERT_TRUE(PollUntilShown(QString::fromUtf8("> 23°C")));
  EXPECT_EQ(Window()->PendingLine(), "");
}

TEST_F(Terminal, AnotherActiveWindowDisablesTheInputAndLeavesTheBytesToTheLink) {
  EXPECT_TRUE(Window()->Timer1->isActive());
  EXPECT_EQ(Window()->Timer1->interval(), 100);
  ActivateOther();
  sim->Inject("first\r");
  ASSERT_TRUE(WaitFor([&] { return glb->Serial.DataAvailable(); }));
  Window()->Timer1Timer();
  EXPECT_FALSE(Window()->BtSenden->isEnabled());
  EXPECT_FALSE(Window()->EditInput->isEnabled());
  EXPECT_TRUE(Window()->ButtonSERVICE->isEnabled());
  // The service button does nothing while the terminal is not the active window.
  Window()->ButtonSERVICE->click();
  EXPECT_EQ(glb->ReadAnswer(), "first"); // still waiting in the driver for the link
  EXPECT_TRUE(Transcript().isEmpty());
  EXPECT_TRUE(sim->Commands().isEmpty());

  sim->Inject("meanwhile\r");
  ASSERT_TRUE(WaitFor([&] { return glb->Serial.DataAvailable(); }));
  main->Mdi()->setActiveSubWindow(Window());
  Window()->Timer1Timer();
  EXPECT_TRUE(Window()->BtSenden->isEnabled());
  EXPECT_TRUE(Window()->EditInput->isEnabled());
  EXPECT_EQ(Transcript(), QStringList {"> meanwhile"});
}

TEST_F(Terminal, ServiceButtonSendsTheLoginWithoutTouchingTheHistory) {
  Window()->EditInput->setEditText("R148");
  Window()->ButtonSERVICE->click();
  ASSERT_TRUE(PollUntilShown("> SERVICE"));
  EXPECT_EQ(Transcript(), (QStringList {"< HFAYNUZ795", "> SERVICE"}));
  EXPECT_EQ(sim->Commands(), QByteArrayList {"HFAYNUZ795"});
  EXPECT_TRUE(History().isEmpty());
  EXPECT_EQ(Window()->EditInput->currentText(), "R148");
}

TEST_F(Terminal, OpenerKeepsOneInstance) {
  TFormTerminal *first = Window();
  ActivateOther();
  OpenTerminalWindow();
  EXPECT_EQ(Window(), first);
  EXPECT_TRUE(first->IsActiveTerminal());
  EXPECT_EQ(first->windowTitle(), "Terminal");
  first->close();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_FALSE(Window());
}

TEST_F(Terminal, ClosingTerminalAndMainWindowWhileLinesArrive) {
  // The instrument keeps talking while the terminal shows it; the windows go away in the
  // middle of it.
  QTimer stream;
  QObject::connect(&stream, &QTimer::timeout, [&] { sim->Inject("line\r"); });
  stream.start(1);
  ASSERT_TRUE(PollUntilShown("> line"));
  QObject::connect(sim.get(), &TSimInstrument::CommandReceived, main.get(), [&] {
    Window()->close();
    main->close();
    main.reset();
  });
  Window()->EditInput->setEditText("R001");
  Window()->BtSenden->click();
  ASSERT_TRUE(WaitFor([&] {
    if (Window()) Window()->Timer1Timer();
    return !main;
  }));
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_FALSE(Window());
  // The link goes on working (closing the main window asked transfers to stop; the next
  // transfer's start clears that).
  stream.stop();
  glb->Abort = false;
  ASSERT_TRUE(WaitFor([&] {
    glb->FlushInput();
    return !glb->Serial.DataAvailable();
  }));
  glb->SendCommand("R001\r");
  EXPECT_EQ(glb->ReadAnswer(), sim->State.Identity);
}

} // namespace
