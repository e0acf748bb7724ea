#include "linkwindows/terminal_window.h"
#include "ui/handler_guard.h"
#include "ui/window_registry.h"
#include "common/text_helpers.h"
#include "common/win1252.h"
#include "link/command_set.h"
#include "link/glb.h"
#include <QComboBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QMdiArea>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

namespace {
constexpr uint8_t kCRByte = 13;

QFont TerminalFont() {
  QFont font("Courier New");
  font.setStyleHint(QFont::TypeWriter);
  font.setFixedPitch(true);
  font.setPixelSize(13);
  return font;
}
} // namespace

TFormTerminal::TFormTerminal() : TChildWindow("FormTerminal", "Termimal") {
  setWindowTitle("Terminal");
  resize(ScaleToScreen(600), ScaleToScreen(420));

  Memo = new QPlainTextEdit(Body());
  Memo->setObjectName("Memo");
  Memo->setReadOnly(true);
  Memo->setFont(TerminalFont());
  Memo->setLineWrapMode(QPlainTextEdit::NoWrap);
  Memo->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  Memo->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  Memo->setMaximumBlockCount(kTranscriptLines);

  Panel1 = new QWidget(Body());
  Panel1->setObjectName("Panel1");
  Panel1->setFixedHeight(ScaleToScreen(36));

  EditInput = new QComboBox(Panel1);
  EditInput->setObjectName("EditInput");
  EditInput->setEditable(true);
  EditInput->setFont(TerminalFont());
  // The history is kept by the send rules alone, and what is typed is sent as typed: no
  // insertion on Enter, no completion from the history.
  EditInput->setInsertPolicy(QComboBox::NoInsert);
  EditInput->setCompleter(nullptr);
  EditInput->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);

  BtSenden = new QPushButton("Senden", Panel1);
  BtSenden->setObjectName("BtSenden");
  BtSenden->setDefault(true);

  ButtonSERVICE = new QPushButton(Cmd::kServiceLogin, Panel1);
  ButtonSERVICE->setObjectName("ButtonSERVICE");
  ButtonSERVICE->setAutoDefault(false);

  auto *row = new QHBoxLayout(Panel1);
  row->setContentsMargins(ScaleToScreen(4), ScaleToScreen(4), ScaleToScreen(4), ScaleToScreen(4));
  row->addWidget(EditInput, 1);
  row->addWidget(BtSenden);
  row->addWidget(ButtonSERVICE);

  auto *column = new QVBoxLayout(Body());
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  column->addWidget(Memo, 1);
  column->addWidget(Panel1);

  Timer1 = new QTimer(this);
  Timer1->setObjectName("Timer1");
  Timer1->setInterval(100);

  // Outside a dialog a default button is not pressed by Enter: the input line does it.
  connect(EditInput->lineEdit(), &QLineEdit::returnPressed, this,
          [this] { Guarded([this] { BtSendenClick(); }); });
  connect(BtSenden, &QPushButton::clicked, this, [this] { Guarded([this] { BtSendenClick(); }); });
  connect(ButtonSERVICE, &QPushButton::clicked, this, [this] { Guarded([this] { ButtonSERVICEClick(); }); });
  connect(Timer1, &QTimer::timeout, this, [this] { Guarded([this] { Timer1Timer(); }); });
  Timer1->start();
}

void TFormTerminal::showEvent(QShowEvent *event) {
  // Centred in the main window the first time; a stored placement, restored by the base,
  // wins over it.
  if (!centred_) {
    centred_ = true;
    if (QMdiArea *area = mdiArea()) {
      const QSize room = area->viewport()->size();
      move(qMax(0, (room.width() - width()) / 2), qMax(0, (room.height() - height()) / 2));
    }
  }
  TChildWindow::showEvent(event);
}

bool TFormTerminal::IsActiveTerminal() const {
  if (QMdiArea *area = mdiArea()) return area->activeSubWindow() == this;
  return isActiveWindow();
}

void TFormTerminal::AddLine(const QString &line) { Memo->appendPlainText(line); }

void TFormTerminal::AddToHistory(const QString &text) {
  if (EditInput->count() == 0)
    EditInput->addItem(text);
  else if (text != EditInput->itemText(0))
    EditInput->insertItem(0, text);
}

void TFormTerminal::Send(const QString &text) {
  TGlb *glb = TGlb::Instance();
  if (!glb) return;
  // The link's wait for the transmit queue runs the event loop: the window may be closed
  // meanwhile, and RunTransfer keeps it alive until the send returns.
  const QByteArray line = ToCp1252(text) + Cmd::kCR;
  RunTransfer(nullptr, [glb, line] { glb->SendCommand(line); });
}

void TFormTerminal::BtSendenClick() {
  const QString text = EditInput->currentText();
  AddToHistory(text);
  AddLine("< " + text);
  QPointer<TFormTerminal> self = this;
  Send(text);
  if (!self || Closed()) return;
  EditInput->setFocus();
  EditInput->lineEdit()->selectAll();
}

void TFormTerminal::ButtonSERVICEClick() {
  if (!IsActiveTerminal()) return;
  AddLine(QString("< ") + Cmd::kServiceLogin);
  Send(Cmd::kServiceLogin);
}

void TFormTerminal::Timer1Timer() {
  const bool active = IsActiveTerminal();
  const bool wasEnabled = EditInput->isEnabled();
  BtSenden->setEnabled(active);
  EditInput->setEnabled(active);
  if (!active) return;
  // Back from another window: the input had lost the focus while it was disabled.
  if (!wasEnabled && (!focusWidget() || focusWidget() == this)) EditInput->setFocus();
  TGlb *glb = TGlb::Instance();
  if (!glb) return;
  while (glb->Serial.DataAvailable()) {
    const uint8_t c = glb->Serial.ReadChar();
    if (c == kCRByte) {
      AddLine("> " + FromCp1252(pending_));
      pending_.clear();
    } else if (pending_.size() < TGlb::kMaxLine) {
      // A stream without CR cannot grow the pending line without bound.
      pending_.append(char(c));
    }
  }
}

void OpenTerminalWindow() {
  TFormTerminal *window = CreateOrShow<TFormTerminal>();
  if (QMdiArea *area = window->mdiArea()) area->setActiveSubWindow(window);
  window->EditInput->setFocus();
}

namespace {
TWindowEntry TerminalEntry() {
  TWindowEntry entry;
  entry.ClassName = "TFormTerminal";
  entry.Components = {"MnTerminal"};
  entry.Open = [] { OpenTerminalWindow(); };
  entry.Collect = [] { CollectChildWindow<TFormTerminal>(); };
  return entry;
}
const TWindowRegistration registration(TerminalEntry());
} // namespace
