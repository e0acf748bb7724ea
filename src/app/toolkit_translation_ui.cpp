/*
 * Maps a language name to a Qt locale code and keeps at most one qtbase translator installed.
 * gTranslator and gInstalled record the current translator and code, so asking for the same
 * language again does nothing. Switching removes the old translator before the new one is loaded.
 */
#include "app/toolkit_translation_ui.h"
#include "common/regular_file.h"
#include "common/win1252.h"
#include "link/settings.h"
#include <QCoreApplication>
#include <QFile>
#include <QLibraryInfo>
#include <QTranslator>
#include <memory>

namespace {
std::unique_ptr<QTranslator> gTranslator;
QString gInstalled;
} // namespace

QString ToolkitLanguageCode(const QString &languageName) {
  static const struct {
    const char *code;
    QStringList names;
  } kLanguages[] = {
      {"de", {"GERMAN", "DEUTSCH"}},   {"fr", {"FRENCH", "FRANCAIS", "FRANÇAIS"}},
      {"it", {"ITALIAN", "ITALIANO"}}, {"es", {"SPANISH", "ESPANOL", "ESPAÑOL"}},
      {"nl", {"DUTCH", "NEDERLANDS"}}, {"pl", {"POLISH", "POLSKI"}},
      {"cs", {"CZECH", "CESKY"}},      {"da", {"DANISH", "DANSK"}},
  };
  // Trimmed and upper-cased, so " deutsch" matches DEUTSCH.
  const QString upper = languageName.trimmed().toUpper();
  for (const auto &language : kLanguages)
    if (language.names.contains(upper)) return language.code;
  return {};
}

bool InstallToolkitTranslations(const QString &languageName) {
  const QString code = ToolkitLanguageCode(languageName);
  // Returns early when that code is already in force. English, with its empty code, needs no
  // translator; any other code counts only once its translator has loaded.
  if (code == gInstalled && (code.isEmpty() || gTranslator)) return true;
  if (gTranslator) QCoreApplication::removeTranslator(gTranslator.get());
  gTranslator.reset();
  gInstalled = code;
  if (code.isEmpty()) return true;
  auto translator = std::make_unique<QTranslator>();
  // The system's Qt translations, or a "translations" folder beside the program (where an
  // installation without them brings its own).
  for (const QString &folder :
       {QLibraryInfo::path(QLibraryInfo::TranslationsPath), DefaultProgramFolder() + "/translations"})
    if (translator->load("qtbase_" + code, folder)) {
      QCoreApplication::installTranslator(translator.get());
      gTranslator = std::move(translator);
      return true;
    }
  // Nothing is installed, but gInstalled already holds the code, so the next call for it tries the
  // load again.
  return false;
}

bool InstallToolkitTranslationsFor(const QString &languageFile, const QString &languageName) {
  QString name = languageName;
  QFile file;
  if (!languageFile.isEmpty() && OpenRegularFile(file, languageFile)) {
    const QString first = FromCp1252(file.readLine(200)).trimmed();
    // The first line is taken only when it names a known language or ENGLISH; otherwise the stored
    // name stays.
    if (!ToolkitLanguageCode(first).isEmpty() || first.compare("ENGLISH", Qt::CaseInsensitive) == 0)
      name = first;
  }
  return InstallToolkitTranslations(name);
}
