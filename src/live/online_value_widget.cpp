/*
 * Draws a value label over its own rounded dark background, an optional colour stripe and a
 * selection frame, then lets QLabel draw the text on top. The mark and selection setters repaint
 * only when their value changes, and a left-button release inside the box emits Clicked.
 */
#include "live/online_value_widget.h"
#include <QMouseEvent>
#include <QPainter>

TValueBox::TValueBox(const QString &name, QWidget *parent) : QLabel("-", parent) {
  setObjectName(name);
  setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  QPalette palette = this->palette();
  palette.setColor(QPalette::WindowText, QColor(255, 255, 0));
  setPalette(palette);
  setMargin(4);
  setCursor(Qt::PointingHandCursor);
  SetCompact(false);
}

void TValueBox::SetMark(const QColor &colour) {
  if (mark_ == colour) return;
  mark_ = colour;
  update();
}

void TValueBox::SetSelected(bool selected) {
  if (selected_ == selected) return;
  selected_ = selected;
  update();
}

void TValueBox::SetCompact(bool compact) {
  QFont font = this->font();
  font.setPixelSize(compact ? 16 : 24);
  setFont(font);
  setMinimumHeight(compact ? 22 : 32);
}

void TValueBox::paintEvent(QPaintEvent *event) {
  {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF box = QRectF(rect()).adjusted(1.5, 1.5, -1.5, -1.5);
    painter.setPen(selected_ ? QPen(SelectionColour(), 3) : Qt::NoPen);
    painter.setBrush(QColor(0, 0, 64));
    painter.drawRoundedRect(box, 8, 8);
    // Antialiasing is turned off so the stripe keeps crisp pixel edges.
    if (mark_.isValid()) {
      painter.setRenderHint(QPainter::Antialiasing, false);
      painter.fillRect(QRect(4, 5, kMarkWidth, height() - 10), mark_);
    }
  }
  QLabel::paintEvent(event);
}

void TValueBox::mouseReleaseEvent(QMouseEvent *event) {
  // A release outside the box, after the pointer was dragged away, emits nothing.
  if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) emit Clicked();
  QLabel::mouseReleaseEvent(event);
}
