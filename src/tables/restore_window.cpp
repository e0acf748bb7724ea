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
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

namespace {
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

QPushButton *MakeButton(QWidget *parent, const QString &name, const QString &caption) {
  auto *button = new QPushButton(caption, parent);
  button->setObjectName(name);
  return button;
}
} // namespace

TFormRestore::TFormRestore() : TChildWindow("FormRestore", "Restore") {
  setWindowTitle("Restore instrument");
  resize(ScaleToScreen(460), ScaleToScreen(380));
  StrText = new TStrHolder("StrText", this);
  StrText->Strings() = {"Table %1 of %2",
                        "Reading the instrument's present tables",
                        "changes",
                        "unchanged",
                        "not restored (options not chosen)",
                        "The backup was taken of another instrument (%1); this one is %2. Go on?",
                        "Send the backup's tables to the instrument?",
                        "Restore complete",
                        "Restore failed:",
                        "Restore refused:"};

  auto *layout = new QVBoxLayout(Body());
  auto *folderRow = new QHBoxLayout;
  auto *label = new QLabel("Folder", Body());
  label->setObjectName("Label1");
  EditFolder = new QLineEdit(Body());
  EditFolder->setObjectName("EditFolder");
  BtBrowse = MakeButton(Body(), "BtBrowse", "...");
  // A folder picture as well: the dots alone are easily overlooked as a button.
  BtBrowse->setIcon(BtBrowse->style()->standardIcon(QStyle::SP_DirOpenIcon));
  folderRow->addWidget(label);
  folderRow->addWidget(EditFolder, 1);
  folderRow->addWidget(BtBrowse);
  layout->addLayout(folderRow);
  cbOptions = new QCheckBox("Options too (never the serial number)", Body());
  cbOptions->setObjectName("cbOptions");
  layout->addWidget(cbOptions);

  Progress = new TBackupProgressWidget(Body());
  layout->addWidget(Progress, 1);

  Panel1 = new QWidget(Body());
  Panel1->setObjectName("Panel1");
  auto *buttons = new QHBoxLayout(Panel1);
  buttons->setContentsMargins(0, 0, 0, 0);
  BtStart = MakeButton(Panel1, "BtStart", "Restore");
  BtExit = MakeButton(Panel1, "BtExit", "EXIT");
  buttons->addStretch(1);
  buttons->addWidget(BtStart);
  buttons->addWidget(BtExit);
  layout->addWidget(Panel1);

  connect(BtStart, &QPushButton::clicked, this, [this] { BtStartClick(); });
  connect(BtBrowse, &QPushButton::clicked, this, [this] { Guarded([this] { BtBrowseClick(); }); });
  connect(BtExit, &QPushButton::clicked, this, [this] { close(); });
}

QString TFormRestore::Text(int index) const { return FromCp1252(StrText->Strings().value(index)); }

void TFormRestore::ShowStep(int n, int count, const QByteArray &title) {
  setWindowTitle(caption_ + " - " + Progress->Step(n, count, Text(kTableOf), title));
}

void TFormRestore::BtBrowseClick() {
  const QString folder = QFileDialog::getExistingDirectory(this, windowTitle(), EditFolder->text());
  if (!folder.isEmpty()) EditFolder->setText(folder);
}

void TFormRestore::BtExitClick() { close(); }

void TFormRestore::BtStartClick() {
  caption_ = windowTitle();
  Progress->Clear();
  const bool withOptions = cbOptions->isChecked();
  // A missing or damaged file stops the restore before anything goes to the instrument.
  TInstrumentTables backup;
  if (const TBackupOutcome o = LoadBackup(EditFolder->text().trimmed(), backup); !o.Ok) {
    Progress->AddResult(Text(kRefused) + " " + FromCp1252(o.Problem));
    ShowError(ToCp1252(Text(kRefused)) + " " + o.Problem);
    return;
  }
  QPointer<TFormRestore> self(this);
  auto step = [&](int n, int count, const TTableDeclaration &table) {
    if (self) ShowStep(n, count, table.Title);
  };
  TInstrumentTables present;
  TBackupOutcome outcome;
  Progress->AddResult(Text(kReading));
  bool open = RunTransfer(Panel1, [&] { outcome = ReadInstrumentTables(*TGlb::Instance(), present, step); });
  if (!open) return;
  setWindowTitle(caption_);
  if (!outcome.Ok) {
    Progress->AddResult(Text(kFailed) + " " + FromCp1252(outcome.Problem));
    ShowError(ToCp1252(Text(kFailed)) + " " + outcome.Problem);
    return;
  }
  for (const TTableChange &change : CompareTables(backup, present, withOptions))
    Progress->AddResult(FromCp1252(change.Table->Title) + ": " +
                        Text(!change.Sent     ? kNotChosen
                             : change.Changes ? kChanges
                                              : kUnchanged));
  if (OtherInstrument(backup, present) &&
      !AskYesNo(ToCp1252(
          Text(kOtherInstrument)
              .arg(FromCp1252(backup.Manifest.SerialText), FromCp1252(present.Manifest.SerialText)))))
    return;
  if (!self || Closed() || !AskYesNo(ToCp1252(Text(kAskSend)))) return;
  if (!self || Closed()) return;
  open =
      RunTransfer(Panel1, [&] { outcome = RestoreInstrument(*TGlb::Instance(), backup, withOptions, step); });
  if (!open) return;
  setWindowTitle(caption_);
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
TWindowEntry RestoreEntry() {
  TWindowEntry entry;
  entry.ClassName = QString::fromLatin1(TFormRestore::staticMetaObject.className());
  entry.Components = {"MnRestore"};
  entry.Open = [] { OpenRestoreWindow(); };
  entry.Collect = [] { CollectChildWindow<TFormRestore>(); };
  return entry;
}
const TWindowRegistration registration(RestoreEntry());
} // namespace
