/*
 * The backup window. Its start button runs BackupInstrument inside RunTransfer, which reads every
 * table into the chosen folder. A per-table callback updates the gauge, the caption and the result
 * list. The window adds itself to the window registry under the component name MnBackup, with
 * functions to open it and to collect it.
 */
#include "tables/backup_window.h"
#include "ui/handler_guard.h"
#include "ui/window_registry.h"
#include "common/clock.h"
#include "common/str_holder.h"
#include "common/text_helpers.h"
#include "common/user_dialogs.h"
#include "common/win1252.h"
#include "link/glb.h"
#include "link/settings.h"
#include "tables/backup_progress_widget.h"
#include "tables/instrument_backup.h"
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QLineEdit>
#include <QPointer>

namespace {
// Indexes into the StrText texts passed to the base constructor, in the same order: 0 is "Table %1
// of %2", 1 the complete text, 2 the failed text.
enum { kTableOf, kComplete, kFailed };

// A new folder below the program folder's "Backup", named after the moment.
QString SuggestedFolder() {
  // Without a TGlb instance, the home folder takes the place of the program folder.
  const QString folder = TGlb::Instance() ? TGlb::Instance()->Settings.ProgramFolder : QDir::homePath();
  return QDir(ProgramPath(folder, "Backup")).filePath("backup-" + Now().toString("yyyyMMdd-HHmmss"));
}
} // namespace

TFormBackup::TFormBackup()
    : TBackupFolderWindow("FormBackup", "Backup", "Backup",
                          {"Table %1 of %2", "Backup complete:", "Backup failed:"}) {
  setWindowTitle("Backup instrument");
  resize(ScaleToScreen(460), ScaleToScreen(360));
  EditFolder->setText(SuggestedFolder());
}

void TFormBackup::BtBrowseClick() {
  const QString parent =
      QFileDialog::getExistingDirectory(this, windowTitle(), QFileInfo(EditFolder->text()).path());
  // The dialog picks only the parent folder; the last name component of the current text, such as
  // the timestamped folder name, is kept and put under it.
  if (!parent.isEmpty()) EditFolder->setText(QDir(parent).filePath(QFileInfo(EditFolder->text()).fileName()));
}

void TFormBackup::BtStartClick() {
  caption_ = windowTitle();
  Progress->Clear();
  const QString folder = EditFolder->text().trimmed();
  QDir().mkpath(QFileInfo(folder).absolutePath()); // the suggested "Backup" folder may not exist yet
  TBackupOutcome outcome;
  // The callback checks self at each step. If the window is destroyed while the transfer runs, the
  // QPointer becomes null and the callback no longer touches the window's widgets.
  QPointer<TFormBackup> self(this);
  const bool open = RunTransfer(Panel1, [&] {
    outcome =
        BackupInstrument(*TGlb::Instance(), folder, [&](int n, int count, const TTableDeclaration &table) {
          if (!self) return;
          const QString step =
              Progress->Step(n, count, Text(kTableOf), table.Title);
          setWindowTitle(caption_ + " - " + step);
          // Step n reports that table n starts, so the entry before it in TableDeclarations()
          // (index n - 2) is done. At n = 1 nothing is done yet, and the last table's line is
          // added only after success.
          if (n > 1) Progress->AddResult(FromCp1252(TableDeclarations()[n - 2].Title) + ": OK");
        });
  });
  // When RunTransfer returns false, nothing is added to the list and the caption is not restored.
  if (!open) return;
  setWindowTitle(caption_);
  if (outcome.Ok) {
    Progress->AddResult(FromCp1252(TableDeclarations().last().Title) + ": OK");
    Progress->Finish();
    Progress->AddResult(Text(kComplete) + " " + folder);
    // The next backup gets a folder of its own.
    EditFolder->setText(SuggestedFolder());
  } else {
    const QString text = Text(kFailed) + " " + FromCp1252(outcome.Problem);
    Progress->AddResult(text);
    // The failure text goes to the list and, converted back to code page 1252, to an error box.
    ShowError(ToCp1252(text));
  }
}

void OpenBackupWindow() { CreateOrShow<TFormBackup>(); }

namespace {
TWindowEntry BackupEntry() {
  TWindowEntry entry;
  entry.ClassName = QString::fromLatin1(TFormBackup::staticMetaObject.className());
  entry.Components = {"MnBackup"};
  entry.Open = [] { OpenBackupWindow(); };
  entry.Collect = [] { CollectChildWindow<TFormBackup>(); };
  return entry;
}
// A namespace-scope object, built during static initialization, so the entry is handed to
// TWindowRegistration before main runs.
const TWindowRegistration registration(BackupEntry());
} // namespace
