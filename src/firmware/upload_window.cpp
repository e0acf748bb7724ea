/*
 * The firmware upload window starts UploadFirmware, in its Load or Bootstrap way, inside
 * RunTransfer. Callbacks passed to the upload clear and fill the log and drive the record gauge.
 * SetHexPath stores the HEX path and its derived file names, which the caption and the next upload
 * use, and the outcome of each finished upload is kept. OpenUploadWindow checks the configured HEX
 * path before it creates or brings up the window. The info sign shows a fixed help text beside
 * itself.
 */
#include "firmware/upload_window.h"
#include "ui/components_ui.h"
#include "ui/handler_guard.h"
#include "ui/info_window.h"
#include "ui/shell.h"
#include "ui/window_registry.h"
#include "common/messages.h"
#include "common/str_holder.h"
#include "common/text_helpers.h"
#include "common/user_dialogs.h"
#include "common/win1252.h"
#include "firmware/firmware_texts.h"
#include "link/glb.h"
#include "link/settings.h"
#include <QFileInfo>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
constexpr int kWidth = 409;
constexpr int kHeight = 311;
constexpr int kMinimum = 300;
constexpr int kInfoFromRight = 40;

// Caption and hint are Windows-1252 bytes, converted for the widget.
QPushButton *MakeButton(QWidget *parent, const QString &name, const QByteArray &caption,
                        const QByteArray &hint) {
  auto *button = new QPushButton(FromCp1252(caption), parent);
  button->setObjectName(name);
  button->setToolTip(FromCp1252(hint));
  return button;
}

// Requires a constructed TGlb: Instance() is dereferenced without a check.
TGlb &Glb() { return *TGlb::Instance(); }
} // namespace

TFormloadProg::TFormloadProg() : TChildWindow("FormloadProg", "loadprog") {
  QWidget *body = Body();
  auto *layout = new QVBoxLayout(body);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);

  Panel1 = new QFrame(body);
  Panel1->setObjectName("Panel1");
  Panel1->setFrameShape(QFrame::StyledPanel);
  auto *tools = new QHBoxLayout(Panel1);
  BtExit = MakeButton(Panel1, "BtExit", "EXIT", "Close window");
  BtAuto = MakeButton(Panel1, "BtAuto", "Load", "Load Prog. to Instrument");
  BtSend = MakeButton(Panel1, "BtSend", "Bootstrap", "Bootstrap for Instrument");
  // Left to right: Exit, Load, Bootstrap. The stretch pushes the info sign to the right edge.
  for (QPushButton *b : {BtExit, BtAuto, BtSend}) tools->addWidget(b);
  tools->addStretch(1);
  // On the panel, so that it is disabled with the buttons: a modal info box opened during
  // the records would hold them up until it is closed.
  ImageInfo = new TImage("ImageInfo", Panel1);
  ImageInfo->setPixmap(InfoSignPixmap(24, 24));
  ImageInfo->setFixedSize(24, 24);
  ImageInfo->setToolTip("Info");
  // Its left edge 40 pixels from the window's right edge.
  tools->setContentsMargins(6, 4, kInfoFromRight - 24, 4);
  tools->addWidget(ImageInfo);
  layout->addWidget(Panel1);

  Memo = new QPlainTextEdit(body);
  Memo->setObjectName("Memo");
  Memo->setReadOnly(true);
  layout->addWidget(Memo, 1);

  // The record phase's gauge: records sent and the time the rest needs on the wire.
  PanelProgress = new QFrame(body);
  PanelProgress->setObjectName("PanelProgress");
  auto *progress = new QHBoxLayout(PanelProgress);
  progress->setContentsMargins(6, 2, 6, 2);
  GaugeRecords = new QProgressBar(PanelProgress);
  GaugeRecords->setObjectName("GaugeRecords");
  GaugeRecords->setTextVisible(false);
  LabelProgress = new QLabel(PanelProgress);
  LabelProgress->setObjectName("LabelProgress");
  progress->addWidget(GaugeRecords, 1);
  progress->addWidget(LabelProgress);
  // Hidden until the first Progress callback, and hidden again once the upload returns.
  PanelProgress->hide();
  layout->addWidget(PanelProgress);

  StrInfo = new TStrHolder("StrInfo", this);
  StrInfo->Strings() = {"With program load window you can upload a ",
                        "new firmware in the QMR Vantor.",
                        "",
                        "Please be sure that you own the newes version ",
                        "of the firmware files named ZEDUDUZE.H20 ",
                        "and ZEDUDUZE.BIN",
                        "",
                        "The Location of the files is definied  in the ",
                        "Configuration dialog. If the entry is empty ",
                        "it is the subdirectory \"DEFAULT\"",
                        "",
                        "With the Bootstrap button you can upload even",
                        "there is a destroyed software in the Vantor.",
                        "Press outer buttons until LED is blinking and ",
                        "then bootstrap."};
  StrCheck = new TStrHolder("StrCheck", this, &FirmwareTexts());

  connect(BtExit, &QPushButton::clicked, this, [this] { BtExitClick(); });
  connect(BtAuto, &QPushButton::clicked, this, [this] { BtAutoClick(); });
  connect(BtSend, &QPushButton::clicked, this, [this] { BtSendClick(); });
  connect(ImageInfo, &TImage::Clicked, this, [this] { ImageInfoClick(); });

  // Never smaller than 300 pixels either way.
  setMinimumSize(ScaleToScreen(kMinimum), ScaleToScreen(kMinimum));
  resize(ScaleToScreen(kWidth), ScaleToScreen(kHeight));
}

