#pragma once
// The toolkit's own texts (the Yes and No of a question, the buttons and titles of file
// dialogs, Cancel in an input box) in the chosen language: Qt's translations for it are
// installed beside the program's language file.
#include <QString>

// The Qt locale code ("de") of a language file's language name ("GERMAN", "Deutsch"), or
// empty for English and languages Qt has no name for here.
QString ToolkitLanguageCode(const QString &languageName);
// Installs Qt's translations for the language (removing those of the previous one). False
// when the language needs them and none were found; English always succeeds.
bool InstallToolkitTranslations(const QString &languageName);
// The same for the language a language file names on its first line, or else languageName
// (the stored "Language").
bool InstallToolkitTranslationsFor(const QString &languageFile, const QString &languageName);
