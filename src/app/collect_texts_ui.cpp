#include "app/collect_texts_ui.h"
#include "app/autoinfo_window.h"
#include "app/child_window.h"
#include "app/info_window.h"
#include "app/language.h"
#include "app/language_data.h"
#include "app/language_window.h"
#include "app/main_window.h"
#include "app/paths_dialog.h"
#include "data/files_window.h"
#include "data/flow_window.h"
#include "data/mdata_window.h"
#include "link/comport_dialog.h"
#include "link/diagnostic_window.h"
#include "link/terminal_window.h"
#include "tables/adjustments_window.h"
#include "tables/options_window.h"
#include <cstdio>

namespace {
// Child windows collect when they are shown; they are closed again at once.
template <class W> void CollectChild() {
  W *window = CreateOrShow<W>();
  window->close();
}
} // namespace

bool CollectAllWindowTexts(TFormMain &main, const QString &fileName) {
  ApplyLanguage(&main);
  ApplyLanguage(&PortSelectionWindow());
  ApplyLanguage(DiagnosticWindow(main.Glb()));
  ApplyLanguage(&AutoInfoWindow());
  ApplyLanguage(&LanguageWindow());
  {
    TformFiledialog paths;
    ApplyLanguage(&paths);
  }
  if (TFormInfolist *info = PrepareInfoNear(QPoint(0, 0), "-")) {
    ApplyLanguage(info);
    info->close();
  }
  CollectChild<TFormTerminal>();
  CollectChild<TFormadjust>();
  CollectChild<TFormOption>();
  CollectChild<TFormFiles>();
  CollectChild<TFormMData>();
  CollectChild<TFormFlowData>();
  QString error;
  if (!SaveLanguageFile(fileName, LanguageState().FormList, &error)) {
    std::fprintf(stderr, "%s\n", qPrintable(error));
    return false;
  }
  return true;
}
