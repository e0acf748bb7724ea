/*
 * Shows a frameless, always-on-top tool window with a blue-to-green gradient, a centred bold
 * "Automatic" label and a stop button that asks the link object to stop. While it is shown it
 * watches the whole application through an event filter. When a visible modal window is shown,
 * moved or resized, KeepClearOf moves the banner above or below it on the dialog's screen. If
 * neither place fits, it hides the banner and sets steppedAside_. When a modal window hides,
 * DialogGone shows the banner again if no modal remains. steppedAside_ keeps the filter installed
 * across that hide and keeps the banner's place on the next show. AutoInfoWindow creates the
 * single banner when first needed.
 */
#include "app/autoinfo_window.h"
#include "ui/handler_guard.h"
#include "app/language.h"
#include "app/main_window.h"
#include "ui/window_geometry_ui.h"
#include "link/glb.h"
#include <QApplication>
#include <QLabel>
#include <QLinearGradient>
#include <QPainter>
#include <QPointer>
#include <QScreen>
#include <QTimer>
#include <QToolButton>

namespace {
// Fixed pixel sizes: the banner is not scaled with the screen's pixels per inch.
constexpr int kWidth = 408;
constexpr int kHeight = 54;
// The button is a 25 px square at the right edge; the label takes the rest less an 8 px gap (408 -
// 25 - 8 = 375 px).
constexpr int kButtonSize = 25;

// A 17 x 17 red rounded square with a white cross, drawn on a transparent pixmap; the half-pixel
// coordinates put 1 px antialiased lines on pixel centres.
QIcon StopIcon() {
  QPixmap pixmap(17, 17);
  pixmap.fill(Qt::transparent);
  QPainter p(&pixmap);
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(QPen(QColor(110, 0, 0), 1));
  p.setBrush(QColor(210, 30, 30));
  p.drawRoundedRect(QRectF(1.5, 1.5, 14, 14), 2, 2);
  p.setPen(QPen(Qt::white, 2));
  p.drawLine(QPointF(5.5, 5.5), QPointF(11.5, 11.5));
  p.drawLine(QPointF(11.5, 5.5), QPointF(5.5, 11.5));
  return QIcon(pixmap);
}
} // namespace

TFormautoinfo::TFormautoinfo(QWidget *parent)
    : QWidget(parent, Qt::Window | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::Tool) {
  setObjectName("Formautoinfo");
  setFixedSize(kWidth, kHeight);

  RxLabel1 = new QLabel("Automatic", this);
  RxLabel1->setObjectName("RxLabel1");
  QFont font = RxLabel1->font();
  font.setBold(true);
  font.setPixelSize(22);
  RxLabel1->setFont(font);
  QPalette palette = RxLabel1->palette();
  palette.setColor(QPalette::WindowText, Qt::white);
  RxLabel1->setPalette(palette);
  RxLabel1->setAlignment(Qt::AlignCenter);
  RxLabel1->setGeometry(0, 0, kWidth - kButtonSize - 8, kHeight);

  RxSpeedButton1 = new QToolButton(this);
  RxSpeedButton1->setObjectName("RxSpeedButton1");
  RxSpeedButton1->setAutoRaise(true); // flat
  RxSpeedButton1->setIcon(StopIcon());
  RxSpeedButton1->setIconSize(QSize(17, 17));
  RxSpeedButton1->setFocusPolicy(Qt::NoFocus);
  // Vertically centred: (54 - 25) / 2 = 14.
  RxSpeedButton1->setGeometry(kWidth - kButtonSize, (kHeight - kButtonSize) / 2, kButtonSize, kButtonSize);
  connect(RxSpeedButton1, &QToolButton::clicked, this,
          [this] { Guarded([this] { RxSpeedButton1Click(); }); });
}

void TFormautoinfo::RxSpeedButton1Click() {
  // Does nothing when no link object exists; it only requests the stop, and the banner stays until
  // the run closes it.
  if (TGlb *glb = TGlb::Instance()) glb->RequestStop(TGlb::StopBanner);
}

void TFormautoinfo::paintEvent(QPaintEvent *) {
  QPainter p(this);
  QLinearGradient gradient(0, 0, width(), 0);
  gradient.setColorAt(0, QColor(0, 40, 80));
  gradient.setColorAt(1, QColor(0, 160, 0));
  p.fillRect(rect(), gradient);
}

