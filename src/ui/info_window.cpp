#include "ui/info_window.h"
#include "ui/components_ui.h"
#include "ui/handler_guard.h"
#include "ui/window_texts.h"
#include "common/text_helpers.h"
#include "common/win1252.h"
#include <QApplication>
#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QPushButton>

namespace {
TFormInfolist *gInfoWindow = nullptr;

// The window as designed, before it is fitted to its text.
constexpr int kDesignWidth = 290;
constexpr int kDesignHeight = 170;
constexpr int kPanel2Height = 31;
constexpr int kMinWidth = 290;
constexpr int kMaxWidth = 500;
constexpr int kLabelLeft = 50;
constexpr int kLabelTop = 12;
constexpr int kRightStripe = 25; // the picture along the right edge (Image4)
constexpr int kTextMargin = 8;   // between the text and that picture

const QColor kBackground(255, 255, 224);
const QColor kTextColour(0, 0, 128);

// Image1: a hand-held analyser with its probe hose.
QPixmap AnalyserPicture() {
  QPixmap pixmap(50, 115);
  pixmap.fill(Qt::transparent);
  QPainter p(&pixmap);
  p.setRenderHint(QPainter::Antialiasing);
  // hose from the bottom of the case down to the probe
  QPainterPath hose;
  hose.moveTo(25, 78);
  hose.cubicTo(25, 96, 8, 92, 10, 108);
  p.setPen(QPen(QColor(40, 40, 40), 3));
  p.setBrush(Qt::NoBrush);
  p.drawPath(hose);
  p.setPen(QPen(QColor(90, 90, 90), 4, Qt::SolidLine, Qt::RoundCap));
  p.drawLine(QPointF(10, 108), QPointF(40, 108));
  // case
  p.setPen(QPen(QColor(20, 20, 20), 1));
  p.setBrush(QColor(60, 70, 90));
  p.drawRoundedRect(QRectF(8, 6, 34, 72), 6, 6);
  // display
  p.setBrush(QColor(170, 210, 160));
  p.drawRect(QRectF(12, 12, 26, 20));
  p.setPen(QPen(QColor(30, 60, 30), 1));
  for (int row = 0; row < 3; ++row)
    p.drawLine(QPointF(15, 17 + row * 5), QPointF(33 - row * 4, 17 + row * 5));
  // keys
  p.setPen(Qt::NoPen);
  p.setBrush(QColor(210, 210, 210));
  for (int row = 0; row < 3; ++row)
    for (int col = 0; col < 3; ++col) p.drawEllipse(QRectF(14 + col * 8, 40 + row * 10, 6, 6));
  return pixmap;
}

QLabel *MakePicture(const QString &name, QWidget *parent, int width, int height) {
  auto *image = new QLabel(parent);
  image->setObjectName(name);
  image->resize(width, height);
  return image;
}

// The text keeps clear of the picture along the right edge.
int InfoWidth(const TFormInfolist &window) {
  return Clamp(kLabelLeft + window.Label1->width() + kTextMargin + kRightStripe, kMinWidth, kMaxWidth);
}

TFormInfolist *InfoWindowWithText(const QByteArray &text) {
  if (!gInfoWindow) gInfoWindow = new TFormInfolist(QApplication::activeWindow());
  gInfoWindow->SetText(text);
  return gInfoWindow;
}

void RunModal(TFormInfolist *window) {
  // A second request while the window is already up only changes its text and place.
  if (window->isVisible()) return;
  window->exec(); // deletes the window on the way out (WA_DeleteOnClose)
}
} // namespace

TFormInfolist::TFormInfolist(QWidget *parent)
    : QDialog(parent, Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint) {
  setObjectName("FormInfolist");
  setWindowTitle("VantorTools Info");
  setAttribute(Qt::WA_DeleteOnClose);
  setSizeGripEnabled(false);
  QPalette palette = this->palette();
  palette.setColor(QPalette::Window, kBackground);
  palette.setColor(QPalette::WindowText, kTextColour);
  setPalette(palette);
  setAutoFillBackground(true);

  Panel1 = new QFrame(this);
  Panel1->setObjectName("Panel1");
  Image3 = MakePicture("Image3", Panel1, kDesignWidth, 22);
  Image4 = MakePicture("Image4", Panel1, 25, kDesignHeight - kPanel2Height);
  Image1 = MakePicture("Image1", Panel1, 50, 115);
  Image1->setPixmap(AnalyserPicture());
  Image2 = MakePicture("Image2", Panel1, 113, 115);
  Image2->setPixmap(InfoSignPixmap(113, 115));
  Label1 = new QLabel(Panel1);
  Label1->setObjectName("Label1");
  Label1->setTextFormat(Qt::PlainText); // help texts are shown as they stand, never as markup
  Label1->move(kLabelLeft, kLabelTop);

  Panel2 = new QFrame(this);
  Panel2->setObjectName("Panel2");
  BtOk = new QPushButton("OK", Panel2);
  BtOk->setObjectName("BtOk");
  BtOk->setFlat(true);
  BtOk->resize(41, 25);
  BtOk->move(kDesignWidth - 41 - 8, 3);
  BtOk->installEventFilter(this);
  connect(BtOk, &QPushButton::clicked, this, &QDialog::accept);

  resize(kDesignWidth, kDesignHeight);
  LayOut();
  panel1DesignHeight_ = Panel1->height();
  btOkRightDistance_ = kDesignWidth - BtOk->x();
}

