#include "live/online_value_widget.h"
#include <QMouseEvent>
#include <QPainter>

TValueBox::TValueBox(const QString &name, QWidget *parent) : QLabel("-", parent) {
  setObjectName(name);
  setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  QFont font = this->font();
  font.setPixelSize(24);
  setFont(font);
  QPalette palette = this->palette();
  palette.setColor(QPalette::WindowText, QColor(255, 255, 0));
  setPalette(palette);
  setMargin(4);
  setCursor(Qt::PointingHandCursor);
}

void TValueBox::SetChosen(bool chosen) {
  if (chosen_ == chosen) return;
  chosen_ = chosen;
  update();
}

void TValueBox::paintEvent(QPaintEvent *event) {
  {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(chosen_ ? QPen(QColor(160, 200, 255), 2) : Qt::NoPen);
    painter.setBrush(QColor(0, 0, 64));
    painter.drawRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), 8, 8);
  }
  QLabel::paintEvent(event);
}

void TValueBox::mouseReleaseEvent(QMouseEvent *event) {
  if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) emit Clicked();
  QLabel::mouseReleaseEvent(event);
}
