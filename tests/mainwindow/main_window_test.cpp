// The main window: menu enabling by child windows, cascading, size rules, the remembered
// "Break at no answer", the reset of the stored settings, the status area driven by the
// link, the program information box, and quitting or deleting it during a transfer.
#include "ui/child_window.h"
#include "app/collect_texts_ui.h"
#include "ui/info_window.h"
#include "app/language.h"
#include "app/language_data.h"
#include "app/main_window.h"
#include "common/messages.h"
#include "common/str_holder.h"
#include "common/text_helpers.h"
#include "common/win1252.h"
#include "link_fixture.h"
#include <QAction>
#include <QDesktopServices>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QMdiArea>
#include <QProgressBar>
#include <QSet>
#include <QSettings>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <QUrl>
#include <memory>

namespace {

class TTestChild : public TChildWindow {
public:
  explicit TTestChild(const QString &name) : TChildWindow(name) { resize(200, 120); }
};

// Receives what the program hands to the desktop's browser.
class TUrlCatcher : public QObject {
  Q_OBJECT
public:
  QList<QUrl> urls;
public slots:
  void Open(const QUrl &url) { urls.append(url); }
};

// Empties the settings store, writes the empty state out and deletes its file, so every test
// starts as a first start; the remembered "Break at no answer" test relies on its default being
// on.
void ClearStore() {
  auto store = OpenSettingsStore();
  store->clear();
  store->sync();
  QFile::remove(store->fileName());
}

class MainWindowTest : public LinkFixture {
protected:
  // The store is cleared before the main window is built, because the window reads remembered
  // settings such as "Break at no answer" when it is constructed.
  void SetUp() override {
    LinkFixture::SetUp();
    ClearStore();
    SetLanguageParameters({});
    main = std::make_unique<TFormMain>(*glb);
  }

  // The main window goes first, then pending deferred deletions run, so children released with
  // deleteLater are gone before the language module and the link fixture are reset.
  void TearDown() override {
    main.reset();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ResetLanguageModule();
    LinkFixture::TearDown();
  }

  // Passing visible as false leaves the child hidden; the cascade test uses this to show that
  // hidden windows are skipped.
  TTestChild *AddChild(const QString &name, bool visible = true) {
    auto *child = new TTestChild(name);
    AddChildWindow(child);
    if (visible) child->show();
    return child;
  }

  // Runs the event loop until Timer1 has fired n more times.
  void Timer1Ticks(int n) {
    // The spy counts only timeouts emitted after it is made, so ticks from before the call never
    // count toward n.
    QSignalSpy spy(main->Timer1, &QTimer::timeout);
    while (spy.count() < n) glb->WaitPass();
  }

