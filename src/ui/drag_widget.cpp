/*
 * Implements the drag and drop pieces of the table windows: a list that starts a drag on every
 * press, a canvas that paints its Picture and hands presses and drops to the window's callbacks,
 * and a waste bin that takes drops from a single source widget. Every drag carries an empty
 * payload under one private format, so receivers tell what is dragged only by event->source().
 */
#include "ui/drag_widget.h"
#include "common/win1252.h"
#include <QDrag>
#include <QDragEnterEvent>
#include <QMimeData>
#include <QPainter>

namespace {
const char kMime[] = "application/x-vantor-table-row";

QPixmap WasteBinPixmap() {
  QPixmap pixmap(32, 32);
  pixmap.fill(Qt::transparent);
  QPainter p(&pixmap);
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(QPen(QColor(64, 64, 64), 2));
  p.setBrush(QColor(170, 170, 170));
  p.drawRect(6, 5, 20, 3);
  p.drawRect(12, 2, 8, 3);
  p.drawPolygon(QPolygon({{8, 9}, {24, 9}, {22, 30}, {10, 30}}));
  for (int x : {13, 16, 19}) p.drawLine(x, 12, x, 27);
  return pixmap;
}
} // namespace

void StartTableDrag(QWidget *source) {
  auto *drag = new QDrag(source);
  auto *data = new QMimeData;
  // The payload stays empty: receivers check only the format and the source widget.
  data->setData(kMime, QByteArray());
  drag->setMimeData(data);
  // exec blocks in a nested event loop until the drop or the cancel; its result is not used.
  drag->exec(Qt::MoveAction);
}

TDragList::TDragList(const QString &name, QWidget *parent) : QListWidget(parent) {
  setObjectName(name);
  setSelectionMode(QAbstractItemView::SingleSelection);
}

void TDragList::mousePressEvent(QMouseEvent *event) {
  // The base handler runs first so that the row under the mouse is selected before OnStartDrag
  // reads it.
  QListWidget::mousePressEvent(event);
  if (OnStartDrag) OnStartDrag();
  StartTableDrag(this);
}

TCanvas::TCanvas(const QString &name, const QSize &size, QWidget *parent) : QWidget(parent) {
  setObjectName(name);
  setFixedSize(size);
  setAcceptDrops(true);
  // paintEvent copies this image at (0, 0), so whatever the window draws into Picture appears only
  // on the next repaint.
  Picture = QImage(size, QImage::Format_RGB32);
  Picture.fill(Qt::white);
}

void TCanvas::paintEvent(QPaintEvent *) {
  QPainter p(this);
  p.drawImage(0, 0, Picture);
}

void TCanvas::mousePressEvent(QMouseEvent *event) {
  if (OnPress) OnPress(event->position().toPoint());
}

void TCanvas::dragEnterEvent(QDragEnterEvent *event) {
  // The position decides in dragMoveEvent; entering is allowed for every known source.
  if (event->mimeData()->hasFormat(kMime) && AcceptDrop) event->acceptProposedAction();
}

void TCanvas::dragMoveEvent(QDragMoveEvent *event) {
  // Checked at every move, so the cursor shows whether the point under it takes the drop; with no
  // AcceptDrop set, nothing is accepted anywhere.
  if (AcceptDrop && AcceptDrop(event->source(), event->position().toPoint()))
    event->acceptProposedAction();
  else
    event->ignore();
}

void TCanvas::dropEvent(QDropEvent *event) {
  const QPoint pos = event->position().toPoint();
  // Checked again because the drop point may differ from the last move.
  if (!AcceptDrop || !AcceptDrop(event->source(), pos)) return event->ignore();
  event->acceptProposedAction();
  if (OnDrop) OnDrop(event->source(), pos);
}

TWasteBin::TWasteBin(const QString &name, const QByteArray &hint, QWidget *parent) : TImage(name, parent) {
  setPixmap(WasteBinPixmap());
  setFixedSize(32, 32);
  setToolTip(FromCp1252(hint));
  setAcceptDrops(true);
  setCursor(Qt::ArrowCursor);
}

void TWasteBin::dragEnterEvent(QDragEnterEvent *event) {
  // A null AcceptedSource refuses every drag.
  if (event->mimeData()->hasFormat(kMime) && AcceptedSource && event->source() == AcceptedSource)
    event->acceptProposedAction();
}

void TWasteBin::dropEvent(QDropEvent *event) {
  if (!AcceptedSource || event->source() != AcceptedSource) return event->ignore();
  event->acceptProposedAction();
  if (OnDrop) OnDrop();
}

void DrawBox(QPainter &painter, int x1, int y1, int x2, int y2, const QColor &brush, const QPen &pen) {
  // Empty or inverted boxes draw nothing.
  if (x2 <= x1 || y2 <= y1) return;
  // A QRect built from two corners includes both of them, so x2 - 1 leaves the right edge out: x1
  // = 0 and x2 = 10 fill columns 0 to 9.
  painter.fillRect(QRect(QPoint(x1, y1), QPoint(x2 - 1, y2 - 1)), brush);
  if (pen.style() == Qt::NoPen) return;
  painter.setPen(pen);
  painter.setBrush(Qt::NoBrush);
  // A one-pixel outline of a QRect covers its width plus one, so x2 - 2 keeps the frame inside the
  // filled cell.
  painter.drawRect(QRect(QPoint(x1, y1), QPoint(x2 - 2, y2 - 2)));
}

void DrawCellText(QPainter &painter, int x, int y, const QString &text, const QColor &background) {
  const QFontMetrics metrics(painter.font());
  painter.fillRect(QRect(x, y, metrics.horizontalAdvance(text), metrics.height()), background);
  // drawText takes the baseline, so the ascent is added to put the cell's top at y.
  painter.drawText(x, y + metrics.ascent(), text);
}

QFont FixedFont(const QString &family, int pixelSize) {
  QFont font;
  // The second family is the fallback when the first is not installed.
  font.setFamilies({family, "DejaVu Sans Mono"});
  font.setStyleHint(QFont::TypeWriter);
  font.setFixedPitch(true);
  font.setPixelSize(pixelSize);
  return font;
}
