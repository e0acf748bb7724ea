#pragma once
// The two grids of the fuel window and its trash can: a table model over a list of fuel
// records with the column formats, a grid that drags its current row and accepts rows
// dragged from one other grid only, and a picture that takes rows dropped on it.
#include "ui/components_ui.h"
#include "tables/fuel_model.h"
#include <QAbstractTableModel>
#include <QMimeData>
#include <QPointer>
#include <QTableView>

class TFuelGridModel : public QAbstractTableModel {
  Q_OBJECT
public:
  // fields: the record fields shown, 1..11 in the record's order.
  TFuelGridModel(const TFuelTable &table, QList<int> fields, QObject *parent);

  int rowCount(const QModelIndex &parent = {}) const override;
  int columnCount(const QModelIndex &parent = {}) const override;
  QVariant data(const QModelIndex &index, int role) const override;
  QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
  bool setHeaderData(int section, Qt::Orientation orientation, const QVariant &value, int role) override;

  // The table changed: redraw everything.
  void Reset();
  // The row indicator marks this row (-1: none).
  void SetIndicatorRow(int row);
  int Field(int column) const { return fields_.value(column); }

  // A field as the grid shows it (system decimal separator, "%" after Co2Max and RefO2).
  static QString DisplayText(const TFuelRecord &fuel, int field);

private:
  const TFuelTable &table_;
  QList<int> fields_;
  QStringList titles_;
  int indicatorRow_ = -1;
};

// The MIME type of a dragged fuel row.
inline constexpr char kFuelRowMime[] = "application/x-vantor-fuel-row";

class TFuelGrid : public QTableView {
  Q_OBJECT
public:
  TFuelGrid(const QString &name, QWidget *parent);

  // The designed column widths: the least each column gets; a column grows to its title and
  // content whenever the rows or the titles change. Call it after setModel.
  void SetColumnWidths(const QList<int> &widths);
  // Rows dragged from this grid may be dropped here (nullptr: no drops).
  void SetDropSource(QWidget *source) { dropSource_ = source; }
  int CurrentRow() const;
  void SetCurrentRow(int row);
  // Below this height (grid coordinates) there are no rows: a right press there opens no
  // menu. The bottom edge of the lowest row drawn; an empty table still draws one row.
  int PopupLimit() const;
  // Whether a right press at this grid position opens the context menu.
  bool PopupAllowed(const QPoint &position) const;

signals:
  void RowDropped();                            // a row of the drop source was dropped here
  void ContextMenuWanted(const QPoint &global); // right press on a row
  void RowDoubleClicked();

protected:
  void mousePressEvent(QMouseEvent *event) override;
  void mouseMoveEvent(QMouseEvent *event) override;
  void mouseDoubleClickEvent(QMouseEvent *event) override;
  void dragEnterEvent(QDragEnterEvent *event) override;
  void dragMoveEvent(QDragMoveEvent *event) override;
  void dropEvent(QDropEvent *event) override;
  void currentChanged(const QModelIndex &current, const QModelIndex &previous) override;

private:
  bool AcceptsDrag(const QDropEvent *event) const;

  QPointer<QWidget> dropSource_;
  QPoint pressPosition_;
  bool dragArmed_ = false;
};

// The data of a row dragged from this grid, and whether a drag's data is a row from it.
QMimeData *FuelRowMimeData(const QWidget *source);
bool IsFuelRowFrom(const QMimeData *mime, const QWidget *source);

// Starts dragging a grid's current row (the grids call it; QDrag needs a window system).
void StartFuelRowDrag(QWidget *source);

// The trash can: takes rows dragged from one grid.
class TTrashImage : public TImage {
  Q_OBJECT
public:
  TTrashImage(const QString &name, QWidget *source, QWidget *parent);

signals:
  void RowDropped();

protected:
  void dragEnterEvent(QDragEnterEvent *event) override;
  void dropEvent(QDropEvent *event) override;

private:
  QPointer<QWidget> source_;
};

// The trash can picture.
QPixmap TrashPixmap(int size);
