/*
 * Builds the "Instrument Screen" window and runs its readings. A click on GET, or a tick of the
 * one-second timer while AUTO is on, calls ReadDisplay, which passes ReadScreen a callback that
 * paints each row into picture_ as soon as it arrives. picture_ is the state shared by painting,
 * COPY, SAVE and the label that shows it. reading_ stops a second reading from starting while one
 * runs, and auto_ with countdown_ decides when the timer starts the next one. The registration at
 * the end lets the window registry open the window and collect it.
 */
#include "live/screenview_window.h"
#include "common/regular_file.h"
#include "ui/handler_guard.h"
#include "ui/shell.h"
#include "ui/window_registry.h"
#include "common/messages.h"
#include "common/text_helpers.h"
#include "common/user_dialogs.h"
#include "common/win1252.h"
#include "link/glb.h"
#include <QCheckBox>
#include <QClipboard>
#include <QFileDialog>
#include <QGuiApplication>
#include <QLabel>
#include <QMdiArea>
#include <QPixmap>
#include <QPointer>
#include <QPushButton>
#include <QSaveFile>
#include <QTimer>

namespace {
// Every button sits in one row at top 10 with a size of 75 x 28, so only the left edge differs.
// The caption and hint go through FromCp1252.
QPushButton *MakeButton(QWidget *parent, const QString &name, const QByteArray &caption,
                        const QByteArray &hint, int left) {
  auto *button = new QPushButton(FromCp1252(caption), parent);
  button->setObjectName(name);
  button->setToolTip(FromCp1252(hint));
  button->setGeometry(left, 10, 75, 28);
  return button;
}
} // namespace

TFormScreenview::TFormScreenview() : TChildWindow("FormScreenview", "Screenview") {
  setWindowTitle("Instrument Screen");
  QWidget *body = Body();
  RxSpeedButton1 = MakeButton(body, "RxSpeedButton1", "EXIT", "Close Instrument Screen window", 20);
  BtGet = MakeButton(body, "BtGet", "GET", "Get display picture from vantor", 100);
  BtCopy = MakeButton(body, "BtCopy", "COPY", "Copy to clip board", 180);
  BtAuto = MakeButton(body, "BtAuto", "AUTO", "Automatic refresh the picture", 260);
  BtSave = MakeButton(body, "BtSave", "SAVE", "Save the picture as PNG file", 340);
  cbfast = new QCheckBox("Fast", body);
  cbfast->setObjectName("cbfast");
  cbfast->setToolTip("Fast datatransfer 56 kbaud");
  cbfast->setGeometry(430, 14, 80, 20);
  Image = new QLabel(body);
  Image->setObjectName("Image");
  // The label is exactly the picture's size: 240 dots times 2 plus two 10-pixel margins gives 500,
  // and 64 times 2 plus 20 gives 148.
  Image->setGeometry(20, 50, kPictureWidth, kPictureHeight);

  Timer1 = new QTimer(this);
  Timer1->setObjectName("Timer1");
  // The timer does not read on each tick. Timer1Timer counts countdown_ down, so with kAutoPause
  // at 4 an automatic reading follows about four seconds after the last one ended.
  Timer1->setInterval(1000);

  connect(RxSpeedButton1, &QPushButton::clicked, this, [this] { Guarded([this] { BtExitClick(); }); });
  connect(BtGet, &QPushButton::clicked, this, [this] { Guarded([this] { BtGetClick(); }); });
  connect(BtCopy, &QPushButton::clicked, this, [this] { Guarded([this] { BtCopyClick(); }); });
  connect(BtAuto, &QPushButton::clicked, this, [this] { Guarded([this] { BtautoClick(); }); });
  connect(BtSave, &QPushButton::clicked, this, [this] { Guarded([this] { BtSaveClick(); }); });
  connect(Timer1, &QTimer::timeout, this, [this] { Guarded([this] { Timer1Timer(); }); });

  setMinimumSize(ScaleToScreen(545), ScaleToScreen(250));
  resize(ScaleToScreen(545), ScaleToScreen(250));
  // The label shows the white, framed picture from the start rather than nothing.
  ClearPicture();
}

