/*
 * A modal dialog for choosing the serial port. It lists ports 1 to 99 that exist for the link and
 * selects the configured one. Ports whose device exists but cannot be opened for lack of
 * permission are named in a note appended to the list's tooltip. RunPortSelection calls
 * FillPortList, which closes the port, then runs the dialog. Afterwards TakeChosenPort stores and
 * opens the chosen port, or the previous Serial.Port is restored and reopened. Test and Search use
 * the link remembered by FillPortList, or TGlb::Instance() when that link is gone.
 */
#include "linkwindows/comport_dialog.h"
#include "ui/handler_guard.h"
#include "ui/window_texts.h"
#include "ui/shell.h"
#include "ui/window_geometry_ui.h"
#include "common/messages.h"
#include "common/str_holder.h"
#include "common/text_helpers.h"
#include "common/user_dialogs.h"
#include "link/glb.h"
#include "link/port_scan.h"
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QStyle>
#include <cerrno>
#include <unistd.h>

namespace {
// Outer size and layout at 96 pixels per inch; everything is scaled to the screen.
constexpr int kOuterWidth = 301;
constexpr int kOuterHeight = 176;
// Keeps every entry at one or two digits, which is what TakeChosenPort's mid(4, 2) reads.
constexpr int kLastPort = 99;

QRect Scaled(int x, int y, int w, int h) {
  return QRect(ScaleToScreen(x), ScaleToScreen(y), ScaleToScreen(w), ScaleToScreen(h));
}

// The commonest reason a serial port cannot be opened on Linux: the device is there, but
// the user is not in the group that may use it. Any other failure (missing device, no
// hardware behind the node, held by another program) is not worth a word.
bool PermissionDenied(const QString &device) {
  // errno is read only after the second access call: the && stops first when the node does not
  // exist, so EACCES can only come from the read/write check.
  const QByteArray path = QFile::encodeName(device);
  return ::access(path.constData(), F_OK) == 0 && ::access(path.constData(), R_OK | W_OK) != 0 &&
         errno == EACCES;
}

// Entries look like "COM 7": four characters of prefix, then the number.
QByteArray PortEntry(int port) { return "COM " + QByteArray::number(port); }
} // namespace

TFormComport::TFormComport(QWidget *parent) : QDialog(parent) {
  setObjectName("FormComport");
  setWindowTitle("Select comport");

  Label1 = new QLabel("Comport", this);
  Label1->setObjectName("Label1");
  Label1->setGeometry(Scaled(16, 8, 121, 16));

  EditComport = new QComboBox(this);
  EditComport->setObjectName("EditComport");
  EditComport->setEditable(false);
  QFont bold = EditComport->font();
  bold.setBold(true);
  EditComport->setFont(bold);
  EditComport->setGeometry(Scaled(16, 26, 121, 24));

  BtTestComport = new QPushButton("Com Test", this);
  BtTestComport->setObjectName("BtTestComport");
  BtTestComport->setAutoDefault(false);
  BtTestComport->setGeometry(Scaled(16, 56, 121, 26));

  BtSearch = new QPushButton("Search", this);
  BtSearch->setObjectName("BtSearch");
  BtSearch->setAutoDefault(false);
  BtSearch->setGeometry(Scaled(16, 88, 121, 26));

  StrSearch = new TStrHolder("StrSearch", this);
  StrSearch->Strings() = {"Use COM %1 as the program's port?"};

  LabelSearch = new QLabel(this);
  LabelSearch->setObjectName("LabelSearch");
  LabelSearch->setWordWrap(true);
  LabelSearch->setGeometry(Scaled(16, 118, 265, 30));

  BtOk = new QPushButton(style()->standardIcon(QStyle::SP_DialogOkButton), "OK", this);
  BtOk->setObjectName("BtOk");
  BtOk->setDefault(true);
  BtOk->setGeometry(Scaled(176, 24, 105, 28));

  BtCancel = new QPushButton(style()->standardIcon(QStyle::SP_DialogCancelButton), "Cancel", this);
  BtCancel->setObjectName("BtCancel");
  BtCancel->setAutoDefault(false);
  BtCancel->setGeometry(Scaled(176, 56, 105, 28));

  connect(BtOk, &QPushButton::clicked, this, &QDialog::accept);
  connect(BtCancel, &QPushButton::clicked, this, &QDialog::reject); // Escape rejects too
  connect(BtTestComport, &QPushButton::clicked, this, [this] { Guarded([this] { BtTestComportClick(); }); });
  connect(BtSearch, &QPushButton::clicked, this, [this] { Guarded([this] { BtSearchClick(); }); });

  KeepOuterSize();
}