  std::unique_ptr<TFormMain> main;
};

TEST_F(MainWindowTest, FileAndPositionItemsFollowTheChildWindowsWithinATick) {
  int loads = 0;
  // Only loads are counted; the save opener is set so that both file items have something to run.
  main->SetOpener("AusDateiladen1", [&] { ++loads; });
  main->SetOpener("InDateispeichern1", [] {});
  main->show();
  const QStringList names = {"AusDateiladen1", "InDateispeichern1", "Anordnen1"};
  auto enabled = [&](bool expected) {
    for (const QString &name : names)
      EXPECT_EQ(main->MenuItem(name)->isEnabled(), expected) << name.toStdString();
  };
  // With no child window, one tick is enough for all three items to be disabled.
  Timer1Ticks(1);
  enabled(false);

  QPointer<TTestChild> child = AddChild("FormChild");
  Timer1Ticks(1);
  enabled(true);
  main->MenuItem("AusDateiladen1")->trigger();
  EXPECT_EQ(loads, 1);

  // After the only child closes, the next tick disables the items again.
  child->close();
  Timer1Ticks(1);
  enabled(false);
}

TEST_F(MainWindowTest, ClosingAWindowActivatesTheOneBelowIt) {
  main->show();
  QList<TTestChild *> children;
  for (const char *name : {"FormA", "FormB", "FormC", "FormD"}) children << AddChild(name);
  // Worked in D, B, A, then C: from the top, C, A, B, D.
  for (int i : {3, 1, 0, 2}) main->Mdi()->setActiveSubWindow(children[i]);
  // Closing C, the top window, activates A, the next one down; closing A then activates B, not D,
  // which lies below B.
  children[2]->close();
  QCoreApplication::processEvents();
  ASSERT_TRUE(main->Mdi()->activeSubWindow());
  EXPECT_EQ(main->Mdi()->activeSubWindow()->objectName(), "FormA");
  children[0]->close();
  QCoreApplication::processEvents();
  ASSERT_TRUE(main->Mdi()->activeSubWindow());
  EXPECT_EQ(main->Mdi()->activeSubWindow()->objectName(), "FormB");
}

// Under the mouse the exit button is drawn raised: its white caption must stay on a dark ground.
TEST_F(MainWindowTest, ExitCaptionStaysReadableUnderTheMouse) {
  main->show();
  QToolButton *exit = main->ToolButton("BtExit");
  exit->setEnabled(true);
  exit->setAttribute(Qt::WA_UnderMouse, true);
  // The grab is painted with WA_UnderMouse set, so it shows the hovered look; pixels with grey
  // above 200 count as light and below 110 as dark.
  const QImage image = exit->grab().toImage();
  int light = 0, dark = 0;
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x) {
      const int grey = qGray(image.pixel(x, y));
      if (grey > 200) ++light;
      if (grey < 110) ++dark;
    }
  EXPECT_GT(light, 20);       // the caption is there
  EXPECT_GT(dark, light * 3); // on a dark ground
}

TEST_F(MainWindowTest, CascadePlacesVisibleTagZeroWindowsWithTheGivenOneLast) {
  main->show();
  TTestChild *a = AddChild("FormA");
  TTestChild *b = AddChild("FormB");
  TTestChild *fixed = AddChild("FormFixed");
  // Tag 1 keeps this window out of the cascade, and the hidden one is skipped too; both keep their
  // positions.
  fixed->Tag = 1;
  fixed->move(300, 300);
  TTestChild *hidden = AddChild("FormHidden", false);
  hidden->move(150, 150);
  TTestChild *c = AddChild("FormC");

  // Windows are placed in the order they were added, with the given one last, stepping 20 px from
  // 0,0: a at 0,0, c at 20,20 and b at 40,40.
  main->CascadeWindows(b);
  EXPECT_EQ(a->pos(), QPoint(0, 0));
  EXPECT_EQ(c->pos(), QPoint(20, 20));
  EXPECT_EQ(b->pos(), QPoint(40, 40));
  EXPECT_EQ(fixed->pos(), QPoint(300, 300));
  EXPECT_EQ(hidden->pos(), QPoint(150, 150));

  // The window given last time stays at the end of the order; the new one follows it.
  ::CascadeWindows(a);
  EXPECT_EQ(c->pos(), QPoint(0, 0));
  EXPECT_EQ(b->pos(), QPoint(20, 20));
  EXPECT_EQ(a->pos(), QPoint(40, 40));

  // "Position" cascades around the active child window.
  Timer1Ticks(1);
  main->Mdi()->setActiveSubWindow(c);
  ASSERT_EQ(main->Mdi()->activeSubWindow(), c);
  // With c active, "Position" moves c to the end: b, a, c.
  main->MenuItem("Anordnen1")->trigger();
  EXPECT_EQ(b->pos(), QPoint(0, 0));
  EXPECT_EQ(a->pos(), QPoint(20, 20));
  EXPECT_EQ(c->pos(), QPoint(40, 40));
}

