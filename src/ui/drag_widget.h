#pragma once
// Drag and drop pieces of the table windows whose tables are edited on a preview: a list
// whose rows are dragged at the first press, a picture canvas that shows a preview and
// takes drops, and the waste bin. What a drop does is decided by the window (through the
// callbacks), which leaves the table change to its model.
#include "ui/components_ui.h"
#include <QImage>
#include <QListWidget>
#include <QWidget>
#include <functional>

// Starts dragging from source at once (the press is the start of the drag).
void StartTableDrag(QWidget *source);

// A list box whose press selects the row under the mouse and starts a drag at once.
class TDragList : public QListWidget {
  Q_OBJECT
public:
  explicit TDragList(const QString &name, QWidget *parent = nullptr);
  // Runs when a drag starts, with the row selected by the press.
  std::function<void()> OnStartDrag;

protected:
  void mousePressEvent(QMouseEvent *event) override;
};

// A picture of fixed size drawn by its window; presses and drops go to the window.
class TCanvas : public QWidget {
  Q_OBJECT
public:
  TCanvas(const QString &name, const QSize &size, QWidget *parent = nullptr);
  QImage Picture;

  std::function<void(const QPoint &pos)> OnPress;
  std::function<bool(QObject *source, const QPoint &pos)> AcceptDrop;
  std::function<void(QObject *source, const QPoint &pos)> OnDrop;

protected:
  void paintEvent(QPaintEvent *event) override;
  void mousePressEvent(QMouseEvent *event) override;
  void dragEnterEvent(QDragEnterEvent *event) override;
  void dragMoveEvent(QDragMoveEvent *event) override;
  void dropEvent(QDropEvent *event) override;
};

// The waste bin picture; it takes drags from one source only.
class TWasteBin : public TImage {
  Q_OBJECT
public:
  TWasteBin(const QString &name, const QByteArray &hint, QWidget *parent = nullptr);
  QWidget *AcceptedSource = nullptr;
  std::function<void()> OnDrop;

protected:
  void dragEnterEvent(QDragEnterEvent *event) override;
  void dropEvent(QDropEvent *event) override;
};

// Draws a rectangle the way the previews describe it: from (x1, y1) to (x2, y2), the right
// and bottom edges excluded, filled with brush and outlined with pen (Qt::NoPen: none).
void DrawBox(QPainter &painter, int x1, int y1, int x2, int y2, const QColor &brush, const QPen &pen);
// Text whose cell (advance x line height, top at y) is filled with background first.
void DrawCellText(QPainter &painter, int x, int y, const QString &text, const QColor &background);
// A fixed-pitch font: the face asked for, else DejaVu Sans Mono.
QFont FixedFont(const QString &family, int pixelSize);