void TFormScreenview::showEvent(QShowEvent *event) {
  // showEvent runs on every show, but centred_ limits the sizing and centring to the first show.
  if (!centred_) {
    centred_ = true;
    // The picture must fit below the buttons whatever the frame and title bar take.
    const int frame = height() - Body()->height();
    const int needed = Image->geometry().bottom() + 1 + kMargin + frame;
    if (needed > minimumHeight()) {
      setMinimumHeight(needed);
      if (height() < needed) resize(width(), needed);
    }
    if (QMdiArea *area = mdiArea()) {
      const QSize room = area->viewport()->size();
      // qMax(0, ...) keeps the top-left corner inside the viewport when the viewport is smaller
      // than the window.
      move(qMax(0, (room.width() - width()) / 2), qMax(0, (room.height() - height()) / 2));
    }
  }
  TChildWindow::showEvent(event);
}

// The picture is white with a one-pixel black frame. DrawRow paints only from kMargin inwards, so
// the frame is never overwritten.
void TFormScreenview::ClearPicture() {
  picture_ = QImage(kPictureWidth, kPictureHeight, QImage::Format_RGB32);
  picture_.fill(Qt::white);
  for (int x = 0; x < kPictureWidth; ++x) {
    picture_.setPixel(x, 0, qRgb(0, 0, 0));
    picture_.setPixel(x, kPictureHeight - 1, qRgb(0, 0, 0));
  }
  for (int y = 0; y < kPictureHeight; ++y) {
    picture_.setPixel(0, y, qRgb(0, 0, 0));
    picture_.setPixel(kPictureWidth - 1, y, qRgb(0, 0, 0));
  }
  ShowPicture();
}

// Dot x of a row fills pixels kMargin + 2x and kMargin + 2x + 1. For example, dot (239, 63) covers
// x 488..489 and y 136..137, inside the 500 x 148 frame. The label is refreshed after every row,
// so the picture grows while it is read.
void TFormScreenview::DrawRow(int row) {
  for (int x = 0; x < Screen::kWidth; ++x) {
    const QRgb colour = dump_.Dark(x, row) ? qRgb(0, 0, 0) : qRgb(255, 255, 255);
    for (int dy = 0; dy < 2; ++dy)
      for (int dx = 0; dx < 2; ++dx) picture_.setPixel(kMargin + 2 * x + dx, kMargin + 2 * row + dy, colour);
  }
  ShowPicture();
}

void TFormScreenview::ShowPicture() { Image->setPixmap(QPixmap::fromImage(picture_)); }

// Only the ButtonText role of the button's palette changes.
void TFormScreenview::SetCaptionColour(QPushButton *button, const QColor &colour) {
  QPalette palette = button->palette();
  palette.setColor(QPalette::ButtonText, colour);
  button->setPalette(palette);
}

void TFormScreenview::BtExitClick() { close(); }

void TFormScreenview::BtGetClick() {
  // A GET click that comes while a reading runs is ignored.
  if (reading_) return;
  ReadDisplay();
}

// One reading. Buttons that would start another reading are off meanwhile; EXIT and AUTO
// stay usable. The message about a failed reading comes once the port is back at 9600.
void TFormScreenview::ReadDisplay() {
  TGlb *glb = TGlb::Instance();
  if (!glb) return;
  reading_ = true;
  const bool fast = cbfast->isChecked();
  // GET, Fast and SAVE are disabled for the whole reading. They are enabled again further down,
  // but only when the window survives the transfer.
  for (QWidget *w :
       {static_cast<QWidget *>(BtGet), static_cast<QWidget *>(cbfast), static_cast<QWidget *>(BtSave)})
    w->setEnabled(false);
  TTransferOutcome outcome = TTransferOutcome::NoAnswer;
  // The window can be closed while RunTransfer runs, since EXIT stays usable. self then turns
  // null, and both the row callback and the code after the transfer check it before touching any
  // member.
  QPointer<TFormScreenview> self = this;
  const bool open = RunTransfer(nullptr, [&] {
    outcome = ReadScreen(*glb, fast, dump_, [this, self](int row) {
      if (self && !Closed()) DrawRow(row);
    });
  });
  // When the transfer did not open, or the window is gone, the function returns with reading_
  // still set and the controls untouched.
  if (!open || !self) return;
  reading_ = false;
  // GET comes back only while AUTO is off, which matches BtautoClick.
  BtGet->setEnabled(!auto_);
  cbfast->setEnabled(true);
  BtSave->setEnabled(true);
  // A finished reading or a stop through Abort shows no message. Otherwise ErrorText is shown, or
  // StrError(18) when ErrorText is empty, and the window closes when BreakAtNoAnswer asks for it.
  if (outcome == TTransferOutcome::Done || glb->Abort) return;
  ShowPlain(glb->ErrorText.isEmpty() ? StrError(18) : glb->ErrorText);
  if (self && BreakAtNoAnswer()) close();
}