TEST_F(MainWindowTest, SizeSnapsToTheMinimumAndLabel1KeepsItsRightMargin) {
  main->show();
  // Each dimension snaps on its own to the scaled minimum of 695 by 430; for example, 1000 by 300
  // keeps the width and raises only the height.
  const struct {
    QSize asked;
    QSize expected;
  } cases[] = {
      {QSize(300, 200), QSize(ScaleToScreen(695), ScaleToScreen(430))},
      {QSize(1000, 300), QSize(1000, ScaleToScreen(430))},
      {QSize(500, 700), QSize(ScaleToScreen(695), 700)},
      {QSize(1000, 700), QSize(1000, 700)},
  };
  for (const auto &c : cases) {
    main->resize(c.asked);
    QCoreApplication::processEvents();
    EXPECT_EQ(main->size(), c.expected) << c.asked.width() << "x" << c.asked.height();
    // After every resize, Label1's right edge, mapped into main window coordinates, must stay 20
    // px from the window's right edge.
    const int labelRight = main->Label1->mapTo(main.get(), QPoint(main->Label1->width(), 0)).x();
    EXPECT_EQ(labelRight, main->width() - 20);
  }
}

TEST_F(MainWindowTest, BreakAtNoAnswerIsRememberedAcrossRuns) {
  EXPECT_TRUE(main->BreakAtNoAnswer()); // first start
  main->MnBreakNoanswerClick();
  // The free function sees the toggled value at once, before any new main window reads it back.
  EXPECT_FALSE(::BreakAtNoAnswer());
  main->close();

  main = std::make_unique<TFormMain>(*glb);
  EXPECT_FALSE(main->BreakAtNoAnswer());
  EXPECT_FALSE(main->MenuItem("MnBreakNoanswer")->isChecked());
  // Triggering the menu item turns the setting back on, and the third window below reads that
  // value.
  main->MenuItem("MnBreakNoanswer")->trigger(); // the menu click toggles it back
  main->close();

  main = std::make_unique<TFormMain>(*glb);
  EXPECT_TRUE(main->BreakAtNoAnswer());
}

TEST_F(MainWindowTest, ResetKeepsPathsPortAndPortMappingOnly) {
  auto fill = [] {
    auto store = OpenSettingsStore();
    store->setValue("Main/HexPath", "/fw/new.h20");
    store->setValue("Main/MeasPath", "/data/");
    store->setValue("Main/COM", "7");
    store->setValue("Main/MapPath", "/fw/new.map");
    store->setValue("Main/Language", "GERMAN");
    store->setValue("Main/languagefile", "german.lng");
    store->setValue("Main/Placement", QByteArray("xyz"));
    store->setValue("Adjustment/Placement", QByteArray("abc"));
    store->setValue("Termimal/Placement", QByteArray("def"));
    store->setValue("Ports/COM3", "/dev/pts/9");
  };
  auto snapshot = [] {
    auto store = OpenSettingsStore();
    QMap<QString, QString> values;
    for (const QString &key : store->allKeys()) values.insert(key, store->value(key).toString());
    return values;
  };

  fill();
  const auto before = snapshot();
  // Answering No to the question leaves every stored value as it was.
  dialogs.answers = {false};
  main->Cleanregistrysettings1Click();
  ASSERT_EQ(dialogs.Texts('Q'), QByteArrayList {StrQuest(2)});
  EXPECT_EQ(snapshot(), before);

  dialogs.answers = {true};
  main->MenuItem("Cleanregistrysettings1")->trigger();
  // Answering Yes keeps only the three path and port values under Main and the Ports group;
  // language, language file and every placement go.
  const QMap<QString, QString> expected = {{"Main/HexPath", "/fw/new.h20"},
                                           {"Main/MeasPath", "/data/"},
                                           {"Main/COM", "7"},
                                           {"Ports/COM3", "/dev/pts/9"}};
  EXPECT_EQ(snapshot(), expected);

  // No settings at all: the key is created again, empty.
  ClearStore();
  ASSERT_FALSE(MainKeyExists());
  dialogs.answers = {true};
  main->Cleanregistrysettings1Click();
  EXPECT_TRUE(MainKeyExists());
  EXPECT_TRUE(snapshot().isEmpty());
}

