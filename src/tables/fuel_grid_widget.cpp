/*
 * Shows a fuel table in a read-only grid and lets a row be dragged onto the grid or onto a trash
 * image. TFuelGridModel presents the table through a list of field numbers (1 = N through 11 =
 * Special) and marks the current row in the vertical header. TFuelGrid turns mouse input into a
 * context-menu signal, a double-click signal or a hand-made drag. The drag's MIME data names the
 * source grid, its process and its address. The grid and the trash image accept only a drag
 * carrying their source's tag, and they answer a drop by emitting RowDropped; whoever listens
 * makes the change.
 */
#include "tables/fuel_grid_widget.h"
#include "ui/handler_guard.h"
#include "common/win1252.h"
#include <QApplication>
#include <QDrag>
#include <QDragEnterEvent>
#include <QHeaderView>
#include <QLocale>
#include <QMimeData>
#include <QPainter>

namespace {
// Titles by field number. Entry 0 is empty and no field, so field numbers start at 1 and match the
// cases in DisplayText.
const char *const kFieldNames[] = {"",  "N",     "ID",   "Description", "Co2Max", "A2",
                                   "B", "RefO2", "Vatr", "Vaf",         "HU",     "Special"};

QString Fixed(double value, int decimals) {
  QLocale locale;
  locale.setNumberOptions(QLocale::OmitGroupSeparator);
  return locale.toString(value, 'f', decimals);
}
} // namespace

TFuelGridModel::TFuelGridModel(const TFuelTable &table, QList<int> fields, QObject *parent)
    : QAbstractTableModel(parent), table_(table), fields_(std::move(fields)) {
  // Each entry of fields must lie in 1..11: it indexes kFieldNames and chooses the column's
  // content.
  for (int field : fields_) titles_ << kFieldNames[field];
}

int TFuelGridModel::rowCount(const QModelIndex &parent) const {
  // A flat table: a valid parent has no children.
  return parent.isValid() ? 0 : int(table_.size());
}

int TFuelGridModel::columnCount(const QModelIndex &parent) const {
  return parent.isValid() ? 0 : int(fields_.size());
}

QString TFuelGridModel::DisplayText(const TFuelRecord &fuel, int field) {
  switch (field) {
  case 1: return QString::number(fuel.N);
  case 2: return QString::number(fuel.ID);
  case 3: return FromCp1252(fuel.Description);
  // Percent fields carry their unit: a Co2Max of 12.3456 shows as "12.3 %" in a locale with a
  // decimal point.
  case 4: return Fixed(fuel.Co2Max, 1) + " %";
  case 5: return Fixed(fuel.A2, 2);
  case 6: return Fixed(fuel.B, 3);
  case 7: return Fixed(fuel.RefO2, 1) + " %";
  case 8: return Fixed(fuel.Vatr, 2);
  case 9: return Fixed(fuel.Vaf, 2);
  case 10: return Fixed(fuel.HU, 2);
  case 11: return QString::number(fuel.Special);
  }
  // An unknown field number shows an empty cell.
  return {};
}

QVariant TFuelGridModel::data(const QModelIndex &index, int role) const {
  // An index outside the table or the field list gives an empty QVariant.
  if (!index.isValid() || index.row() >= table_.size() || index.column() >= fields_.size()) return {};
  const int field = fields_[index.column()];
  if (role == Qt::DisplayRole) return DisplayText(table_[index.row()], field);
  // Description is left-aligned and every number right-aligned.
  if (role == Qt::TextAlignmentRole)
    return field == 3 ? QVariant(Qt::AlignLeft | Qt::AlignVCenter)
                      : QVariant(Qt::AlignRight | Qt::AlignVCenter);
  return {};
}

QVariant TFuelGridModel::headerData(int section, Qt::Orientation orientation, int role) const {
  if (role != Qt::DisplayRole) return {};
  if (orientation == Qt::Horizontal) return titles_.value(section);
  // The vertical header is blank except on indicatorRow_, which shows a right-pointing triangle
  // (U+25B6) as the row marker.
  return section == indicatorRow_ ? QString(QChar(0x25B6)) : QString();
}

bool TFuelGridModel::setHeaderData(int section, Qt::Orientation orientation, const QVariant &value,
                                   int role) {
  // Only horizontal titles of existing columns change, and only with EditRole. A change emits
  // headerDataChanged for that one section.
  if (orientation != Qt::Horizontal || role != Qt::EditRole || section < 0 || section >= titles_.size())
    return false;
  titles_[section] = value.toString();
  emit headerDataChanged(orientation, section, section);
  return true;
}

// A reset with nothing between begin and end: it only tells attached views to reread counts and
// data after the table has changed outside the model.
void TFuelGridModel::Reset() {
  beginResetModel();
  endResetModel();
}