void TFormScreenview::BtCopyClick() { QGuiApplication::clipboard()->setImage(picture_); }

// Switching on sets countdown_ to 1, so the first tick reads at once. GET is disabled and its
// caption takes the button colour. Switching off restores black captions and enables GET unless a
// reading runs.
void TFormScreenview::BtautoClick() {
  auto_ = !auto_;
  if (auto_) {
    Timer1->start();
    countdown_ = 1;
    SetCaptionColour(BtAuto, QColor(255, 0, 0));
    BtGet->setEnabled(false);
    SetCaptionColour(BtGet, palette().color(QPalette::Button));
  } else {
    Timer1->stop();
    SetCaptionColour(BtAuto, QColor(0, 0, 0));
    SetCaptionColour(BtGet, QColor(0, 0, 0));
    BtGet->setEnabled(!reading_);
  }
}

// A countdown_ below 1 ignores ticks. Starting from 4, ticks one to three leave 3, 2 and 1, and
// the fourth reaches 0 and reads. The timer is stopped during the reading so that ticks cannot
// pile up. It restarts only if auto_ is still on and the window is still open.
void TFormScreenview::Timer1Timer() {
  if (countdown_ < 1) return;
  if (--countdown_ > 0) return;
  Timer1->stop();
  QPointer<TFormScreenview> self = this;
  ReadDisplay();
  if (!self || Closed()) return;
  countdown_ = kAutoPause;
  if (auto_) Timer1->start(); // switched off during the reading: stays off
}

bool TFormScreenview::SavePicture(const QString &path) {
  // A device or FIFO in the target's place is left alone.
  QSaveFile file(path);
  // Each step runs only if the one before succeeded. A QSaveFile that is not committed is
  // discarded, so a failed save leaves any existing file unchanged.
  return WriteTargetProblem(path).isEmpty() && file.open(QIODevice::WriteOnly) && picture_.save(&file, "PNG") &&
         file.commit();
}

void TFormScreenview::BtSaveClick() {
  const QString path = QFileDialog::getSaveFileName(this, BtSave->toolTip(), QString(), "PNG (*.png)");
  // An empty path means the dialog was cancelled. A failed save shows StrError(16) followed by the
  // path.
  if (path.isEmpty()) return;
  if (!SavePicture(path)) ShowError(StrError(16) + ": " + path.toLocal8Bit());
}

void OpenScreenviewWindow() {
  TFormScreenview *window = CreateOrShow<TFormScreenview>();
  // Inside an MDI area, the window also becomes the active subwindow.
  if (QMdiArea *area = window->mdiArea()) area->setActiveSubWindow(window);
}

namespace {
// The entry ties the class name and the menu component "MnScreen" to the open and collect
// functions. The namespace-scope registration object below is constructed during the program's
// static initialisation.
TWindowEntry Entry() {
  TWindowEntry entry;
  entry.ClassName = "TFormScreenview";
  entry.Components = {"MnScreen"};
  entry.Open = [] { OpenScreenviewWindow(); };
  entry.Collect = [] { CollectChildWindow<TFormScreenview>(); };
  return entry;
}
const TWindowRegistration registration(Entry());
} // namespace