void TFormComport::FillPortList(TGlb &glb) {
  glb_ = &glb;
  // Close through the link so that it stops watching the old descriptor as well.
  const int configured = glb.PortNumber();
  // The loop below overwrites Serial.Port to build each device path, so the value is saved here
  // and put back afterwards.
  const int previousSerialPort = glb.Serial.Port;
  glb.ClosePort();

  EditComport->clear();
  int selected = -1;
  QStringList denied;
  for (int n = 1; n <= kLastPort; ++n) {
    // DevicePath and PortExists both work on Serial.Port, so it is set before each query.
    glb.Serial.Port = n;
    const QString device = glb.Serial.DevicePath();
    if (glb.Serial.PortExists()) {
      EditComport->addItem(QString::fromLatin1(PortEntry(n)));
      // Each entry's tooltip is its device path, such as the path built for port n.
      EditComport->setItemData(EditComport->count() - 1, device, Qt::ToolTipRole);
      if (n == configured) selected = EditComport->count() - 1;
    } else if (PermissionDenied(device)) {
      denied << QString("COM %1 (%2)").arg(n).arg(device);
    }
  }
  glb.Serial.Port = previousSerialPort;
  // Falls back to the first entry when the configured port is not listed, and to no selection (-1)
  // when the list is empty.
  EditComport->setCurrentIndex(selected >= 0 ? selected : (EditComport->count() > 0 ? 0 : -1));

  QString note;
  if (!denied.isEmpty()) {
    note = denied.join(", ") + ": permission denied: add the user to the group 'dialout'";
    // The diagnostic log shows it while it is open (the link logs only then).
    if (glb.LogVisible()) emit glb.LogLine("Cannot open " + note.toLocal8Bit());
  }
  // The old note is removed before the new one is stored; otherwise repeated fills would stack
  // notes in the tooltip.
  RemovePortNote();
  portNote_ = note;
  AddPortNote();
}

void TFormComport::RemovePortNote() {
  if (portNote_.isEmpty()) return;
  QString hint = EditComport->toolTip();
  // Undoes AddPortNote: it strips the note, then the newline that joined it to the language's
  // hint.
  if (hint.endsWith(portNote_)) hint.chop(portNote_.size());
  if (hint.endsWith('\n')) hint.chop(1);
  EditComport->setToolTip(hint);
}

void TFormComport::AddPortNote() {
  if (portNote_.isEmpty()) return;
  const QString hint = EditComport->toolTip();
  EditComport->setToolTip(hint.isEmpty() ? portNote_ : hint + '\n' + portNote_);
}

void TFormComport::TakeChosenPort(TGlb &glb) {
  // Reads the digits after "COM ": "COM 12" gives mid(4, 2) = "12" → 12, and "COM 7" gives "7" →
  // 7.
  glb.PortNumber() = ParseInt(EditComport->currentText().toLatin1().mid(4, 2));
  glb.Serial.Port = glb.PortNumber();
  // The port is stored before it is opened, so the saved setting matches the port the link then
  // opens.
  glb.SaveSettings(SaveCom);
  glb.OpenPort();
}

void TFormComport::BtTestComportClick() {
  // glb_ is a QPointer and is null once that link is destroyed, in which case the program's
  // current link is used.
  TGlb *glb = glb_ ? glb_.data() : TGlb::Instance();
  if (!glb) return;
  const int port = glb->PortNumber();
  if (glb->ProbeInstrument(port))
    ShowInfo(StrError(31) + " COM " + QByteArray::number(port));
  else
    ShowInfo(StrError(32));
}

