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
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

namespace {
enum { kTableOf, kComplete, kFailed };

QPushButton *MakeButton(QWidget *parent, const QString &name, const QString &caption) {
  auto *button = new QPushButton(caption, parent);
  button->setObjectName(name);
  return button;
}

// A new folder below the program folder's "Backup", named after the moment.
QString SuggestedFolder() {
  const QString folder = TGlb::Instance() ? TGlb::Instance()->Settings.ProgramFolder : QDir::homePath();
  return QDir(ProgramPath(folder, "Backup")).filePath("backup-" + Now().toString("yyyyMMdd-HHmmss"));
}
} // namespace

TFormBackup::TFormBackup() : TChildWindow("FormBackup", "Backup") {
  setWindowTitle("Backup instrument");
  resize(ScaleToScreen(460), ScaleToScreen(360));
  StrText = new TStrHolder("StrText", this);
  StrText->Strings() = {"Table %1 of %2", "Backup complete:", "Backup failed:"};

  auto *layout = new QVBoxLayout(Body());
  auto *folderRow = new QHBoxLayout;
  auto *label = new QLabel("Folder", Body());
  label->setObjectName("Label1");
  EditFolder = new QLineEdit(SuggestedFolder(), Body());
  EditFolder->setObjectName("EditFolder");
  BtBrowse = MakeButton(Body(), "BtBrowse", "...");
  // A folder picture as well: the dots alone are easily overlooked as a button.
  BtBrowse->setIcon(BtBrowse->style()->standardIcon(QStyle::SP_DirOpenIcon));
  folderRow->addWidget(label);
  folderRow->addWidget(EditFolder, 1);
  folderRow->addWidget(BtBrowse);
  layout->addLayout(folderRow);

  Progress = new TBackupProgressWidget(Body());
  layout->addWidget(Progress, 1);

  Panel1 = new QWidget(Body());
  Panel1->setObjectName("Panel1");
  auto *buttons = new QHBoxLayout(Panel1);
  buttons->setContentsMargins(0, 0, 0, 0);
  BtStart = MakeButton(Panel1, "BtStart", "Backup");
  BtExit = MakeButton(Panel1, "BtExit", "EXIT");
  buttons->addStretch(1);
  buttons->addWidget(BtStart);
  buttons->addWidget(BtExit);
  layout->addWidget(Panel1);

  connect(BtStart, &QPushButton::clicked, this, [this] { BtStartClick(); });
  connect(BtBrowse, &QPushButton::clicked, this, [this] { Guarded([this] { BtBrowseClick(); }); });
  connect(BtExit, &QPushButton::clicked, this, [this] { close(); });
}

void TFormBackup::BtBrowseClick() {
  const QString parent =
      QFileDialog::getExistingDirectory(this, windowTitle(), QFileInfo(EditFolder->text()).path());
  if (!parent.isEmpty()) EditFolder->setText(QDir(parent).filePath(QFileInfo(EditFolder->text()).fileName()));
}

void TFormBackup::BtExitClick() { close(); }

void TFormBackup::BtStartClick() {
  caption_ = windowTitle();
  Progress->Clear();
  const QString folder = EditFolder->text().trimmed();
  QDir().mkpath(QFileInfo(folder).absolutePath()); // the suggested "Backup" folder may not exist yet
  TBackupOutcome outcome;
  QPointer<TFormBackup> self(this);
  const bool open = RunTransfer(Panel1, [&] {
    outcome =
        BackupInstrument(*TGlb::Instance(), folder, [&](int n, int count, const TTableDeclaration &table) {
          if (!self) return;
          const QString step =
              Progress->Step(n, count, FromCp1252(StrText->Strings().value(kTableOf)), table.Title);
          setWindowTitle(caption_ + " - " + step);
          if (n > 1) Progress->AddResult(FromCp1252(TableDeclarations()[n - 2].Title) + ": OK");
        });
  });
  if (!open) return;
  setWindowTitle(caption_);
  if (outcome.Ok) {
    Progress->AddResult(FromCp1252(TableDeclarations().last().Title) + ": OK");
    Progress->Finish();
    Progress->AddResult(FromCp1252(StrText->Strings().value(kComplete)) + " " + folder);
    // The next backup gets a folder of its own.
    EditFolder->setText(SuggestedFolder());
  } else {
    const QString text = FromCp1252(StrText->Strings().value(kFailed) + " " + outcome.Problem);
    Progress->AddResult(text);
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
const TWindowRegistration registration(BackupEntry());
} // namespace
