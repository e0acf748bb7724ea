// The communication diagnostic window: it shows the link's commands and answers only while
// it is visible, keeps its log when closed, and survives going away in the middle of an
// exchange.
#include "app/main_window.h"
#include "common/text_helpers.h"
#include "linkwindows/diagnostic_window.h"
#include "link_fixture.h"
#include <QMdiSubWindow>
#include <QPlainTextEdit>

namespace {

class Diagnostic : public LinkFixture {
protected:
  void SetUp() override {
    LinkFixture::SetUp();
    main = std::make_unique<TFormMain>(*glb);
    main->show();
  }
  void TearDown() override {
    main.reset();
    LinkFixture::TearDown();
  }

  // One exchange through the link, as every table window does it.
  QByteArray Exchange(const QByteArray &command) {
    glb->SendCommand(command + '\r');
    return glb->ReadAnswer();
  }

  static QStringList Log(const TFormDiagnostic *w) {
    const QString text = w->Memo1->toPlainText();
    return text.isEmpty() ? QStringList() : text.split('\n');
  }

  std::unique_ptr<TFormMain> main;
};

TEST_F(Diagnostic, ShowsTheExchangesOnlyWhileVisibleAndKeepsTheLog) {
  sim->State.Identity = "QMR 23\xB0"
                        "C";
  TFormDiagnostic *w = DiagnosticWindow(*glb);
  EXPECT_FALSE(w->isVisible()); // created hidden
  Exchange("R001");

  ShowDiagnosticWindow();
  EXPECT_EQ(DiagnosticWindow(*glb), w);
  EXPECT_TRUE(w->isVisible());
  EXPECT_TRUE(w->isWindow());
  EXPECT_FALSE(qobject_cast<QMdiSubWindow *>(w->parentWidget())); // not a child window
  EXPECT_EQ(w->windowTitle(), "Communication diagnostic");
  EXPECT_EQ(w->size(), QSize(ScaleToScreen(495), ScaleToScreen(442)));
  EXPECT_EQ(Exchange("R001"), sim->State.Identity);
  sim->SetSilent(true);
  Exchange("R002");
  sim->SetSilent(false);
  EXPECT_EQ(Log(w), (QStringList {"R001", QString::fromUtf8("QMR 23°C"), "R002"}));

  w->close(); // only hides it
  EXPECT_EQ(DiagnosticWindow(*glb), w);
  EXPECT_FALSE(w->isVisible());
  EXPECT_FALSE(glb->LogVisible());
  Exchange("R001");
  ShowDiagnosticWindow();
  EXPECT_EQ(Log(w).size(), 3);
  Exchange("R003");
  EXPECT_EQ(Log(w).mid(3), (QStringList {"R003", "?"}));
}

TEST_F(Diagnostic, ClosingDiagnosticAndMainWindowWhileAnAnswerIsAwaited) {
  ShowDiagnosticWindow();
  QPointer<TFormDiagnostic> w = DiagnosticWindow(*glb);
  sim->SetAnswerDelay(20);
  QObject::connect(sim.get(), &TSimInstrument::CommandReceived, main.get(), [&] {
    w->close();
    main->close();
    main.reset(); // owns the diagnostic window
  });
  Exchange("R001"); // closing the main window may cut the wait short
  EXPECT_FALSE(main);
  EXPECT_FALSE(w);
  EXPECT_FALSE(glb->LogVisible());
  glb->Abort = false; // as the next transfer's start does
  EXPECT_EQ(Exchange("R001"), sim->State.Identity);
}

} // namespace