TEST_F(MainWindowTest, StatusAreaFollowsTheLink) {
  EXPECT_EQ(main->LabelRs232->text(), "-");
  EXPECT_EQ(main->shapers232in->BrushColor(), TFormMain::RxIdle());
  EXPECT_EQ(main->Shapers232out->BrushColor(), TFormMain::TxIdle());
  EXPECT_TRUE(main->gauge->isHidden());

  // Record each lamp's colour as the main window sets it (its own handlers run first).
  QList<QColor> rx, tx;
  QObject::connect(glb.get(), &TGlb::RxLampChanged, main.get(),
                   [&] { rx << main->shapers232in->BrushColor(); });
  QObject::connect(glb.get(), &TGlb::TxLampChanged, main.get(),
                   [&] { tx << main->Shapers232out->BrushColor(); });
  sim->AddHandler("XPING", [](const QByteArray &) { return TSimInstrument::TAnswer("PONG"); });

  // The label shows the byte 0xB0 of the title as "°".
  glb->BeginTransfer("Adjust\xB0", 3);
  EXPECT_EQ(main->LabelRs232->text(), QString::fromUtf8("Adjust°"));
  EXPECT_FALSE(main->gauge->isHidden());
  EXPECT_EQ(main->gauge->maximum(), 3);
  EXPECT_EQ(main->gauge->value(), 0);
  // Each StepProgress(-1) call advanced the gauge by one here, from 0 to 2.
  glb->StepProgress(-1);
  glb->StepProgress(-1);
  EXPECT_EQ(main->gauge->value(), 2);

  glb->SendCommand("XPING\r");
  EXPECT_EQ(glb->ReadAnswer(), "PONG");
  ASSERT_TRUE(WaitFor([&] { return !glb->RxLit && !glb->TxLit; }));
  // A single command and its answer light each lamp once and return it to its idle colour.
  EXPECT_EQ(tx, (QList<QColor> {TFormMain::TxLit(), TFormMain::TxIdle()}));
  EXPECT_EQ(rx, (QList<QColor> {TFormMain::RxLit(), TFormMain::RxIdle()}));

  glb->EndTransfer();
  EXPECT_EQ(main->LabelRs232->text(), "");
  EXPECT_TRUE(main->gauge->isHidden());

  // A transfer without steps shows no gauge.
  glb->BeginTransfer("Files", 0);
  EXPECT_TRUE(main->gauge->isHidden());
  glb->EndTransfer();
}

TEST_F(MainWindowTest, OpenersAreConnectedOnceAndReplaced) {
  int first = 0, second = 0;
  main->SetOpener("BtData", [&] { ++first; });
  EXPECT_TRUE(main->ToolButton("BtData")->isEnabled());
  // The second opener replaces the first, so the click runs only the second.
  main->SetOpener("BtData", [&] { ++second; });
  QTest::mouseClick(main->ToolButton("BtData"), Qt::LeftButton);
  EXPECT_EQ(first, 0);
  EXPECT_EQ(second, 1);
}

TEST_F(MainWindowTest, WaitCountsTimer1TicksAndEndsWhenTheWindowCloses) {
  QSignalSpy spy(main->Timer1, &QTimer::timeout);
  // Wait(3) returns after exactly three Timer1 ticks, even while the window is not shown.
  main->Wait(3);
  EXPECT_EQ(spy.count(), 3);

  main->show();
  spy.clear();
  // The single shot closes the window once the loop runs, so Wait(1000) ends early, after fewer
  // than 10 ticks.
  QTimer::singleShot(0, main.get(), [&] { main->close(); });
  main->Wait(1000);
  EXPECT_LT(spy.count(), 10);
}

