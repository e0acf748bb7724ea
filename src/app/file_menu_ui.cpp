#include "app/file_menu_ui.h"
#include "app/autoinfo_window.h"
#include "ui/child_window.h"
#include "app/main_window.h"
#include "ui/window_registry.h"
#include "common/messages.h"
#include "common/str_holder.h"
#include "common/user_dialogs.h"
#include "common/win1252.h"
#include "link/glb.h"
#include "link/program_folder.h"
#include "link/settings.h"
#include <QAction>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QMdiArea>
#include <QPointer>
#include <QScopeGuard>

namespace {
constexpr int kPauseTicks = 5; // half a second between two windows of one-step initialize
const char kOnlineDisplay[] = "TFormOnlineview";

const QStringList kOpenFilters = {
    "Fuel tables (*.ftb)",       "View tables (*.vtb)",   "Print tables (*.ptb)", "DBase tables(*.dbf)",
    "Adjustment Tables (*.atb)", "Online tables (*.otb)", "All Files (*.*)",
};
const QStringList kSaveFilters = {
    "Fuel tables (*.ftb)",       "View tables (*.vtb)",   "Print tables (*.ptb)", "DBase tables(*.dbf)",
    "Adjustment tables (*.atb)", "Online tables (*.otb)", "All Files (*.*)",
};

TFileDialogHook &Hook() {
  static TFileDialogHook hook;
  return hook;
}

// The starting folders: set once from the program folder, the memory directory's saves move
// the save dialog's to MeasPath for the rest of the run.
QString &OpenFolder() {
  static QString folder;
  return folder;
}
QString &SaveFolder() {
  static QString folder;
  return folder;
}

QString AskFile(const TFileDialogRequest &request) {
  if (Hook()) return Hook()(request);
  QFileDialog dialog(TFormMain::Instance());
  dialog.setAcceptMode(request.Save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
  dialog.setFileMode(request.Save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
  // Overwriting is asked by the File menu itself (or decided by the window).
  dialog.setOption(QFileDialog::DontConfirmOverwrite);
  dialog.setNameFilters(request.Filters);
  dialog.selectNameFilter(request.Filters.value(request.FilterIndex - 1));
  dialog.setDefaultSuffix(request.DefaultSuffix);
  dialog.setDirectory(request.Folder);
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return {};
  return dialog.selectedFiles().first();
}

// The active child window and its registry entry; nothing for the online display.
TChildWindow *ActiveChild(TFormMain &main, const TWindowEntry *&entry) {
  entry = nullptr;
  auto *child = qobject_cast<TChildWindow *>(main.Mdi()->activeSubWindow());
  if (!child || QLatin1String(child->metaObject()->className()) == QLatin1String(kOnlineDisplay))
    return nullptr;
  entry = FindWindowEntry(child->metaObject()->className());
  return child;
}

QString DatenFolder(TFormMain &main) {
  return DialogFolder(MeasuredDataFolder(main.Glb().Settings.ProgramFolder));
}

QString Suffix(const QString &extension) { return extension.startsWith('.') ? extension.mid(1) : extension; }
} // namespace

void SetFileDialogHook(TFileDialogHook hook) { Hook() = std::move(hook); }

void ResetFileMenu() {
  OpenFolder().clear();
  SaveFolder().clear();
}

namespace {
// Shows the dialog for the active window (filter index and extension of its entry, "All
// Files" for windows without one) and returns the chosen file; empty when there is no
// active window, the user cancelled, or the window went meanwhile.
QString ChooseFile(TFormMain &main, bool save, QPointer<TChildWindow> &child, const TWindowEntry *&entry) {
  child = ActiveChild(main, entry);
  if (!child) return {};
  QString &folder = save ? SaveFolder() : OpenFolder();
  if (folder.isEmpty()) folder = DatenFolder(main);
  TFileDialogRequest request;
  request.Save = save;
  request.Filters = save ? kSaveFilters : kOpenFilters;
  if (entry) {
    request.FilterIndex = entry->FilterIndex;
    request.DefaultSuffix = Suffix(save ? entry->SaveExtension : entry->LoadExtension);
    if (save && entry->SaveStartsInMeasPath) folder = DialogFolder(main.Glb().Settings.MeasPath);
  }
  request.Folder = folder;
  const QString path = AskFile(request);
  return child ? path : QString();
}
} // namespace

void AusDateiladen1Click(TFormMain &main) {
  QPointer<TChildWindow> child;
  const TWindowEntry *entry = nullptr;
  const QString path = ChooseFile(main, false, child, entry);
  if (!path.isEmpty() && entry && entry->Load) entry->Load(child, path);
}

void InDateispeichern1Click(TFormMain &main) {
  QPointer<TChildWindow> child;
  const TWindowEntry *entry = nullptr;
  const QString path = ChooseFile(main, true, child, entry);
  if (path.isEmpty() || !entry || !entry->Save) return;
  if (entry->SaveAsksBeforeOverwrite && QFileInfo::exists(path) &&
      !AskYesNo(ToCp1252(QFileInfo(path).absoluteFilePath()) + StrQuest(Quest::ExistsOverwrite)))
    return;
  if (child) entry->Save(child, path);
}

namespace {
// The window's name as its menu item shows it.
QString EntryName(const TFormMain &main, const TWindowEntry &entry) {
  for (const QString &component : entry.Components)
    if (QAction *item = main.MenuItem(component)) return item->text().remove('&');
  return entry.ClassName;
}

QString AutoText(const TFormMain &main, int item) {
  return FromCp1252(main.StrAuto ? main.StrAuto->Strings().value(item) : QByteArray());
}
} // namespace

void BtAutoClick(TFormMain &main) {
  if (!AskYesNo(StrQuest(Quest::Initialize))) return;
  QPointer<TFormMain> self(&main);
  TGlb &glb = main.Glb();
  glb.ClearStops();
  TFormautoinfo &banner = AutoInfoWindow();
  QPointer<TFormautoinfo> guardedBanner(&banner);
  banner.show();
  // Completed, stopped or left by an error: the banner goes and the stop is forgotten.
  const auto finish = qScopeGuard([&glb, guardedBanner] {
    if (guardedBanner) guardedBanner->close();
    glb.ClearStops();
  });
  // What each window did, told at the end: sent, failed (with the reason), stopped, not reached.
  QStringList summary;
  const QList<const TWindowEntry *> sequence = InitializeSequence();
  const auto tell = [&] {
    if (guardedBanner) guardedBanner->close();
    for (qsizetype i = summary.size(); i < sequence.size(); ++i)
      summary << EntryName(main, *sequence[i]) + ": " + AutoText(main, 4);
    ShowInfo(ToCp1252(AutoText(main, 0) + "\n\n" + summary.join('\n')));
  };
  for (const TWindowEntry *entry : sequence) {
    if (!summary.isEmpty()) {
      // A stop pressed during the pause is cleared by the next window's transfer.
      main.Wait(kPauseTicks);
      if (!self || !self->isVisible()) return; // the program is ending
    }
    glb.ErrorText.clear();
    entry->Initialize();
    if (!self) return;
    const QString name = EntryName(main, *entry);
    if (glb.Abort) {
      summary << name + ": " + AutoText(main, 3);
      if (self->isVisible()) tell(); // not when the program is ending
      return;
    }
    summary << name + ": " +
                   (glb.ErrorText.isEmpty() ? AutoText(main, 1)
                                            : AutoText(main, 2) + " (" + FromCp1252(glb.ErrorText) + ")");
  }
  main.Wait(kPauseTicks);
  if (self && self->isVisible()) tell();
}
