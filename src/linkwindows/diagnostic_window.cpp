#include "linkwindows/diagnostic_window.h"
#include "ui/handler_guard.h"
#include "ui/window_texts.h"
#include "ui/shell.h"
#include "common/text_helpers.h"
#include "common/win1252.h"
#include "link/glb.h"
#include <QPlainTextEdit>
#include <QVBoxLayout>

TFormDiagnostic::TFormDiagnostic(TGlb &glb, QWidget *parent) : QWidget(parent, Qt::Window), glb_(&glb) {
  // The window of the link object: language files know it by the link's name.
  setObjectName("Glb");
  setWindowTitle("Communication diagnostic");
  // A window of its own: it neither keeps the program running nor ends it.
  setAttribute(Qt::WA_QuitOnClose, false);
  resize(ScaleToScreen(495), ScaleToScreen(442));

  Memo1 = new QPlainTextEdit(this);
  Memo1->setObjectName("Memo1");
  Memo1->setReadOnly(true);
  Memo1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  Memo1->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  Memo1->setMaximumBlockCount(kLogLines);

  auto *layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(Memo1);

  connect(&glb, &TGlb::LogLine, this, &TFormDiagnostic::AddLogLine);
}

TFormDiagnostic::~TFormDiagnostic() {
  if (glb_ && isVisible()) glb_->SetLogVisible(false);
}

void TFormDiagnostic::AddLogLine(const QByteArray &line) {
  if (!isVisible()) return;
  // Commands are logged as sent, with their CR.
  QByteArray text = line;
  if (text.endsWith('\r')) text.chop(1);
  Memo1->appendPlainText(FromCp1252(text));
}

void TFormDiagnostic::showEvent(QShowEvent *event) {
  QWidget::showEvent(event);
  if (glb_) glb_->SetLogVisible(true);
  Guarded([this] { ApplyLanguage(this); });
}

void TFormDiagnostic::hideEvent(QHideEvent *event) {
  QWidget::hideEvent(event);
  if (glb_) glb_->SetLogVisible(false);
}

TFormDiagnostic *DiagnosticWindow(TGlb &glb) {
  static QPointer<TFormDiagnostic> window;
  if (window && window->Glb() != &glb) delete window.data(); // a link of an earlier run
  if (!window) window = new TFormDiagnostic(glb, ShellWindow());
  return window;
}

void ShowDiagnosticWindow() {
  TGlb *glb = TGlb::Instance();
  if (!glb) return;
  TFormDiagnostic *window = DiagnosticWindow(*glb);
  window->show();
  window->raise();
  window->activateWindow();
}