TEST_F(MainWindowTest, ProginfoShowsTheProgramInformationBesideTheMainWindow) {
  main->show();
  main->setGeometry(100, 50, 900, 600);
  QCoreApplication::processEvents();
  const QRect frame = main->frameGeometry();
  QRect shown;
  QTimer poll;
  // The information box is modal, so trigger() blocks until it is closed; this poll records where
  // the box is shown and then rejects it, which lets trigger() return.
  QObject::connect(&poll, &QTimer::timeout, main.get(), [&] {
    if (TFormInfolist *info = InfoWindowInstance(); info && info->isVisible()) {
      shown = QRect(info->pos(), info->size()); // left is the frame's, width the window's
      info->reject();
    }
  });
  poll.start(5);
  main->MenuItem("Proginfo1")->trigger();
  poll.stop();

  // The box's right edge sits two thirds of the way across the frame; for a frame 900 wide that is
  // 600 px right of its left edge.
  EXPECT_EQ(shown.left() + shown.width(), frame.left() + qRound(frame.width() / 1.5));
  EXPECT_EQ(shown.top(), frame.top() + qRound(frame.height() / 3.0));
  const QByteArrayList lines = main->StrInfo->Strings();
  ASSERT_GE(lines.size(), 4);
  EXPECT_EQ(lines[0], "VantorTools NT");
  EXPECT_EQ(lines[1], "Version: 1.1,006");
  // The fourth line is a rule of 37 dashes, and the last line repeats Label1's text.
  EXPECT_EQ(lines[3], QByteArray(37, '-'));
  EXPECT_EQ(lines.last(), main->Label1->text().toLatin1());
}

TEST_F(MainWindowTest, WebAddressOpensFromLabelAndMenu) {
  TUrlCatcher catcher;
  // While the handler is set, http addresses opened through QDesktopServices go to the catcher's
  // Open slot; it is removed afterwards, so other tests get the default handling.
  QDesktopServices::setUrlHandler("http", &catcher, "Open");
  QTest::mouseClick(main->Label1, Qt::LeftButton);
  main->MenuItem("VisitQMRWeb1")->trigger();
  QDesktopServices::unsetUrlHandler("http");
  const QUrl expected(QString("http://") + main->Label1->text());
  EXPECT_EQ(catcher.urls, (QList<QUrl> {expected, expected}));
}

// The test platform starts no browser: the user is told, with the address to open.
TEST_F(MainWindowTest, WithoutABrowserTheAddressIsShown) {
  main->MenuItem("VisitQMRWeb1")->trigger();
  ASSERT_EQ(dialogs.Texts('E').size(), 1);
  // The dialog texts are byte strings, so the address is compared in its Windows-1252 form.
  EXPECT_TRUE(dialogs.Texts('E')[0].endsWith("http://" + ToCp1252(main->Label1->text())));
}

// A child window that reads from a silent instrument until it is told to stop.
class TSlowChild : public TChildWindow {
public:
  // Only a reference to the TGlb is kept, so the TGlb must outlive the child.
  explicit TSlowChild(TGlb &glb) : TChildWindow("FormSlow"), glb_(glb) {}
  // Runs up to 20 reads of 20 ticks each; returns RunTransfer's result.
  bool Read(const std::function<void(int)> &afterRead) {
    return RunTransfer(Body(), [&] {
      // The bracket has 0 steps, so no gauge is shown, and it stays open for the whole loop of
      // reads.
      TTransferBracket bracket(glb_, "Slow", 0);
      for (int i = 0; i < 20; ++i) {
        // The instrument is silent, so each ReadAnswer waits out its time without an answer.
        glb_.SendCommand("R148");
        glb_.ReadAnswer();
        afterRead(i);
      }
    });
  }

private:
  TGlb &glb_;
};

