/*
 * Builds the frame that the backup and restore windows share and wires its three buttons: start
 * calls the subclass's BtStartClick, browse calls its BtBrowseClick inside Guarded, and exit
 * closes the window. The body is a vertical layout: the folder row, then the progress widget,
 * which takes the spare height, then a right-aligned button panel. A subclass reaches that layout
 * through Layout(). StrText holds the window's texts as bytes, and Text reads them back by index.
 */
#include "tables/backup_folder_window.h"
#include "ui/handler_guard.h"
#include "common/str_holder.h"
#include "common/win1252.h"
#include "tables/backup_progress_widget.h"
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

namespace {
QPushButton *MakeButton(QWidget *parent, const QString &name, const QString &caption) {
  auto *button = new QPushButton(caption, parent);
  button->setObjectName(name);
  return button;
}
} // namespace

TBackupFolderWindow::TBackupFolderWindow(const QString &objectName, const QString &section,
                                         const QString &startCaption, const QByteArrayList &texts)
    : TChildWindow(objectName, section) {
  // The texts are stored as raw bytes in the string holder; Text converts them from code page 1252
  // on every read.
  StrText = new TStrHolder("StrText", this);
  StrText->Strings() = texts;

  layout_ = new QVBoxLayout(Body());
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
  layout_->addLayout(folderRow);

  Progress = new TBackupProgressWidget(Body());
  // Stretch factor 1: the progress widget takes any extra height the window gets.
  layout_->addWidget(Progress, 1);

  Panel1 = new QWidget(Body());
  Panel1->setObjectName("Panel1");
  auto *buttons = new QHBoxLayout(Panel1);
  buttons->setContentsMargins(0, 0, 0, 0);
  BtStart = MakeButton(Panel1, "BtStart", startCaption);
  BtExit = MakeButton(Panel1, "BtExit", "EXIT");
  buttons->addStretch(1);
  buttons->addWidget(BtStart);
  buttons->addWidget(BtExit);
  layout_->addWidget(Panel1);

  // BtStartClick and BtBrowseClick are pure virtual here, but these lambdas run only on a click,
  // after construction has finished, so they reach the subclass's overrides.
  connect(BtStart, &QPushButton::clicked, this, [this] { BtStartClick(); });
  connect(BtBrowse, &QPushButton::clicked, this, [this] { Guarded([this] { BtBrowseClick(); }); });
  connect(BtExit, &QPushButton::clicked, this, [this] { close(); });
}

void TBackupFolderWindow::BtExitClick() { close(); }

// An index outside the list gives an empty byte array through value(), so a missing text becomes
// an empty string.
QString TBackupFolderWindow::Text(int index) const { return FromCp1252(StrText->Strings().value(index)); }
