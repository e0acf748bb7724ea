#include "app/autoinfo_window.h"
#include "ui/handler_guard.h"
#include "app/language.h"
#include "app/main_window.h"
#include "ui/window_geometry_ui.h"
#include "link/glb.h"
#include <QLabel>
#include <QLinearGradient>
#include <QPainter>
#include <QPointer>
#include <QScreen>
#include <QToolButton>

namespace {
// Fixed pixel sizes: the banner is not scaled with the screen's pixels per inch.
constexpr int kWidth = 408;
constexpr int kHeight = 54;
constexpr int kButtonSize = 25;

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
  RxSpeedButton1->setGeometry(kWidth - kButtonSize, (kHeight - kButtonSize) / 2, kButtonSize, kButtonSize);
  connect(RxSpeedButton1, &QToolButton::clicked, this,
          [this] { Guarded([this] { RxSpeedButton1Click(); }); });
}

void TFormautoinfo::RxSpeedButton1Click() {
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
  CentreOnScreen(this);
  Guarded([this] { ApplyLanguage(this); });
}

TFormautoinfo &AutoInfoWindow() {
  static QPointer<TFormautoinfo> banner;
  // Owned by the main window when there is one, so it goes with it at the end of the run.
  if (!banner) banner = new TFormautoinfo(TFormMain::Instance());
  return *banner;
}