TEST_F(MainWindowTest, QuittingDuringATransferStopsItThenCloses) {
  sim->SetSilent(true);
  main->show();
  QPointer<TSlowChild> child = new TSlowChild(*glb);
  AddChildWindow(child);
  child->show();

  int readsAfterQuit = 0;
  bool quitRequested = false;
  // Closing the main window at read 1 sets Abort without breaking the loop: reads 2 to 19 still
  // run and call back, 18 in all, while the window stays visible.
  const bool finished = child->Read([&](int i) {
    if (quitRequested) {
      ++readsAfterQuit;
      EXPECT_TRUE(glb->Abort);
      EXPECT_TRUE(main->isVisible()); // not before the transfer has unwound
    }
    if (i == 1) {
      main->close();
      quitRequested = true;
    }
  });
  // The cut-short transfer returns false and leaves the link no longer busy; only then does the
  // window close, and the child is deleted with the deferred deletions.
  EXPECT_FALSE(finished);
  EXPECT_FALSE(glb->Busy);
  EXPECT_EQ(readsAfterQuit, 18);
  EXPECT_TRUE(WaitFor([&] { return !main->isVisible(); }));
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_TRUE(child.isNull());
}

TEST_F(MainWindowTest, DeletingTheMainWindowDuringATransferLeavesTheChildToFinish) {
  sim->SetSilent(true);
  main->show();
  QPointer<TSlowChild> child = new TSlowChild(*glb);
  AddChildWindow(child);
  child->show();

  const bool finished = child->Read([&](int i) {
    // Destroying the main window during the first read clears the instance, and the free "Break at
    // no answer" setting is on once the transfer is over.
    if (i == 0) main.reset();
  });
  EXPECT_FALSE(finished);
  EXPECT_EQ(TFormMain::Instance(), nullptr);
  EXPECT_TRUE(::BreakAtNoAnswer());
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_TRUE(child.isNull());
}

} // namespace

#include "main_window_test.moc"

// Every registered window's texts, collected the way scripts/language-files does it, are
// exactly the texts of the shipped English file: a window added without its texts, or texts
// left behind by a removed one, show up here.
TEST_F(MainWindowTest, CollectedTextsOfEveryWindowAreTheShippedEnglishOnes) {
  QTemporaryDir dir;
  ResetLanguageModule();
  // The -CL parameter and a missing language file make the child windows write their texts as they
  // are shown.
  SetLanguageParameters({"-CL", "-L" + dir.filePath("none.lng")});
  const QString collected = dir.filePath("collected.lng");
  main->show(); // child windows collect as they are shown
  ASSERT_TRUE(CollectAllWindowTexts(*main, collected));
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

  const auto keys = [](const QByteArray &text) {
    QSet<QByteArray> keys;
    // A key is the section name, a colon and the text before "="; for a line without "=", indexOf
    // returns -1 and left(-1) keeps the whole line.
    for (const TLanguageSection &section : ParseLanguageText(text))
      for (const QByteArray &line : section.Lines) keys << section.Name + ":" + line.left(line.indexOf('='));
    return keys;
  };
  QFile shipped(QString(VT_PROGRAM_DIR) + "/ENGLISH_ZeduduZe.LNG");
  ASSERT_TRUE(shipped.open(QIODevice::ReadOnly));
  QFile own(collected);
  ASSERT_TRUE(own.open(QIODevice::ReadOnly));
  QSet<QByteArray> expected = keys(own.readAll());
  expected.remove("FormInfolist:Label1.Caption"); // the info window's own text, not a window text
  const QSet<QByteArray> actual = keys(shipped.readAll());
  const auto sorted = [](const QSet<QByteArray> &set) {
    QByteArrayList list(set.begin(), set.end());
    std::sort(list.begin(), list.end());
    return list.join(' ').toStdString();
  };
  // Both differences must be empty: a key that is only collected or only shipped is printed, in
  // sorted order, in the failure message.
  EXPECT_EQ(sorted(expected - actual), "") << "collected, not shipped";
  EXPECT_EQ(sorted(actual - expected), "") << "shipped, not collected";
}
