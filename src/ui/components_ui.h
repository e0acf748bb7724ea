#pragma once
// Small components shared by the windows. The language module recognises them by class.
#include <QLabel>
#include <QMouseEvent>
#include <QPixmap>

// A picture the user can click (the info pictures "ImageInfo"). Its hint is its tool tip.
class TImage : public QLabel {
  Q_OBJECT
public:
  explicit TImage(const QString &name, QWidget *parent = nullptr) : QLabel(parent) {
    setObjectName(name);
    setCursor(Qt::PointingHandCursor);
  }

signals:
  void Clicked();

protected:
  void mouseReleaseEvent(QMouseEvent *event) override {
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) emit Clicked();
    QLabel::mouseReleaseEvent(event);
  }
};

// The information sign (a white "i" on a blue disc) at any size: the info pictures of the
// windows and the info window's own picture.
QPixmap InfoSignPixmap(int width, int height);

class QAbstractItemView;
class QHeaderView;

// Column widths that fit today's fonts: each column is at least its given width (the
// designed one) and grows to its title and to the content of the rows in sight. Columns
// without a given width keep at least their current width. Call it whenever the rows or the
// titles change (a language applied, a table loaded).
void FitColumns(QAbstractItemView *view, QHeaderView *header, const QList<int> &minimum);
// FitColumns now and whenever the view's model is reset, gains rows or changes its titles.
void KeepColumnsFitted(QAbstractItemView *view, QHeaderView *header, const QList<int> &minimum);
