/*
 * Times the steps that take a picture of the program and then end it. ScheduleScreenshot opens the
 * terminal, sends three commands a quarter second apart and grabs the main window at 1.5 seconds.
 * ScheduleWindowScreenshot finds a registered window by name, opens it after the start-up probe
 * and leaves a TSettleWatch to poll until the link has gone quiet, then grabs that window. Both
 * paths end in SaveAndQuit, which writes a PNG, reports on stdout or stderr and leaves the event
 * loop with 0 or 1.
 */
#include "app/screenshot_ui.h"
#include "ui/child_window.h"
#include "app/main_window.h"
#include "ui/window_registry.h"
#include "link/glb.h"
#include "linkwindows/terminal_window.h"
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPixmap>
#include <QTimer>
#include <algorithm>
#include <cstdio>

namespace {
// Creates the target's folder first, so a path into a new folder can be saved. A null widget
// counts as a failure.
void SaveAndQuit(QWidget *widget, const QString &fileName) {
  QDir().mkpath(QFileInfo(fileName).absolutePath());
  const bool saved = widget && widget->grab().save(fileName, "PNG");
  std::fprintf(saved ? stdout : stderr, "%s %s\n",
               saved ? "Screenshot saved to" : "Cannot save the screenshot to", qPrintable(fileName));
  QCoreApplication::exit(saved ? 0 : 1);
}

// Drops one leading T and the letter case, so TFormTerminal and formterminal both give
// formterminal.
QString Bare(const QString &className) {
  return className.startsWith('T') ? className.mid(1).toLower() : className.toLower();
}

// Returns the first registry entry whose name matches, in registry order.
const TWindowEntry *EntryNamed(const QString &name) {
  for (const TWindowEntry &entry : WindowRegistry())
    if (Bare(entry.ClassName) == Bare(name) || entry.ClassName.compare(name, Qt::CaseInsensitive) == 0)
      return &entry;
  return nullptr;
}

// Only a visible subwindow whose class name matches exactly counts. Otherwise the result is null,
// which Check treats as not yet idle.
TChildWindow *OpenWindowOf(TFormMain &main, const QString &className) {
  for (QMdiSubWindow *sub : main.Mdi()->subWindowList())
    if (sub->metaObject()->className() == className && sub->isVisible())
      return qobject_cast<TChildWindow *>(sub);
  return nullptr;
}

// Waits until the window has done its reading: the link idle for a second, three seconds at
// least, 30 at most.
class TSettleWatch : public QObject {
public:
  // Parented on the main window so it lives until it deletes itself. It checks every 100 ms.
  TSettleWatch(TFormMain &main, QString className, QString fileName)
      : QObject(&main), main_(main), className_(std::move(className)), fileName_(std::move(fileName)) {
    total_.start();
    idle_.start();
    auto *timer = new QTimer(this);
    connect(timer, &QTimer::timeout, this, [this] { Check(); });
    timer->start(100);
  }

private:
  void Check() {
    TChildWindow *window = OpenWindowOf(main_, className_);
    // Example: with the link idle from the start, the idle timer passes 1000 ms at one second but
    // waits for three seconds in total. If the link stays busy, the picture is taken at 30 seconds
    // anyway.
    const bool busy = main_.Glb().Busy || (window && window->InTransfer());
    if (busy || !window) idle_.restart();
    // Live views read all the time: they get three seconds to fill.
    if ((idle_.elapsed() < 1000 || total_.elapsed() < 3000) && total_.elapsed() < 30000) return;
    // deleteLater also removes the child timer, so no further Check follows.
    deleteLater();
    // If the window never opened or was closed, the main window is grabbed instead.
    SaveAndQuit(window ? static_cast<QWidget *>(window) : &main_, fileName_);
  }

  TFormMain &main_;
  QString className_, fileName_;
  QElapsedTimer total_, idle_;
};
} // namespace

void ScheduleScreenshot(TFormMain &main, const QString &fileName) {
  QTimer::singleShot(300, &main, [] { OpenTerminalWindow(); });
  // A short exchange, so the picture shows the terminal at work.
  int at = 600;
  // The pre-increment puts the commands at 850, 1100 and 1350 ms: after the terminal opens at 300
  // and before the picture at 1500.
  for (const char *command : {"HFAYNUZ795", "R001", "R148"})
    QTimer::singleShot(at += 250, &main, [command] {
      // If the terminal window is not there, the command is skipped.
      if (TFormTerminal *terminal = InstanceSlot<TFormTerminal>()) {
        terminal->EditInput->setCurrentText(command);
        terminal->BtSendenClick();
      }
    });
  QTimer::singleShot(1500, &main, [&main, fileName] { SaveAndQuit(&main, fileName); });
}

bool ScheduleWindowScreenshot(TFormMain &main, const QString &name, const QString &fileName) {
  const TWindowEntry *entry = EntryNamed(name);
  if (!entry || !entry->Open) {
    std::fprintf(stderr, "No window named %s. Windows: %s\n", qPrintable(name),
                 qPrintable(ScreenshotWindowNames().join(' ')));
    return false;
  }
  // The delayed lambda holds its own copy of the entry, not a pointer into the registry.
  const TWindowEntry found = *entry;
  // After the start-up probe, so that the window's reading finds the instrument.
  QTimer::singleShot(800, &main, [&main, found, fileName] {
    // The watch starts before the window opens, so its timers count from the opening.
    new TSettleWatch(main, found.ClassName, fileName);
    found.Open();
  });
  return true;
}

QStringList ScreenshotWindowNames() {
  QStringList names;
  for (const TWindowEntry &entry : WindowRegistry())
    if (entry.Open) names << entry.ClassName;
  std::sort(names.begin(), names.end());
  return names;
}
