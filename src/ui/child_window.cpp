#include "ui/child_window.h"
#include "ui/handler_guard.h"
#include "ui/window_texts.h"
#include "ui/placement_ui.h"
#include "link/glb.h"
#include <QApplication>
#include <QCloseEvent>
#include <QMdiArea>
#include <QVBoxLayout>

TChildWindow::TChildWindow(const QString &objectName, const QString &section) : section_(section) {
  setObjectName(objectName);
  setAttribute(Qt::WA_DeleteOnClose);
  body_ = new QWidget(this);
  body_->setObjectName(objectName + "_body");
  setWidget(body_);
}

TChildWindow::~TChildWindow() { Release(); }

void TChildWindow::Release() {
  if (releaseHook_) {
    auto hook = std::move(releaseHook_);
    releaseHook_ = nullptr;
    hook();
  }
}

void TChildWindow::showEvent(QShowEvent *event) {
  QMdiSubWindow::showEvent(event);
  if (!placementRestored_) {
    placementRestored_ = true;
    RestorePlacement(this, section_);
  }
  Guarded([this] {
    ApplyLanguage(this);
    FormShow();
  });
  FitContent();
}

// The designed size is the least one; another language's texts or today's fonts may need
// more, and then the content wins.
void TChildWindow::FitContent() {
  const QSize least = minimumSize().expandedTo(minimumSizeHint());
  if (least != minimumSize()) setMinimumSize(least);
  if (width() < least.width() || height() < least.height()) resize(size().expandedTo(least));
}

void TChildWindow::closeEvent(QCloseEvent *event) {
  if (!closed_) {
    closed_ = true;
    Guarded([this] { FormClose(); });
    StorePlacement(this, section_);
    Release();
  }
  if (transferDepth_ > 0) {
    // The transfer's waits still run inside this window's handler: hide now, let the
    // transfer unwind quickly, delete afterwards (RunTransfer does).
    hide();
    if (TGlb *glb = TGlb::Instance()) glb->RequestStop(TGlb::StopWindowClosed);
    event->ignore();
    return;
  }
  QMdiSubWindow::closeEvent(event);
}

bool TChildWindow::RunTransfer(QWidget *panel, const std::function<void()> &work) {
  QPointer<TChildWindow> self(this);
  QPointer<QWidget> guardedPanel = panel;
  if (panel) panel->setEnabled(false);
  const bool windowCursor = busyCursorOverWindow_;
  if (windowCursor)
    setCursor(Qt::WaitCursor);
  else
    QApplication::setOverrideCursor(Qt::WaitCursor);
  ++transferDepth_;
  Guarded(work);
  if (!windowCursor) QApplication::restoreOverrideCursor();
  if (!self) return false; // destroyed with its parent while the transfer waited
  if (windowCursor) unsetCursor();
  --transferDepth_;
  if (guardedPanel) guardedPanel->setEnabled(true);
  if (closed_ && transferDepth_ == 0) {
    // The stop was only for this window's transfer: later exchanges must run normally. A
    // stop asked by the banner or by quitting stays.
    if (TGlb *glb = TGlb::Instance()) glb->WithdrawStop(TGlb::StopWindowClosed);
  }
  if (closed_) {
    if (transferDepth_ == 0) deleteLater();
    return false;
  }
  return true;
}
