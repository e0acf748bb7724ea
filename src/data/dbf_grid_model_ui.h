#pragma once
// A read-only grid model over a dBase table: one row per live record, the given columns
// in order (a column the table lacks stays empty), each cell the column's display text
// with the user's decimal separator. It follows the table: opening, closing, emptying and
// posting refresh the grid; while a record is being appended the grid shows nothing.
#include <QAbstractTableModel>
#include <QByteArrayList>

class TDbfTable;

class TDbfGridModel : public QAbstractTableModel {
  Q_OBJECT
public:
  TDbfGridModel(QByteArrayList columns, QObject *parent);
  ~TDbfGridModel() override;

  // Links the model to a table (nullptr: none); the table must outlive the link.
  void SetTable(TDbfTable *table);
  TDbfTable *Table() const { return table_; }
  const QByteArrayList &Columns() const { return columns_; }

  int rowCount(const QModelIndex &parent = {}) const override;
  int columnCount(const QModelIndex &parent = {}) const override;
  QVariant data(const QModelIndex &index, int role) const override;
  QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

private:
  void TableChanged();
  QByteArrayList columns_;
  TDbfTable *table_ = nullptr;
};
