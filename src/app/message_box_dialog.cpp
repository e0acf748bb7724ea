/*
 * Shows the program's user dialogs as modal Qt message boxes. Each one turns the Windows-1252 text
 * into a QString, parents the box on the active window and titles it with the application's
 * display name. YesNo is true only when Yes is clicked.
 */
#include "app/message_box_dialog.h"
#include "common/win1252.h"
#include <QApplication>
#include <QMessageBox>

namespace {
QWidget *Parent() { return QApplication::activeWindow(); }
QString Title() { return QApplication::applicationDisplayName(); }
} // namespace

void TMessageBoxDialogs::Error(const QByteArray &text) {
  QMessageBox::critical(Parent(), Title(), FromCp1252(text));
}

void TMessageBoxDialogs::Info(const QByteArray &text) {
  QMessageBox::information(Parent(), Title(), FromCp1252(text));
}

bool TMessageBoxDialogs::YesNo(const QByteArray &text) {
  return QMessageBox::question(Parent(), Title(), FromCp1252(text), QMessageBox::Yes | QMessageBox::No) ==
         QMessageBox::Yes;
}

void TMessageBoxDialogs::Plain(const QByteArray &text) {
  QMessageBox box(QMessageBox::NoIcon, Title(), FromCp1252(text), QMessageBox::Ok, Parent());
  box.exec();
}