TFormInfolist::~TFormInfolist() {
  if (gInfoWindow == this) gInfoWindow = nullptr;
}

TFormInfolist *InfoWindowInstance() { return gInfoWindow; }

void TFormInfolist::SetText(const QByteArray &text) {
  text_ = FromCp1252(text);
  text_.replace("\r\n", "\n");
  text_.replace('\r', '\n');
  Label1->setText(text_);
  FitLabel();
}

// Lines too long for the widest window are wrapped at its width.
void TFormInfolist::FitLabel() {
  Label1->setWordWrap(false);
  Label1->setMinimumWidth(0);
  Label1->setMaximumWidth(QWIDGETSIZE_MAX);
  Label1->adjustSize();
  const int room = kMaxWidth - kLabelLeft - kTextMargin - kRightStripe;
  if (Label1->width() <= room) return;
  Label1->setWordWrap(true);
  Label1->setFixedWidth(room);
  Label1->setFixedHeight(Label1->heightForWidth(room));
}

void TFormInfolist::LayOut() {
  const int w = width();
  const int panel1Height = qMax(0, height() - kPanel2Height);
  Panel1->setGeometry(0, 0, w, panel1Height);
  Panel2->setGeometry(0, panel1Height, w, kPanel2Height);
  Image3->setGeometry(0, 0, w, 22);
  Image4->setGeometry(w - kRightStripe, 0, kRightStripe, panel1Height);
  Image1->move(0, 22);
  Image2->move(qMax(0, w - 25 - Image2->width()), qMax(22, panel1Height - Image2->height()));
  // The sign shows only where the text leaves room for it (a long text such as the
  // program information fills the window).
  Image2->setVisible(!Image2->geometry().intersects(Label1->geometry()));
  if (btOkRightDistance_ > 0) BtOk->move(w - btOkRightDistance_, BtOk->y());
}

void TFormInfolist::SetBounds(int left, int top, int width, int height) {
  move(left, top);
  resize(width, height);
  LayOut();
}

void TFormInfolist::resizeEvent(QResizeEvent *event) {
  QDialog::resizeEvent(event);
  LayOut();
}

void TFormInfolist::showEvent(QShowEvent *event) {
  QDialog::showEvent(event);
  Guarded([this] {
    ApplyLanguage(this);
    // A language file may name Label1 too (collect mode gathers whatever text it held);
    // the window shows the text it was asked to show.
    if (Label1->text() != text_) {
      Label1->setText(text_);
      FitLabel();
      LayOut();
    }
  });
}

void TFormInfolist::keyPressEvent(QKeyEvent *event) {
  if (event->key() == Qt::Key_Escape) {
    reject();
    return;
  }
  QDialog::keyPressEvent(event);
}

bool TFormInfolist::eventFilter(QObject *watched, QEvent *event) {
  // The window sees the keys before its button does.
  if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent *>(event)->key() == Qt::Key_Escape) {
    reject();
    return true;
  }
  return QDialog::eventFilter(watched, event);
}

void TFormInfolist::done(int result) {
  if (gInfoWindow == this) gInfoWindow = nullptr;
  QDialog::done(result);
}

TFormInfolist *PrepareInfoNear(QPoint point, const QByteArray &text) {
  TFormInfolist *window = InfoWindowWithText(text);
  const int height = window->Label1->height() + window->Image1->height() + window->Panel1DesignHeight() - 20;
  const int width = InfoWidth(*window);
  window->SetBounds(qMax(0, point.x() - width + 32), point.y() + 32, width, height);
  return window;
}

TFormInfolist *PrepareInfoAt(int x, int y, const QByteArray &text) {
  TFormInfolist *window = InfoWindowWithText(text);
  const int width = InfoWidth(*window);
  window->SetBounds(x - width, y, width, window->Label1->height() + 50);
  return window;
}

void ShowInfoNear(QPoint point, const QByteArray &text) { RunModal(PrepareInfoNear(point, text)); }

void ShowInfoAt(int x, int y, const QByteArray &text) { RunModal(PrepareInfoAt(x, y, text)); }
