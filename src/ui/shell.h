#pragma once
// What a feature window may ask of the program's main window without knowing it: the frame
// its child windows live in, the parent of its dialogs, "Break at no answer", cascading and
// the link status area. The main window implements it; feature folders include only this.
#include <QByteArray>

class QColor;
class QMdiArea;
class QWidget;

class TShell {
public:
  virtual ~TShell() = default;
  virtual QWidget *ShellWindow() = 0;
  virtual QMdiArea *Mdi() const = 0;
  virtual bool BreakAtNoAnswer() const = 0;
  virtual void CascadeWindows(QWidget *window) = 0;
  // The status area's transfer caption and transmit lamp.
  virtual void ShowLinkState(const QByteArray &caption, const QColor &lamp) = 0;

  // The program's main window, or nullptr (collect mode before it exists, core tests).
  static TShell *Instance();

protected:
  static void SetInstance(TShell *shell);
};

// The parent for a feature's dialogs: the main window, or none.
QWidget *ShellWindow();
// "Break at no answer" as the windows see it (true when there is no main window).
bool BreakAtNoAnswer();
// CascadeWindows of the main window (nothing when there is none).
void CascadeWindows(QWidget *window);