void TFormautoinfo::showEvent(QShowEvent *event) {
  QWidget::showEvent(event);
  // A show that follows stepping aside keeps the place KeepClearOf chose; clearing the mark makes
  // the next ordinary show centre again.
  if (!steppedAside_) CentreOnScreen(this);
  steppedAside_ = false;
  qApp->installEventFilter(this);
  Guarded([this] { ApplyLanguage(this); });
  // A modal window already open when the banner appears sent its Show event before the filter
  // existed, so it is handled here.
  if (QWidget *modal = QApplication::activeModalWidget()) KeepClearOf(modal);
}

void TFormautoinfo::hideEvent(QHideEvent *event) {
  QWidget::hideEvent(event);
  // After stepping aside the filter stays, so the dialog's Hide can still bring the banner back.
  if (!steppedAside_) qApp->removeEventFilter(this);
}

// The run is over: a banner that stepped aside does not come back.
void TFormautoinfo::closeEvent(QCloseEvent *event) {
  // With the mark cleared, a DialogGone still pending returns early and does not show the closed
  // banner again.
  steppedAside_ = false;
  qApp->removeEventFilter(this);
  QWidget::closeEvent(event);
}

bool TFormautoinfo::eventFilter(QObject *watched, QEvent *event) {
  auto *widget = qobject_cast<QWidget *>(watched);
  // Only other top-level modal widgets matter; the banner's own events and everything else pass
  // untouched.
  if (!widget || widget == this || !widget->isWindow() || !widget->isModal()) return false;
  switch (event->type()) {
  case QEvent::Show:
  case QEvent::Move:
  case QEvent::Resize:
    if (widget->isVisible()) KeepClearOf(widget);
    break;
  // Deferred to the next turn of the event loop, so DialogGone asks activeModalWidget after the
  // hide has finished.
  case QEvent::Hide: QTimer::singleShot(0, this, [this] { DialogGone(); }); break;
  default: break;
  }
  // Never consumes an event.
  return false;
}

// Above the dialog when there is room on its screen, else below it, else out of sight
// until the dialog has gone.
void TFormautoinfo::KeepClearOf(QWidget *dialog) {
  // A banner that is neither shown nor stepped aside is not part of a run and stays where it is.
  if (!isVisible() && !steppedAside_) return;
  // Keeps a 4 px margin around the dialog's frame.
  const QRect avoid = dialog->frameGeometry().adjusted(-4, -4, 4, 4);
  const QRect mine(frameGeometry().topLeft(), frameGeometry().size());
  // A visible banner that already keeps clear stays put.
  if (isVisible() && !mine.intersects(avoid)) return;
  const QScreen *screen = dialog->screen();
  // Without a screen, the area is the union of both rectangles, so only places within it count.
  const QRect area = screen ? screen->availableGeometry() : avoid.united(mine);
  // Centred horizontally in the area: for an area 1920 px wide starting at 0 and a 408 px banner,
  // x = (1920 - 408) / 2 = 756.
  const int x = area.x() + (area.width() - mine.width()) / 2;
  // Tries above the dialog first, then just below it; QRect::bottom is inclusive, hence the + 1.
  for (const int y : {avoid.top() - mine.height(), avoid.bottom() + 1}) {
    // Skips a place that would cross the area's top or bottom edge.
    if (y < area.top() || y + mine.height() > area.bottom() + 1) continue;
    move(x, y);
    if (!isVisible()) {
      // Set before show() so that showEvent does not centre the banner over the dialog; showEvent
      // clears it again.
      steppedAside_ = true; // keeps the place when shown again
      show();
    }
    return;
  }
  // No place fits: hidden but marked, so hideEvent keeps the filter and DialogGone can show it
  // later.
  steppedAside_ = true;
  hide();
}

void TFormautoinfo::DialogGone() {
  // Another modal window still open is handled by its own events.
  if (!steppedAside_ || QApplication::activeModalWidget()) return;
  show();
}

TFormautoinfo &AutoInfoWindow() {
  // The QPointer turns null when the banner is deleted, for example with its parent window, and
  // the next call creates a new one.
  static QPointer<TFormautoinfo> banner;
  // Owned by the main window when there is one, so it goes with it at the end of the run.
  if (!banner) banner = new TFormautoinfo(TFormMain::Instance());
  return *banner;
}
