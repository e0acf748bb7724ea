#pragma once
// How a window receives its texts in the user's language. The language module belongs to
// the program's shell; it installs itself here, so windows translate themselves without
// depending on the shell.
#include <QString>

class QWidget;

// Loads the language settings on the first call, then translates the window (and, in
// collect mode, collects its texts). Does nothing before a language module is installed.
void ApplyLanguage(QWidget *window);
// The chosen language's name ("ENGLISH", "GERMAN"); empty before one is installed.
QString UserLanguageName();

struct TLanguageModule {
  void (*Apply)(QWidget *window) = nullptr;
  QString (*LanguageName)() = nullptr;
};
void InstallLanguageModule(TLanguageModule module);
