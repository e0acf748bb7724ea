/*
 * Holds the one main-window pointer that SetInstance sets and forwards the free functions to it.
 * Without a shell each one falls back: no parent, "Break at no answer" true, and nothing is
 * cascaded or added.
 */
#include "ui/shell.h"
#include "ui/child_window.h"
#include <QMdiArea>

namespace {
TShell *gShell = nullptr;
}

TShell *TShell::Instance() { return gShell; }
void TShell::SetInstance(TShell *shell) { gShell = shell; }

QWidget *ShellWindow() { return gShell ? gShell->ShellWindow() : nullptr; }

bool BreakAtNoAnswer() { return gShell ? gShell->BreakAtNoAnswer() : true; }

void CascadeWindows(QWidget *window) {
  if (gShell) gShell->CascadeWindows(window);
}

void AddChildWindow(TChildWindow *window) {
  if (gShell) gShell->Mdi()->addSubWindow(window);
}
