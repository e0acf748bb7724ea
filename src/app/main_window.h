#pragma once
// TFormMain: the program's frame. A multiple-document window whose client area holds the
// child windows, with the tool bar, the main menu, the link's status area (caption, two
// lamps, progress gauge) and the message tables.
#include <QMainWindow>
#include <functional>

class QMdiArea;
class TGlb;

class TFormMain : public QMainWindow {
  Q_OBJECT
public:
  explicit TFormMain(TGlb &glb, QWidget *parent = nullptr);
  ~TFormMain() override;

  static TFormMain *Instance();
  TGlb &Glb() const { return glb_; }
  QMdiArea *Mdi() const { return mdi_; }

  // "Break at no answer": windows close after a failed answer while it is checked.
  bool BreakAtNoAnswer() const;
  void SetBreakAtNoAnswer(bool on);

  // Places the visible child windows on a diagonal, 20 pixels a step, the given one last.
  void CascadeWindows(QWidget *window);
  // The main window's own pause: ticks of Timer1 (100 ms), the event loop running.
  void Wait(int ticks);

  // Connects a menu item or tool button (by its component name) to its window's opener
  // and enables it. Items whose windows do not exist yet stay disabled.
  void SetOpener(const QString &componentName, std::function<void()> opener);

protected:
  void closeEvent(QCloseEvent *event) override;

private:
  TGlb &glb_;
  QMdiArea *mdi_ = nullptr;
  bool breakAtNoAnswer_ = true;
};

// "Break at no answer" as the windows see it (true when there is no main window).
bool BreakAtNoAnswer();
// CascadeWindows of the main window (nothing when there is none).
void CascadeWindows(QWidget *window);
