/*
 * Base of the configuration table windows. The constructor sets the title from a Windows-1252
 * caption and creates StrInfo. The helpers give the shared link instance, program-folder paths,
 * default-table loading, the no-answer path, the info picture and tooltip buttons.
 */
#include "tables/table_window.h"
#include "app/components_ui.h"
#include "app/info_window.h"
#include "common/str_holder.h"
#include "common/user_dialogs.h"
#include "common/win1252.h"
#include "link/glb.h"
#include "link/settings.h"
#include <QPushButton>

TTableWindow::TTableWindow(const QString &objectName, const QString &section, const QByteArray &caption)
    : TChildWindow(objectName, section) {
  setWindowTitle(FromCp1252(caption));
  StrInfo = new TStrHolder("StrInfo", this);
}

TGlb &TTableWindow::Glb() const { return *TGlb::Instance(); }

QString TTableWindow::ProgramFile(const QString &relative) const {
  return ProgramPath(Glb().Settings.ProgramFolder, relative);
}

void TTableWindow::LoadDefaultTable() {
  // Nothing is read when the window names no default file, as the base DefaultTableFile does.
  if (!DefaultTableFile().isEmpty()) ReadTableFile(ProgramFile(DefaultTableFile()));
}

void TTableWindow::NoAnswerPath(const QByteArray &text, bool errorBox) {
  if (errorBox)
    ShowError(text);
  else
    ShowInfo(text);
  // The message is always shown; the window closes afterwards only when BreakAtNoAnswer is set.
  if (BreakAtNoAnswer()) close();
}

void TTableWindow::ImageInfoClick() {
  if (!ImageInfo) return;
  // The StrInfo text appears next to the picture's top-left corner in screen coordinates.
  ShowInfoNear(ImageInfo->mapToGlobal(QPoint(0, 0)), StrInfo->Text());
}

void TTableWindow::CreateImageInfo(const QByteArray &hint) {
  ImageInfo = new TImage("ImageInfo", Body());
  ImageInfo->setPixmap(InfoSignPixmap(24, 24));
  ImageInfo->setFixedSize(24, 24);
  ImageInfo->setToolTip(FromCp1252(hint));
  connect(ImageInfo, &TImage::Clicked, this, [this] { ImageInfoClick(); });
}

QPushButton *TTableWindow::MakeButton(QWidget *parent, const QString &name, const QByteArray &caption,
                                      const QByteArray &hint) {
  auto *button = new QPushButton(FromCp1252(caption), parent);
  button->setObjectName(name);
  if (!hint.isEmpty()) button->setToolTip(FromCp1252(hint));
  return button;
}

void TTableWindow::resizeEvent(QResizeEvent *event) {
  TChildWindow::resizeEvent(event);
  // The picture is moved on every resize so it keeps to the right edge of the body, 4 pixels from
  // the top.
  if (ImageInfo) ImageInfo->move(Body()->width() - ImageInfo->width() - 20, 4);
}
