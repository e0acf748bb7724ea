#include "app/main_window.h"
#include "app/child_window.h"
#include "link/glb.h"
#include <QAction>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QMdiArea>
#include <QMdiSubWindow>

namespace {
TFormMain *gMain = nullptr;
}

TFormMain::TFormMain(TGlb &glb, QWidget *parent) : QMainWindow(parent), glb_(glb) {
  gMain = this;
  setObjectName("FormMain");
  mdi_ = new QMdiArea(this);
  setCentralWidget(mdi_);
}

TFormMain::~TFormMain() {
  if (gMain == this) gMain = nullptr;
}

TFormMain *TFormMain::Instance() { return gMain; }

bool TFormMain::BreakAtNoAnswer() const { return breakAtNoAnswer_; }
void TFormMain::SetBreakAtNoAnswer(bool on) { breakAtNoAnswer_ = on; }

void TFormMain::CascadeWindows(QWidget *window) {
  int offset = 0;
  for (QMdiSubWindow *w : mdi_->subWindowList(QMdiArea::CreationOrder)) {
    if (w == window || !w->isVisible()) continue;
    auto *child = qobject_cast<TChildWindow *>(w);
    if (child && child->Tag != 0) continue;
    w->move(offset, offset);
    offset += 20;
  }
  auto *child = qobject_cast<TChildWindow *>(window);
  if (window && window->isVisible() && (!child || child->Tag == 0)) window->move(offset, offset);
}

void TFormMain::Wait(int ticks) {
  for (int i = 0; i < ticks; ++i) glb_.WaitPass();
}

void TFormMain::SetOpener(const QString &componentName, std::function<void()> opener) {
  if (auto *action = findChild<QAction *>(componentName)) {
    action->setEnabled(true);
    connect(action, &QAction::triggered, this, [opener] { opener(); });
  }
}

void TFormMain::closeEvent(QCloseEvent *event) { QMainWindow::closeEvent(event); }

bool BreakAtNoAnswer() { return gMain ? gMain->BreakAtNoAnswer() : true; }

void CascadeWindows(QWidget *window) {
  if (gMain) gMain->CascadeWindows(window);
}

void AddChildWindow(TChildWindow *window) {
  if (gMain) gMain->Mdi()->addSubWindow(window);
}
