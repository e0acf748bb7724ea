/*
 * Produces a language file by applying the language once to each window the program keeps (main
 * window, port selection, diagnostics, banner, language editor, a temporary paths dialog and an
 * info list). In collect mode this makes each of them add its texts to the language data. It then
 * runs every registry entry's Collect in class-name order and saves the collected form list.
 */
#include "app/collect_texts_ui.h"
#include "app/autoinfo_window.h"
#include "ui/child_window.h"
#include "ui/info_window.h"
#include "app/language.h"
#include "app/language_data.h"
#include "app/language_window.h"
#include "app/main_window.h"
#include "app/paths_dialog.h"
#include "ui/window_registry.h"
#include "linkwindows/comport_dialog.h"
#include "linkwindows/diagnostic_window.h"
#include "link/glb.h"
#include <algorithm>
#include <cstdio>

bool CollectAllWindowTexts(TFormMain &main, const QString &fileName) {
  ApplyLanguage(&main);
  ApplyLanguage(&PortSelectionWindow());
  ApplyLanguage(DiagnosticWindow(main.Glb()));
  ApplyLanguage(&AutoInfoWindow());
  ApplyLanguage(&LanguageWindow());
  {
    // A local dialog, created only so that its texts are collected, and destroyed at the end of
    // the block.
    TformFiledialog paths;
    ApplyLanguage(&paths);
  }
  // The info list is prepared at (0, 0) with the text "-" only for its texts, then closed at once.
  if (TFormInfolist *info = PrepareInfoNear(QPoint(0, 0), "-")) {
    ApplyLanguage(info);
    info->close();
  }
  // By class name, so that the file's sections do not depend on the order of linking.
  QList<TWindowEntry> entries = WindowRegistry();
  std::sort(entries.begin(), entries.end(),
            [](const TWindowEntry &a, const TWindowEntry &b) { return a.ClassName < b.ClassName; });
  for (const TWindowEntry &entry : entries)
    if (entry.Collect) entry.Collect();
  QString error;
  // The reason for a failed save goes to stderr and the result is false.
  if (!SaveLanguageFile(fileName, LanguageState().FormList, &error)) {
    std::fprintf(stderr, "%s\n", qPrintable(error));
    return false;
  }
  return true;
}