void TFuelGridModel::SetIndicatorRow(int row) {
  const int old = indicatorRow_;
  indicatorRow_ = row;
  // Both the old and the new section are announced, so the marker moves. Values of -1, and rows
  // past the end after the table shrank, are skipped.
  if (old >= 0 && old < rowCount()) emit headerDataChanged(Qt::Vertical, old, old);
  if (row >= 0 && row < rowCount()) emit headerDataChanged(Qt::Vertical, row, row);
}

// --- Grid ----------------------------------------------------------------------------------------

TFuelGrid::TFuelGrid(const QString &name, QWidget *parent) : QTableView(parent) {
  setObjectName(name);
  setSelectionBehavior(QAbstractItemView::SelectRows);
  setSelectionMode(QAbstractItemView::SingleSelection);
  setEditTriggers(QAbstractItemView::NoEditTriggers);
  setShowGrid(true);
  // Our own dragging below. The mode comes first: setting it also sets whether drops are taken.
  setDragDropMode(QAbstractItemView::NoDragDrop);
  setAcceptDrops(true);
  verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
  verticalHeader()->setDefaultSectionSize(18);
  // A narrow vertical header, just wide enough for the marker.
  verticalHeader()->setFixedWidth(14);
  horizontalHeader()->setHighlightSections(false);
  horizontalHeader()->setSectionsClickable(false);
}

void TFuelGrid::SetColumnWidths(const QList<int> &widths) {
  KeepColumnsFitted(this, horizontalHeader(), widths);
}

int TFuelGrid::CurrentRow() const {
  const QModelIndex index = currentIndex();
  return index.isValid() ? index.row() : -1;
}

void TFuelGrid::SetCurrentRow(int row) {
  // An invalid row, or a grid without a model, leaves the current index as it is and only clears
  // the marker.
  if (!model() || row < 0 || row >= model()->rowCount()) {
    if (auto *m = qobject_cast<TFuelGridModel *>(model())) m->SetIndicatorRow(-1);
    return;
  }
  setCurrentIndex(model()->index(row, 0));
  selectRow(row);
}

void TFuelGrid::currentChanged(const QModelIndex &current, const QModelIndex &previous) {
  QTableView::currentChanged(current, previous);
  // The marker follows the current index however that index changes: by keyboard, by mouse or
  // through SetCurrentRow.
  if (auto *m = qobject_cast<TFuelGridModel *>(model()))
    m->SetIndicatorRow(current.isValid() ? current.row() : -1);
}

int TFuelGrid::PopupLimit() const {
  const int top = horizontalHeader()->isVisible() ? horizontalHeader()->height() : 0;
  const int rows = model() ? model()->rowCount() : 0;
  const int lastRow = rows > 0 ? rows - 1 : 0;
  const int rowHeight = verticalHeader()->defaultSectionSize();
  // The limit is the y coordinate, in grid coordinates, where the last row ends. With a frame of
  // 1, a visible header of 20 and 3 unscrolled rows of 18, it is 1 + 20 + min(36 + 18, viewport
  // height). An empty grid still counts one row's height.
  const int bottom = rows > 0 ? rowViewportPosition(lastRow) + rowHeight : rowHeight;
  // Rows scrolled out of sight below are not drawn: the limit is the viewport's end then.
  return frameWidth() + top + qMin(bottom, viewport()->height());
}

bool TFuelGrid::PopupAllowed(const QPoint &position) const {
  // A right click also needs x above 1 and y above nothing, so a click below the last row opens no
  // menu.
  return position.x() > 1 && position.y() < PopupLimit();
}

void TFuelGrid::mousePressEvent(QMouseEvent *event) {
  // The base handler runs first, so the press has already made the clicked row current; a drag is
  // armed only when some row is current.
  QTableView::mousePressEvent(event);
  if (event->button() == Qt::LeftButton) {
    pressPosition_ = event->position().toPoint();
    dragArmed_ = CurrentRow() >= 0;
  } else if (event->button() == Qt::RightButton) {
    // The position is mapped from the viewport to the grid widget, the coordinates PopupLimit
    // measures in, which include the header and the frame.
    const QPoint inGrid = viewport()->mapTo(this, event->position().toPoint());
    if (PopupAllowed(inGrid)) emit ContextMenuWanted(event->globalPosition().toPoint());
  }
}

void TFuelGrid::mouseMoveEvent(QMouseEvent *event) {
  if (dragArmed_ && (event->buttons() & Qt::LeftButton) &&
      (event->position().toPoint() - pressPosition_).manhattanLength() >= QApplication::startDragDistance()) {
    dragArmed_ = false;
    StartFuelRowDrag(this);
    return;
  }
  QTableView::mouseMoveEvent(event);
}

