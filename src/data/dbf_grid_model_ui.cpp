/*
 * Implements the read-only grid over a TDbfTable by resetting the whole model whenever the table
 * calls its single change hook. Each cell looks up the table field whose name matches the column
 * name, ignoring case. It then moves the table's cursor to the row and converts the field's
 * display text from code page 1252.
 */
#include "data/dbf_grid_model_ui.h"
#include "common/program_error.h"
#include "common/win1252.h"
#include "data/dbase_table.h"
#include <QLocale>

TDbfGridModel::TDbfGridModel(QByteArrayList columns, QObject *parent)
    : QAbstractTableModel(parent), columns_(std::move(columns)) {}

// Unhooks first, so the table can no longer call TableChanged on a model that is being destroyed.
TDbfGridModel::~TDbfGridModel() { SetTable(nullptr); }

void TDbfGridModel::SetTable(TDbfTable *table) {
  beginResetModel();
  // The table keeps only one hook, so the previous table's hook is cleared before it is unlinked.
  if (table_) table_->SetChangeHook({});
  table_ = table;
  if (table_) table_->SetChangeHook([this] { TableChanged(); });
  endResetModel();
}

void TDbfGridModel::TableChanged() {
  beginResetModel();
  endResetModel();
}

int TDbfGridModel::rowCount(const QModelIndex &parent) const {
  // Outside Browse, for example while a record is appended, the grid has no rows at all.
  if (parent.isValid() || !table_ || table_->State() != TDbfState::Browse) return 0;
  return table_->RecordCount();
}

int TDbfGridModel::columnCount(const QModelIndex &parent) const {
  return parent.isValid() ? 0 : int(columns_.size());
}

QVariant TDbfGridModel::data(const QModelIndex &index, int role) const {
  if (role != Qt::DisplayRole || !index.isValid() || index.row() >= rowCount()) return {};
  const QByteArray &name = columns_[index.column()];
  for (int i = 0; i < table_->FieldCount(); ++i) {
    TDbfField &field = table_->Fields(i);
    if (field.FieldName().compare(name, Qt::CaseInsensitive) != 0) continue;
    // Reading a cell moves the table's current record, even though data() is const.
    table_->MoveTo(index.row());
    const QString point = QLocale().decimalPoint();
    return FromCp1252(field.DisplayText(point.size() == 1 ? point.at(0).toLatin1() : '.'));
  }
  return {};
}

QVariant TDbfGridModel::headerData(int section, Qt::Orientation orientation, int role) const {
  if (role != Qt::DisplayRole) return {};
  if (orientation == Qt::Horizontal)
    return section < columns_.size() ? QString::fromLatin1(columns_[section]) : QVariant();
  return section + 1;
}
