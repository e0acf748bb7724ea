/*
 * Restores an instrument from a backup folder. The constructor adds the options check box below
 * the folder row. BtStartClick then runs one fixed order of steps: load the backup, read the
 * present tables inside RunTransfer, list what each table would change, ask, and only then send
 * inside a second RunTransfer. During a transfer, the window title shows "Table n of m" built from
 * the caption saved at start, and the progress list collects each result line.
 */
#include "tables/restore_window.h"
#include "ui/handler_guard.h"
#include "ui/window_registry.h"
#include "common/str_holder.h"
#include "common/text_helpers.h"
#include "common/user_dialogs.h"
#include "common/win1252.h"
#include "link/glb.h"
#include "tables/backup_progress_widget.h"
#include "tables/instrument_backup.h"
#include <QCheckBox>
#include <QFileDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QPointer>
#include <QVBoxLayout>

namespace {
// These indexes pick the texts given to the base constructor in the same order, so Text(kFailed)
// is the ninth string; adding or moving an entry here means changing that list to match.
enum {
  kTableOf,
  kReading,
  kChanges,
  kUnchanged,
  kNotChosen,
  kOtherInstrument,
  kAskSend,
  kComplete,
  kFailed,
  kRefused,
};
} // namespace

TFormRestore::TFormRestore()
    : TBackupFolderWindow("FormRestore", "Restore", "Restore",
                          {"Table %1 of %2",
                           "Reading the instrument's present tables",
                           "changes",
                           "unchanged",
                           "not restored (options not chosen)",
                           "The backup was taken of another instrument (%1); this one is %2. Go on?",
                           "Send the backup's tables to the instrument?",
                           "Restore complete",
                           "Restore failed:",
                           "Restore refused:"}) {
  setWindowTitle("Restore instrument");
  resize(ScaleToScreen(460), ScaleToScreen(380));
  cbOptions = new QCheckBox("Options too (never the serial number)", Body());
  cbOptions->setObjectName("cbOptions");
  Layout()->insertWidget(1, cbOptions); // below the folder row
  setTabOrder(BtBrowse, cbOptions);
}

// The title is rebuilt from caption_ each time, so successive steps replace one another instead of
// piling up.
void TFormRestore::ShowStep(int n, int count, const QByteArray &title) {
  setWindowTitle(caption_ + " - " + Progress->Step(n, count, Text(kTableOf), title));
}

void TFormRestore::BtBrowseClick() {
  const QString folder = QFileDialog::getExistingDirectory(this, windowTitle(), EditFolder->text());
  if (!folder.isEmpty()) EditFolder->setText(folder);
}

void TFormRestore::BtStartClick() {
  // The caption is saved before any step text is added; the setWindowTitle(caption_) calls after
  // each transfer restore it.
  caption_ = windowTitle();
  Progress->Clear();
  const bool withOptions = cbOptions->isChecked();
  // A missing or damaged file stops the restore before anything goes to the instrument.
  TInstrumentTables backup;
  // A refused backup ends here, so nothing is read from or sent to the instrument.
  if (const TBackupOutcome o = LoadBackup(EditFolder->text().trimmed(), backup); !o.Ok) {
    Progress->AddResult(Text(kRefused) + " " + FromCp1252(o.Problem));
    ShowError(ToCp1252(Text(kRefused)) + " " + o.Problem);
    return;
  }
  // self becomes null if the window is deleted while a transfer or a question runs; the step
  // callback and the later checks test it before touching the window.
  QPointer<TFormRestore> self(this);
  auto step = [&](int n, int count, const TTableDeclaration &table) {
    if (self) ShowStep(n, count, table.Title);
  };
  TInstrumentTables present;
  TBackupOutcome outcome;
  Progress->AddResult(Text(kReading));
  bool open = RunTransfer(Panel1, [&] { outcome = ReadInstrumentTables(*TGlb::Instance(), present, step); });
  // When RunTransfer returns false, the method leaves without touching the window again.
  if (!open) return;
  setWindowTitle(caption_);
  if (!outcome.Ok) {
    Progress->AddResult(Text(kFailed) + " " + FromCp1252(outcome.Problem));
    ShowError(ToCp1252(Text(kFailed)) + " " + outcome.Problem);
    return;
  }
  // A change not marked Sent reads "not restored (options not chosen)"; a sent one reads "changes"
  // or "unchanged" depending on its Changes flag.
  for (const TTableChange &change : CompareTables(backup, present, withOptions))
    Progress->AddResult(FromCp1252(change.Table->Title) + ": " +
                        Text(!change.Sent     ? kNotChosen
                             : change.Changes ? kChanges
                                              : kUnchanged));
  // The other-instrument question comes before the send question; answering No ends the restore
  // with nothing sent.
  if (OtherInstrument(backup, present) &&
      !AskYesNo(ToCp1252(
          Text(kOtherInstrument)
              .arg(FromCp1252(backup.Manifest.SerialText), FromCp1252(present.Manifest.SerialText)))))
    return;
  // The window is checked again after the question, because it may be closed while the dialog is
  // open.
  if (!self || Closed() || !AskYesNo(ToCp1252(Text(kAskSend)))) return;
  if (!self || Closed()) return;
  open =
      RunTransfer(Panel1, [&] { outcome = RestoreInstrument(*TGlb::Instance(), backup, withOptions, step); });
  if (!open) return;
  setWindowTitle(caption_);
  // On success the progress is finished before the closing line is added; a failure keeps the
  // progress as it stood.
  if (outcome.Ok) {
    Progress->Finish();
    Progress->AddResult(Text(kComplete));
  } else {
    Progress->AddResult(Text(kFailed) + " " + FromCp1252(outcome.Problem));
    ShowError(ToCp1252(Text(kFailed)) + " " + outcome.Problem);
  }
}

void OpenRestoreWindow() { CreateOrShow<TFormRestore>(); }

namespace {
// The registry gets the Qt class name, the menu component "MnRestore" and callbacks to open the
// window and to collect it.
TWindowEntry RestoreEntry() {
  TWindowEntry entry;
  entry.ClassName = QString::fromLatin1(TFormRestore::staticMetaObject.className());
  entry.Components = {"MnRestore"};
  entry.Open = [] { OpenRestoreWindow(); };
  entry.Collect = [] { CollectChildWindow<TFormRestore>(); };
  return entry;
}
// This namespace-scope object registers the entry during static initialization, before main runs.
const TWindowRegistration registration(RestoreEntry());
} // namespace