void TFuelGrid::mouseDoubleClickEvent(QMouseEvent *event) {
  QTableView::mouseDoubleClickEvent(event);
  // A double-click disarms the drag, so moving while the second click is held starts none.
  dragArmed_ = false;
  if (event->button() == Qt::LeftButton) emit RowDoubleClicked();
}

bool TFuelGrid::AcceptsDrag(const QDropEvent *event) const {
  // Only rows tagged by dropSource_ are taken; with no dropSource_ set, every drag is refused.
  return IsFuelRowFrom(event->mimeData(), dropSource_);
}

void TFuelGrid::dragEnterEvent(QDragEnterEvent *event) {
  if (AcceptsDrag(event))
    event->acceptProposedAction();
  else
    event->ignore();
}

// Moves must be accepted as well as enters; otherwise the view shows the no-drop state and the
// drop is not delivered.
void TFuelGrid::dragMoveEvent(QDragMoveEvent *event) {
  if (AcceptsDrag(event))
    event->acceptProposedAction();
  else
    event->ignore();
}

void TFuelGrid::dropEvent(QDropEvent *event) {
  if (!AcceptsDrag(event)) {
    event->ignore();
    return;
  }
  // The drop itself changes nothing here; the listener of RowDropped acts on the row.
  event->acceptProposedAction();
  emit RowDropped();
}

namespace {
// Names the grid in this very process: a row dragged from another program's grid of the same
// name is not ours to copy.
QByteArray FuelRowTag(const QWidget *source) {
  // The tag joins the object name, the process id and the widget's address in hex with blanks. A
  // grid of the same name in another process, or another grid here, gives a different tag.
  return source->objectName().toLatin1() + ' ' + QByteArray::number(QCoreApplication::applicationPid()) +
         ' ' + QByteArray::number(quintptr(source), 16);
}
} // namespace

QMimeData *FuelRowMimeData(const QWidget *source) {
  auto *mime = new QMimeData;
  mime->setData(kFuelRowMime, FuelRowTag(source));
  return mime;
}

bool IsFuelRowFrom(const QMimeData *mime, const QWidget *source) {
  // A null source or null MIME data gives false; otherwise the whole tag must match.
  return source && mime && mime->data(kFuelRowMime) == FuelRowTag(source);
}

void StartFuelRowDrag(QWidget *source) {
  auto *drag = new QDrag(source);
  drag->setMimeData(FuelRowMimeData(source));
  // Copy and move are offered, with copy as the default. exec runs a nested event loop until the
  // drop or cancel, and its result is not used.
  drag->exec(Qt::CopyAction | Qt::MoveAction, Qt::CopyAction);
}

// --- Trash can -------------------------------------------------------------------------------------

TTrashImage::TTrashImage(const QString &name, QWidget *source, QWidget *parent)
    : TImage(name, parent), source_(source) {
  // The trash takes the same tag as the grid named by source_, so only rows of that grid can be
  // dropped on it.
  setAcceptDrops(true);
  setCursor(Qt::ArrowCursor);
  setPixmap(TrashPixmap(32));
  setFixedSize(32, 32);
}

void TTrashImage::dragEnterEvent(QDragEnterEvent *event) {
  if (IsFuelRowFrom(event->mimeData(), source_))
    event->acceptProposedAction();
  else
    event->ignore();
}

void TTrashImage::dropEvent(QDropEvent *event) {
  if (!IsFuelRowFrom(event->mimeData(), source_)) {
    event->ignore();
    return;
  }
  event->acceptProposedAction();
  // Like the grid, the trash only signals; acting on the row is left to the listener.
  emit RowDropped();
}

QPixmap TrashPixmap(int size) {
  QPixmap pixmap(size, size);
  pixmap.fill(Qt::transparent);
  QPainter p(&pixmap);
  p.setRenderHint(QPainter::Antialiasing);
  // Drawn on a 32 by 32 design and scaled to size, so TrashPixmap(16) draws the same can at half
  // scale: lid, handle, tapered body and three ribs.
  const qreal s = size / 32.0;
  p.scale(s, s);
  p.setPen(QPen(QColor(60, 60, 60), 1.5));
  p.setBrush(QColor(170, 175, 180));
  p.drawRect(QRectF(7, 4, 18, 3));     // lid
  p.drawRect(QRectF(13, 1.5, 6, 2.5)); // handle
  QPolygonF body;
  body << QPointF(8, 9) << QPointF(24, 9) << QPointF(22, 30) << QPointF(10, 30);
  p.drawPolygon(body);
  for (const qreal x : {12.5, 16.0, 19.5}) p.drawLine(QPointF(x, 12), QPointF(x, 27));
  return pixmap;
}
