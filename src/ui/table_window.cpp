/*
 * Implements the shared table-window base. Helpers reach the global state, program paths and the
 * registry's default table file. RunPlan wraps the transfer core so that a failed decisive answer
 * goes through NoAnswerPath and the result callback runs only after a finished transfer. The info
 * picture is built here and moved to the body's top right on every resize.
 */
#include "ui/table_window.h"
#include "ui/components_ui.h"
#include "ui/handler_guard.h"
#include "ui/info_window.h"
#include "ui/window_registry.h"
#include "common/str_holder.h"
#include "common/user_dialogs.h"
#include "common/win1252.h"
#include "link/glb.h"
#include "link/settings.h"
#include <QApplication>
#include <QPushButton>
#include <QScopeGuard>

TTableWindow::TTableWindow(const QString &objectName, const QString &section, const QByteArray &caption)
    : TChildWindow(objectName, section) {
  setWindowTitle(FromCp1252(caption));
  StrInfo = new TStrHolder("StrInfo", this);
}

TGlb &TTableWindow::Glb() const { return *TGlb::Instance(); }

QString TTableWindow::ProgramFile(const QString &relative) const {
  return ProgramPath(Glb().Settings.ProgramFolder, relative);
}

QString TTableWindow::DefaultTableFile() const {
  // The lookup uses the run-time class name, so a subclass without its own registry entry gets no
  // default file.
  const TWindowEntry *entry = FindWindowEntry(QString::fromLatin1(metaObject()->className()));
  return entry && entry->Table ? entry->Table->DefaultFile : QString();
}

void TTableWindow::LoadDefaultTable() {
  if (!DefaultTableFile().isEmpty()) ReadTableFile(ProgramFile(DefaultTableFile()));
}

bool TTableWindow::RunPlan(QWidget *panel, TTransferPlan plan, const TNoAnswerRule &rule,
                           const std::function<void(const TTransferResult &)> &done) {
  // The plan's own failure handler is moved into the capture and runs before the window's
  // no-answer path.
  plan.OnFailure = [this, rule, own = plan.OnFailure](TTransferOutcome outcome) {
    if (own) own(outcome);
    NoAnswerPath(Glb().ErrorText, rule, outcome);
  };
  TTransferResult result;
  bool finished = false;
  // The lambda writes result by reference; finished stays false when the core call did not return
  // normally.
  const bool open = RunTransfer(panel, [&] {
    result = ::RunPlan(Glb(), plan);
    finished = true;
  });
  if (!open || !finished) return false;
  // Errors thrown by done are shown here and do not reach the caller.
  if (done) Guarded([&] { done(result); });
  return true;
}

void TTableWindow::NoAnswerPath(const QByteArray &text, const TNoAnswerRule &rule, TTransferOutcome outcome) {
  {
    // The box is shown with the normal cursor, while the status area still names the transfer.
    QApplication::setOverrideCursor(Qt::ArrowCursor);
    // The guard restores the cursor even if the box throws, and before close() below.
    const auto restore = qScopeGuard([] { QApplication::restoreOverrideCursor(); });
    if (rule.ErrorBox)
      ShowError(text);
    else
      ShowInfo(text);
  }
  if (rule.StayOpen) return;
  // StayOpen has already returned; a login failure under CloseOnLoginFailure closes in any case,
  // and otherwise the global setting decides.
  if ((rule.CloseOnLoginFailure && outcome == TTransferOutcome::LoginFailed) || BreakAtNoAnswer()) close();
}

void TTableWindow::ImageInfoClick() {
  if (!ImageInfo) return;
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
  // Body 400 pixels wide, picture 24: x = 400 - 24 - 20 = 356.
  if (ImageInfo) ImageInfo->move(Body()->width() - ImageInfo->width() - 20, 4);
}
