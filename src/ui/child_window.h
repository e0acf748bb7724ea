#pragma once
// TChildWindow: what every child window of the main window shares. It is an MDI
// sub-window of the main window (or a plain top-level window when there is none), applies
// the current language whenever it is shown, keeps its placement in its settings section,
// and runs transfers so that closing it in the middle is safe: the window is hidden and
// its instance flag cleared at once, and it is deleted only after the transfer returns.
#include <QMdiSubWindow>
#include <QPointer>
#include <functional>

class TChildWindow : public QMdiSubWindow {
  Q_OBJECT
public:
  // objectName is the window's component name (its base name for the language files);
  // section is where its placement is stored (empty: not stored).
  TChildWindow(const QString &objectName, const QString &section = {});
  ~TChildWindow() override;

  // The content area; controls are created as its children.
  QWidget *Body() const { return body_; }

  // Windows with a Tag other than 0 are never moved by CascadeWindows.
  int Tag = 0;

  // Runs one transfer: the panel (if any) is disabled and the busy cursor shown for its
  // duration, an unexpected error is shown in an error box, and both are restored on every
  // way out. Returns false when the window was closed meanwhile; it is then deleted as soon
  // as control returns to the event loop, and the caller must not touch it any more.
  bool RunTransfer(QWidget *panel, const std::function<void()> &work);
  bool InTransfer() const { return transferDepth_ > 0; }
  // The busy cursor covers this window only instead of the whole screen.
  void SetBusyCursorOverWindow(bool windowOnly) { busyCursorOverWindow_ = windowOnly; }
  // True once the window was closed (it may still exist while its transfer unwinds).
  bool Closed() const { return closed_; }

  // Called once when the window is released (closed): the opener clears its instance flag.
  void SetReleaseHook(std::function<void()> hook) { releaseHook_ = std::move(hook); }

protected:
  void showEvent(QShowEvent *event) override;
  void closeEvent(QCloseEvent *event) override;
  // Grows the window (and its least size) to what its content needs.
  void FitContent();
  // The window's own FormShow/FormClose work.
  virtual void FormShow() {}
  virtual void FormClose() {}

private:
  void Release();

  QWidget *body_ = nullptr;
  QString section_;
  int transferDepth_ = 0;
  bool closed_ = false;
  bool placementRestored_ = false;
  bool busyCursorOverWindow_ = false;
  std::function<void()> releaseHook_;
};

// The at-most-one instance of a child window class; the instance flag is this pointer.
template <class W> QPointer<W> &InstanceSlot() {
  static QPointer<W> slot;
  return slot;
}

// Adds a child window to the main window's frame.
void AddChildWindow(TChildWindow *window);

// Creates the instance when the flag is clear, then shows it (the opener's first steps).
template <class W> W *CreateOrShow() {
  QPointer<W> &slot = InstanceSlot<W>();
  if (!slot) {
    W *window = new W();
    slot = window;
    window->SetReleaseHook([] { InstanceSlot<W>() = nullptr; });
    AddChildWindow(window);
  }
  slot->show();
  slot->raise();
  return slot;
}