// Call it before an upload: RunUpload uses hexPath_ as it stands.
void TFormloadProg::SetHexPath(const QString &hexPath) {
  hexPath_ = hexPath;
  names_ = FirmwareNames(hexPath);
  setWindowTitle(FromCp1252(StrTable(Label::ProgramUpload) + names_.HexName + " + " + names_.BinName));
}

void TFormloadProg::AddLog(const QByteArray &line) { Memo->appendPlainText(FromCp1252(line)); }

void TFormloadProg::RunUpload(TUploadWay way) {
  // The callbacks run while the transfer processes events, and the window may be closed then. A
  // null QPointer makes each of them do nothing.
  QPointer<TFormloadProg> self(this);
  TUploadSink sink;
  sink.ClearLog = [self] {
    if (self) self->Memo->clear();
  };
  sink.Log = [self](const QByteArray &line) {
    if (self) self->AddLog(line);
  };
  sink.Progress = [self](int sent, int total, double secondsLeft) {
    if (!self) return;
    self->PanelProgress->show();
    // qMax keeps the range at least 0..1 when total is 0. A 0..0 range would make QProgressBar
    // show a busy indicator instead of a fill.
    self->GaugeRecords->setRange(0, qMax(1, total));
    self->GaugeRecords->setValue(sent);
    self->LabelProgress->setText(
        FromCp1252(FirmwareText(kFwProgress, {QByteArray::number(sent), QByteArray::number(total),
                                              QByteArray::number(secondsLeft, 'f', 1)})));
  };
  TUploadFiles files;
  // Stays Refused if the transfer never runs the upload.
  TUploadOutcome outcome = TUploadOutcome::Refused;
  // Copied into a local, so the upload reads no member of a window that may be closed meanwhile.
  const QString hexPath = hexPath_;
  // Panel1 is passed so its buttons and info sign can be held during the transfer. The return
  // value tells whether the window is still open.
  const bool open = RunTransfer(Panel1, [&] { outcome = UploadFirmware(Glb(), hexPath, way, sink, &files); });
  if (!open) return; // closed meanwhile: the upload has unwound, the window goes
  PanelProgress->hide();
  // Recorded only while the window is still open.
  lastOutcome_ = outcome;
  // A file the checks refused: say so in a box too, the log alone is easy to miss. A
  // missing BIN file is only logged, and an unreadable one was already shown.
  if (files.Problem == TUploadFiles::HexUnreadable || files.Problem == TUploadFiles::HexBad ||
      files.Problem == TUploadFiles::BinBad)
    ShowError(files.Error);
}

void TFormloadProg::BtAutoClick() {
  // Load clears the log and brings the window up first. Bootstrap starts at once without clearing
  // anything here.
  Guarded([this] {
    Memo->clear();
    show();
    raise();
    RunUpload(TUploadWay::Load);
  });
}

void TFormloadProg::BtSendClick() {
  Guarded([this] { RunUpload(TUploadWay::Bootstrap); });
}

void TFormloadProg::BtExitClick() {
  Guarded([this] { close(); });
}

void TFormloadProg::ImageInfoClick() {
  // The box is placed at the sign's top-left corner in screen coordinates.
  Guarded([this] { ShowInfoNear(ImageInfo->mapToGlobal(QPoint(0, 0)), StrInfo->Text()); });
}

void OpenUploadWindow() {
  Guarded([] {
    // An empty setting and a path that is not a file each stop with their own error, before any
    // window is made.
    const QString hexPath = Glb().Settings.HexPath;
    if (hexPath.isEmpty()) {
      ShowError(StrError(Err::NoHexFile));
      return;
    }
    const QString found = ResolvePathCase(hexPath);
    if (!QFileInfo(found).isFile()) {
      ShowError(StrError(Err::HexFileNotFound));
      return;
    }
    TFormloadProg *window = CreateOrShow<TFormloadProg>();
    // Set each time, so a window that already exists takes the current path.
    window->SetHexPath(found);
    CascadeWindows(window);
  });
}

namespace {
TWindowEntry UploadEntry() {
  TWindowEntry entry;
  entry.ClassName = "TFormloadProg";
  entry.Components = {"MnProgram"};
  entry.Open = [] { OpenUploadWindow(); };
  entry.Collect = [] { CollectChildWindow<TFormloadProg>(); };
  return entry;
}
const TWindowRegistration registration(UploadEntry());
} // namespace
