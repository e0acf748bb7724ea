// The paths dialog, the automatic-mode banner and the info window, driven offscreen. The
// modal windows are run for real; a polling timer acts on them once they are up.
#include "app/autoinfo_window.h"
#include "ui/info_window.h"
#include "app/paths_dialog.h"
#include "dialog_recorder.h"
#include "link/glb.h"
#include "link/settings.h"
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFontMetrics>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <algorithm>
#include <functional>
#include <gtest/gtest.h>

namespace {

// Calls `open`, which runs a modal window of class W, and acts on that window once it is
// the active modal widget. A window that does not close after the action is closed here
// so that a failing test cannot hang; `closedByAction` then reports false.
template <class W> struct ModalDriver {
  // Set when act has run. If it stays false, no modal window of class W ever became active.
  bool acted = false;
  // Starts true. Only the fallback reject clears it.
  bool closedByAction = true;

  // The timer has to be running before open(), because open blocks inside the modal window's own
  // event loop, and that nested loop is what delivers the timer's ticks. poll and the captured
  // locals all end when Run returns.
  void Run(const std::function<void()> &open, const std::function<void(W &)> &act) {
    int pollsAfterAct = 0;
    QTimer poll;
    // A 5 ms interval with the 100-poll limit below gives the window about 500 ms to close after
    // the action before it is rejected.
    poll.setInterval(5);
    QObject::connect(&poll, &QTimer::timeout, [&] {
      auto *window = qobject_cast<W *>(QApplication::activeModalWidget());
      // Ticks with no modal window, or with a window of another class on top, do nothing.
      if (!window) return;
      if (!acted) {
        acted = true;
        act(*window);
      } else if (++pollsAfterAct > 100) {
        closedByAction = false;
        // reject ends the modal loop, so open() returns and a failing test cannot hang.
        window->reject();
      }
    });
    poll.start();
    open();
  }
};

// Reads the persisted value from the Main group of the store, so tests check what was written as
// well as what is in glb.Settings.
QString StoredValue(const QString &key) { return OpenSettingsStore()->value("Main/" + key).toString(); }

// Gives the raw file contents, or an empty array when the file cannot be opened. Used to show that
// cancelling leaves the store byte for byte as it was.
QByteArray StoreBytes() {
  QFile file(OpenSettingsStore()->fileName());
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Each test starts with no store file and the same old paths in glb.Settings. Tests that expect
// the paths to be persisted create the store first.
class PathsDialogTest : public ::testing::Test {
protected:
  void SetUp() override {
    ASSERT_TRUE(folders.isValid());
    QFile::remove(OpenSettingsStore()->fileName());
    glb.Settings.HexPath = "/old/prog/fw.h20";
    glb.Settings.MeasPath = "/old/Daten/";
    glb.Settings.MapPath = "/old/prog/fw.map";
  }

  // Writes a Main/COM value so that a Main key exists. The dialog persists paths only when it
  // does, as the last test in this group shows.
  void CreateStore() {
    auto store = OpenSettingsStore();
    store->setValue("Main/COM", "1");
    store->sync();
    ASSERT_TRUE(MainKeyExists());
  }

  // Opens the dialog from the menu's entry point and lets `act` work the dialog.
  bool Run(const std::function<void(TformFiledialog &)> &act) {
    ModalDriver<TformFiledialog> driver;
    bool accepted = false;
    driver.Run([&] { accepted = RunPathsDialog(glb); }, act);
    EXPECT_TRUE(driver.acted);
    // Both driver checks are made here, so each test deals only with its own action and the
    // dialog's result.
    EXPECT_TRUE(driver.closedByAction);
    return accepted;
  }

  // Creates the folder on disk, because a browsed folder that does not exist is not kept.
  QString Folder(const QString &name) {
    const QString path = folders.filePath(name);
    QDir().mkpath(path);
    return path;
  }

  QTemporaryDir folders;
  TGlb glb;
  TDialogRecorder dialogs;
};

// The browse callbacks are replaced before the buttons are triggered, so no native file dialog
// opens. The folder callback records the start folder it was offered, which must be the current
// measured-data path. The map path is never touched and must be stored unchanged.
TEST_F(PathsDialogTest, FolderChosenWithBrowseIsStoredWithTheFileField) {
  CreateStore();
  const QString chosen = Folder("measured");
  QString offeredStart;
  const bool accepted = Run([&](TformFiledialog &d) {
    EXPECT_EQ(d.editHexfile->text(), "/old/prog/fw.h20");
    EXPECT_EQ(d.EditMessdatenpfad->text(), "/old/Daten/");
    d.ChooseFolder = [&](QWidget *, const QString &start) {
      offeredStart = start;
      return chosen;
    };
    d.ChooseHexFile = [](QWidget *, const QString &) { return QString("/new/prog/other.h20"); };
    d.FolderBrowse->trigger();
    d.HexfileBrowse->trigger();
    QTest::mouseClick(d.BtOk, Qt::LeftButton);
  });
  EXPECT_TRUE(accepted);
  EXPECT_EQ(offeredStart, "/old/Daten/");
  EXPECT_EQ(glb.Settings.MeasPath, chosen);
  EXPECT_EQ(glb.Settings.HexPath, "/new/prog/other.h20");
  EXPECT_EQ(StoredValue("MeasPath"), chosen);
  EXPECT_EQ(StoredValue("HexPath"), "/new/prog/other.h20");
  EXPECT_EQ(StoredValue("MapPath"), "/old/prog/fw.map");
}

// Only a folder that the browse button chose and that exists replaces the stored one; the
// file field is taken as typed.
TEST_F(PathsDialogTest, FolderNotChosenWithBrowseKeepsThePreviousOne) {
  CreateStore();
  const QString typed = Folder("typed");
  const QString missing = folders.filePath("does-not-exist");
  const bool accepted = Run([&](TformFiledialog &d) {
    d.ChooseFolder = [&](QWidget *, const QString &) { return missing; };
    d.FolderBrowse->trigger();
    d.ChooseFolder = [](QWidget *, const QString &) { return QString(); }; // browse cancelled
    d.FolderBrowse->trigger();
    // An empty HEX choice leaves the field alone, and the field is then overwritten by typing.
    d.ChooseHexFile = [](QWidget *, const QString &) { return QString(); };
    d.HexfileBrowse->trigger();
    d.EditMessdatenpfad->setText(typed);
    d.editHexfile->setText("/typed/fw.h20");
    QTest::mouseClick(d.BtOk, Qt::LeftButton);
  });
  EXPECT_TRUE(accepted);
  EXPECT_EQ(glb.Settings.MeasPath, "/old/Daten/");
  EXPECT_EQ(glb.Settings.HexPath, "/typed/fw.h20");
  EXPECT_EQ(StoredValue("MeasPath"), "/old/Daten/");
  EXPECT_EQ(StoredValue("HexPath"), "/typed/fw.h20");
}

// Cancelling after a browse and an edit must keep the old paths in glb.Settings and leave the
// store file byte for byte as it was.
TEST_F(PathsDialogTest, CancelChangesAndWritesNothing) {
  CreateStore();
  const QByteArray before = StoreBytes();
  const QString chosen = Folder("measured");
  const bool accepted = Run([&](TformFiledialog &d) {
    d.ChooseFolder = [&](QWidget *, const QString &) { return chosen; };
    d.FolderBrowse->trigger();
    d.editHexfile->setText("/typed/fw.h20");
    QTest::mouseClick(d.BtCancel, Qt::LeftButton);
  });
  EXPECT_FALSE(accepted);
  EXPECT_EQ(glb.Settings.MeasPath, "/old/Daten/");
  EXPECT_EQ(glb.Settings.HexPath, "/old/prog/fw.h20");
  EXPECT_EQ(StoreBytes(), before);
}

// No CreateStore here, so no Main key exists. glb.Settings takes the new paths, but the dialog
// must not create the key.
TEST_F(PathsDialogTest, WithoutASettingsKeyThePathsLiveOnlyForTheRun) {
  const QString chosen = Folder("measured");
  const bool accepted = Run([&](TformFiledialog &d) {
    d.ChooseFolder = [&](QWidget *, const QString &) { return chosen; };
    d.FolderBrowse->trigger();
    d.editHexfile->setText("/typed/fw.h20");
    QTest::keyClick(&d, Qt::Key_Return); // the default button
  });
  EXPECT_TRUE(accepted);
  EXPECT_EQ(glb.Settings.MeasPath, chosen);
  EXPECT_EQ(glb.Settings.HexPath, "/typed/fw.h20");
  EXPECT_FALSE(MainKeyExists());
}

class InfoWindowTest : public ::testing::Test {
protected:
  // Deletes an info window a test may have left behind (delete of null does nothing) and delivers
  // deferred deletions, so the next test starts without one.
  void TearDown() override {
    delete InfoWindowInstance();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }
};

TEST_F(InfoWindowTest, ShowInfoNearSizesAndPlacesTheWindow) {
  // Measured on a window at its design size: the distance from the right edge to the OK button,
  // which every placed window must keep.
  const int buttonDistance = [] {
    TFormInfolist design;
    return design.width() - design.BtOk->x();
  }();
  struct Case {
    const char *name;
    QByteArray text;
    QPoint point;
    int width;
    int left;
  };
  // The left edge is the point's x minus the width plus 32. For example, 600 - 290 + 32 = 342, the
  // value the three-line case writes out directly. Near the left edge this would be 10 - 290 + 32
  // = -248, which is clamped to 0. A 300-character line widens the window to 500.
  const Case cases[] = {
      {"short line", "Short", {600, 300}, 290, 600 - 290 + 32},
      {"very long line", QByteArray(300, 'x'), {900, 300}, 500, 900 - 500 + 32},
      {"near the left edge", "Short", {10, 300}, 290, 0},
      {"three lines", "First line\r\nSecond line\r\nThird line", {600, 300}, 290, 342},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    TFormInfolist *window = PrepareInfoNear(c.point, c.text);
    ASSERT_NE(window, nullptr);
    // A second call with the same arguments must give back the same window, so there is never more
    // than one.
    EXPECT_EQ(PrepareInfoNear(c.point, c.text), window) << "one window at most";
    EXPECT_EQ(window->width(), c.width);
    EXPECT_EQ(window->x(), c.left);
    EXPECT_EQ(window->y(), c.point.y() + 32);
    EXPECT_FALSE(window->Label1->text().contains('\r'));
    // The whole text lies inside the upper panel, clear of the picture along the right edge,
    // and the button keeps to the right edge.
    EXPECT_LE(window->Label1->geometry().bottom(), window->Panel1->height());
    EXPECT_LE(window->Label1->geometry().right(), window->Image4->x() - 4);
    EXPECT_EQ(window->width() - window->BtOk->x(), buttonDistance);
    // Deleting the window has to clear the instance, so the next case builds a new window.
    delete window;
    EXPECT_EQ(InfoWindowInstance(), nullptr);
  }
}

// A text as wide as the narrowest window: the window grows instead of running it into its
// right edge; words too long for the widest window wrap.
TEST_F(InfoWindowTest, TheTextNeverRunsIntoTheRightEdge) {
  const QByteArray words = "A line of words that runs on well beyond what the widest info window can hold, "
                           "so it has to wrap onto further lines";
  for (const QByteArray &text :
       {QByteArray("With the fuel table window you can modify your fuel table."), words}) {
    TFormInfolist *window = PrepareInfoNear({900, 300}, text);
    EXPECT_LE(window->Label1->geometry().right(), window->Image4->x() - 4) << text.constData();
    EXPECT_LE(window->Label1->geometry().bottom(), window->Panel1->height()) << text.constData();
    const QFontMetrics metrics(window->Label1->font());
    // The label must be at least as wide as the text's advance, capped at 300, so wrapped text
    // still gets at least 300 pixels.
    EXPECT_GE(window->Label1->width(), std::min(metrics.horizontalAdvance(QString(text)), 300));
    delete window;
  }
}

TEST_F(InfoWindowTest, ShowInfoAtPutsTheRightEdgeAtTheGivenPoint) {
  QByteArray text;
  // Sixteen CRLF lines make the window tall, yet its right edge must land on x = 800, its top on
  // 120, and the label must still fit inside the upper panel.
  for (int i = 0; i < 16; ++i) text += "VantorTools NT information line\r\n";
  TFormInfolist *window = PrepareInfoAt(800, 120, text);
  EXPECT_EQ(window->x() + window->width(), 800);
  EXPECT_EQ(window->y(), 120);
  EXPECT_LE(window->Label1->geometry().bottom(), window->Panel1->height());
}

TEST_F(InfoWindowTest, EscOrOkClosesAndReleasesTheWindow) {
  // Both closers go through ShowInfoNear, which runs the window modally.
  const std::function<void(TFormInfolist &)> closers[] = {
      [](TFormInfolist &w) { QTest::keyClick(w.BtOk, Qt::Key_Escape); }, // the window sees Esc first
      [](TFormInfolist &w) { QTest::mouseClick(w.BtOk, Qt::LeftButton); },
  };
  for (const auto &close : closers) {
    ModalDriver<TFormInfolist> driver;
    // The QPointer turns null only when the window is really deleted. The instance pointer has to
    // be cleared already, before the deferred deletion runs.
    QPointer<TFormInfolist> shown;
    driver.Run([] { ShowInfoNear(QPoint(400, 200), "Help text"); },
               [&](TFormInfolist &w) {
                 shown = &w;
                 EXPECT_EQ(InfoWindowInstance(), &w);
                 EXPECT_EQ(w.Label1->text(), "Help text");
                 close(w);
               });
    EXPECT_TRUE(driver.acted);
    EXPECT_TRUE(driver.closedByAction);
    EXPECT_EQ(InfoWindowInstance(), nullptr);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(shown.isNull());
  }
}

// AutoInfoWindow returns the same banner on every call, hidden and 408 by 54 at first. Its stop
// button sets Abort on the TGlb made here, and it does not hide the banner.
TEST(AutoInfoWindowTest, StopButtonSetsAbort) {
  TGlb glb;
  TFormautoinfo &banner = AutoInfoWindow();
  EXPECT_EQ(&AutoInfoWindow(), &banner);
  EXPECT_FALSE(banner.isVisible());
  EXPECT_EQ(banner.size(), QSize(408, 54));
  banner.show();
  EXPECT_FALSE(glb.Abort);
  QTest::mouseClick(banner.RxSpeedButton1, Qt::LeftButton);
  EXPECT_TRUE(glb.Abort);
  EXPECT_TRUE(banner.isVisible()) << "the run closes the banner, not the button";
  delete &banner;
}

} // namespace
