#pragma once
// The language module's entry for windows: called whenever a window is shown. The language
// data and the file handling live in app/language_data.h; this side applies texts to
// widgets and collects them from widgets.
#include "ui/window_texts.h" // ApplyLanguage: the windows' side of this module
#include <QByteArray>
#include <QStringList>

class QWidget;
class QObject;


// Translates one window with its section of the language data: the main window (the one
// with the "Language1" menu) first receives its language menu; in collect mode the window's
// texts are collected first.
void TranslateWindow(QWidget *window);

// Adds the window's texts that its section lacks (creating the section when there is none).
void CollectTexts(QWidget *window);

// Applies one language line to the window (see language_data.h for the line's form).
// Returns false when the line names a list entry beyond the end of a combo box's items or a
// grid's columns (the line is then skipped).
bool ApplyLanguageLine(QWidget *window, const QByteArray &line);

// The language menu's choice: stores "languagefile" and "Language", reloads the language
// settings (the command line keeps its precedence) and translates the main window.
void ChooseLanguage(const QByteArray &name, int number, QWidget *mainWindow);

// The program's own switches (see WithoutProgramSwitches): the language module leaves them
// out of the parameters it reads, so the first parameter is the first argument that is not
// one of them.
void SetProgramSwitches(const QStringList &flagSwitches, const QStringList &valueSwitches);

// The parameters the language module reads instead of the program's arguments (without the
// program's own name); tests set them. ResetLanguageModule returns to the real arguments.
void SetLanguageParameters(const QStringList &parameters);
// Forgets the loaded language data and settings (tests).
void ResetLanguageModule();
