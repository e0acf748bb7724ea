/*
 * Draws the information sign at any size and keeps the column widths of item views fitted to their
 * content. FitColumns sets each column once. KeepColumnsFitted calls it now and again whenever the
 * model signals a reset, new rows, changed data or changed horizontal titles.
 */
#include "ui/components_ui.h"
#include <QAbstractItemView>
#include <QHeaderView>
#include <QPainter>
#include <QPointer>
#include <algorithm>

QPixmap InfoSignPixmap(int width, int height) {
  QPixmap pixmap(width, height);
  pixmap.fill(Qt::transparent);
  QPainter p(&pixmap);
  p.setRenderHint(QPainter::Antialiasing);
  // The disc is 75% of the smaller side and centred. For 24 x 24 that gives side 18 at (3, 3), a
  // pen width of max(1, 18/28) = 1 and a stroke of 3 for the dot and the bar.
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

void FitColumns(QAbstractItemView *view, QHeaderView *header, const QList<int> &minimum) {
  if (!view || !header || !view->model()) return;
  const int columns = view->model()->columnCount();
  for (int c = 0; c < columns; ++c) {
    // Columns without a given minimum keep at least their current width, so fitting never shrinks
    // them.
    const int least = c < minimum.size() ? minimum[c] : header->sectionSize(c);
    // A little room beside the text, as the grid's own cell margins need it.
    const int content = std::max(view->sizeHintForColumn(c), header->sectionSizeHint(c)) + 4;
    header->resizeSection(c, std::max(least, content));
  }
}

void KeepColumnsFitted(QAbstractItemView *view, QHeaderView *header, const QList<int> &minimum) {
  QAbstractItemModel *model = view ? view->model() : nullptr;
  if (!model || !header) return;
  // A view being destroyed is no longer a view (its model may still signal): the casts at
  // run time leave it alone.
  const QPointer<QObject> guardedView(view), guardedHeader(header);
  // A QObject that is being destroyed has already lost its derived parts. In that state the
  // qobject_cast fails, so a view in the middle of destruction is skipped.
  const auto fit = [guardedView, guardedHeader, minimum] {
    auto *liveView = qobject_cast<QAbstractItemView *>(guardedView.data());
    auto *liveHeader = qobject_cast<QHeaderView *>(guardedHeader.data());
    if (liveView && liveHeader) FitColumns(liveView, liveHeader, minimum);
  };
  // The view is the connection context, so these connections end when the view is destroyed.
  QObject::connect(model, &QAbstractItemModel::modelReset, view, fit);
  QObject::connect(model, &QAbstractItemModel::rowsInserted, view, fit);
  QObject::connect(model, &QAbstractItemModel::dataChanged, view, fit);
  QObject::connect(model, &QAbstractItemModel::headerDataChanged, view, [fit](Qt::Orientation orientation) {
    if (orientation == Qt::Horizontal) fit(); // row marks change often and change no width
  });
  // One fit happens immediately, so the columns are right before any model signal.
  fit();
}
