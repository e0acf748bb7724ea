#include "ui/components_ui.h"
#include <QPainter>

QPixmap InfoSignPixmap(int width, int height) {
  QPixmap pixmap(width, height);
  pixmap.fill(Qt::transparent);
  QPainter p(&pixmap);
  p.setRenderHint(QPainter::Antialiasing);
  const qreal side = qMin(width, height) * 0.75;
  const QRectF disc((width - side) / 2, (height - side) / 2, side, side);
  p.setPen(QPen(QColor(0, 0, 128), qMax(1.0, side / 28)));
  p.setBrush(QColor(60, 110, 200));
  p.drawEllipse(disc);
  p.setPen(Qt::NoPen);
  p.setBrush(Qt::white);
  const qreal stroke = side / 6;
  const qreal x = disc.center().x() - stroke / 2;
  p.drawEllipse(QRectF(x, disc.top() + side * 0.17, stroke, stroke));
  p.drawRoundedRect(QRectF(x, disc.top() + side * 0.41, stroke, side * 0.45), stroke / 4, stroke / 4);
  return pixmap;
}