void TFormComport::BtSearchClick() {
  TGlb *glb = glb_ ? glb_.data() : TGlb::Instance();
  if (!glb) return;
  // The scan callback and the question both check self, so if the dialog is destroyed meanwhile,
  // the handler stops without touching its widgets.
  QPointer<TFormComport> self(this);
  // All four buttons are disabled for the duration of the scan so they cannot be pressed while it
  // runs.
  for (QPushButton *b : {BtOk, BtCancel, BtTestComport, BtSearch}) b->setEnabled(false);
  QList<TPortScanResult> found;
  ScanPorts(*glb, [&](const TPortScanResult &result) {
    if (!self) return;
    LabelSearch->setText(QString::fromLocal8Bit(result.Line()));
    if (result.State == TPortScanState::Found) found << result;
  });
  if (!self) return;
  for (QPushButton *b : {BtOk, BtCancel, BtTestComport, BtSearch}) b->setEnabled(true);
  if (found.isEmpty()) {
    LabelSearch->setText(QString::fromLatin1(TrimSpaces(StrError(32))));
    return;
  }
  QStringList lines;
  for (const TPortScanResult &r : found) lines << QString::fromLocal8Bit(r.Line());
  LabelSearch->setText(lines.join('\n'));
  // Only the first port where an instrument answered is offered, even when the scan found several.
  const TPortScanResult &first = found.first();
  const QByteArray question = StrSearch->Strings().value(0);
  if (!AskYesNo(StrError(31) + " COM " + QByteArray::number(first.Port) + ": " + first.Text + "\r\n" +
                QByteArray(question).replace("%1", QByteArray::number(first.Port))) ||
      !self)
    return;
  const QString entry = QString::fromLatin1(PortEntry(first.Port));
  // The found port may be missing from the list (it was filled earlier), so it is added before
  // being selected. accept() then leads RunPortSelection to TakeChosenPort.
  if (EditComport->findText(entry) < 0) EditComport->addItem(entry);
  EditComport->setCurrentIndex(EditComport->findText(entry));
  accept();
}

// The outer size is forced again on resize, paint and show, so the fixed layout always fits.
void TFormComport::KeepOuterSize() { ::KeepOuterSize(this, kOuterWidth, kOuterHeight); }

void TFormComport::resizeEvent(QResizeEvent *event) {
  QDialog::resizeEvent(event);
  KeepOuterSize();
}

void TFormComport::paintEvent(QPaintEvent *event) {
  QDialog::paintEvent(event);
  KeepOuterSize();
}

void TFormComport::showEvent(QShowEvent *event) {
  QDialog::showEvent(event);
  KeepOuterSize();
  CentreOnScreen(this);
  // The language file may carry its own hint for the list: translate without the note,
  // then add it again.
  RemovePortNote();
  // The tooltip is stripped of the note first, so that translation replaces only the language's
  // own hint; the note is then appended to the result.
  Guarded([this] { ApplyLanguage(this); });
  AddPortNote();
}

void RunPortSelection(TGlb &glb, TFormComport &dialog) {
  // Saved so that a cancelled or destroyed dialog can restore the link's port before reopening it.
  const int previousSerialPort = glb.Serial.Port;
  dialog.FillPortList(glb);
  // The dialog can be destroyed during exec(); the guard then prevents TakeChosenPort from
  // touching a deleted object.
  QPointer<TFormComport> guard = &dialog;
  const bool ok = dialog.exec() == QDialog::Accepted;
  if (ok && guard) {
    dialog.TakeChosenPort(glb);
  } else {
    // The configured port number is unchanged: this opens the port used before.
    glb.Serial.Port = previousSerialPort;
    // FillPortList closed the port, so it is reopened here with the earlier port.
    glb.OpenPort();
  }
}

TFormComport &PortSelectionWindow() {
  static QPointer<TFormComport> window;
  // The QPointer turns null if the window was destroyed, so a new one is created on the next call.
  if (!window) window = new TFormComport(ShellWindow());
  return *window;
}
