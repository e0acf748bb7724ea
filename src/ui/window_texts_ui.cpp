/*
 * Holds one installed language module in a function-local static and forwards to it, doing nothing
 * until one is installed.
 */
#include "ui/window_texts.h"

namespace {
TLanguageModule &Module() {
  static TLanguageModule module;
  return module;
}
} // namespace

// A second install replaces the first module completely.
void InstallLanguageModule(TLanguageModule module) { Module() = module; }

void ApplyLanguage(QWidget *window) {
  if (Module().Apply) Module().Apply(window);
}

QString UserLanguageName() { return Module().LanguageName ? Module().LanguageName() : QString(); }
