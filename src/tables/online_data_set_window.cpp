/*
 * Shows and edits the online data set in a sub-window with two lists and a waste bin. The window
 * owns the sixteen positions in positions_; every change (a drop, a read from the instrument, a
 * table file, a default table) goes to positions_ first, and ShowDataSet then rebuilds ListBox1
 * from them. A pressed row starts a drag whose MIME data carries the name of the list it came
 * from, and dragIndex_ keeps the row it started on. The event filter on ListBox1's viewport and on
 * the bin maps each drop to one of the model's drop rules.
 */
#include "tables/online_data_set_window.h"
#include "ui/components_ui.h"
#include "ui/handler_guard.h"
#include "ui/shell.h"
#include "ui/window_registry.h"
#include "common/messages.h"
#include "common/str_holder.h"
#include "common/text_helpers.h"
#include "common/user_dialogs.h"
#include "common/win1252.h"
#include <QDrag>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QListWidget>
#include <QMdiArea>
#include <QMimeData>
#include <QPainter>
#include <QPointer>
#include <QPushButton>

namespace {
constexpr int kWidth = 450;
constexpr int kHeight = 390;
// A drag carries the component name of the list it started from.
const QString kRowMime = "application/x-vantortools-online-row";

QFont ListFont() {
  QFont font("Courier New");
  font.setStyleHint(QFont::TypeWriter);
  font.setFixedPitch(true);
  font.setPixelSize(12);
  return font;
}

QListWidget *MakeList(QWidget *parent, const QString &name) {
  auto *list = new QListWidget(parent);
  list->setObjectName(name);
  list->setFont(ListFont());
  list->setSelectionMode(QAbstractItemView::SingleSelection);
  return list;
}

// A grey waste bin: lid, handle and a body with three ribs.
QPixmap WasteBinPixmap(int width, int height) {
  // A transparent pixmap, so only the drawn bin shows over the window background; all shapes are
  // fractions of the size, so the picture scales with it.
  QPixmap pixmap(width, height);
  pixmap.fill(Qt::transparent);
  QPainter p(&pixmap);
  p.setRenderHint(QPainter::Antialiasing);
  const qreal w = width, h = height;
  // The outline width follows the size with a floor of 1 pixel: at 48 × 48 it is 48 / 24 = 2
  // pixels.
  p.setPen(QPen(QColor(64, 64, 64), qMax(1.0, w / 24)));
  p.setBrush(QColor(176, 176, 176));
  p.drawRect(QRectF(w * 0.38, h * 0.04, w * 0.24, h * 0.08));
  p.drawRect(QRectF(w * 0.12, h * 0.12, w * 0.76, h * 0.1));
  QPolygonF body;
  body << QPointF(w * 0.18, h * 0.24) << QPointF(w * 0.82, h * 0.24) << QPointF(w * 0.74, h * 0.96)
       << QPointF(w * 0.26, h * 0.96);
  p.drawPolygon(body);
  for (qreal x : {0.36, 0.5, 0.64}) p.drawLine(QPointF(w * x, h * 0.32), QPointF(w * x, h * 0.88));
  return pixmap;
}
} // namespace

TFormOnline::TFormOnline() : TTableWindow("FormOnline", {}, "Online Data") {
  CreateControls();
  resize(kWidth, kHeight);
  // The minimum size is scaled to the screen, so at a higher dpi the window can open larger than
  // kWidth × kHeight.
  setMinimumSize(ScaleToScreen(kWidth), ScaleToScreen(kHeight));
}

void TFormOnline::CreateControls() {
  QWidget *body = Body();
  auto *grid = new QGridLayout(body);
  grid->setContentsMargins(8, 32, 8, 8);

  listboxdw = MakeList(body, "listboxdw");
  // Row i of this list is quantity code i, which is why a drag from here can pass its row as the
  // code.
  for (const QByteArray &row : OnlineQuantityRows()) listboxdw->addItem(FromCp1252(row));
  ListBox1 = MakeList(body, "ListBox1");
  Image1 = new TImage("Image1", body);
  Image1->setPixmap(WasteBinPixmap(48, 48));
  Image1->setFixedSize(48, 48);
  Image1->setCursor(Qt::ArrowCursor);
  Image1->setToolTip("Drag an entry from table to this trash");
  grid->addWidget(listboxdw, 0, 0, 2, 1);
  grid->addWidget(ListBox1, 0, 1, 2, 1);
  grid->addWidget(Image1, 1, 2, Qt::AlignBottom | Qt::AlignHCenter);

  Panel1 = new QWidget(body);
  Panel1->setObjectName("Panel1");
  auto *buttons = new QHBoxLayout(Panel1);
  buttons->setContentsMargins(0, 0, 0, 0);
  BtExit = MakeButton(Panel1, "BtExit", "EXIT", "Close printer adjust window");
  BtRefresh = MakeButton(Panel1, "BtRefresh", "Refresh", "Reload online arrangements from Vantor");
  BtStandard = MakeButton(Panel1, "BtStandard", "Default\r\ntables", "Set default arrangements");
  BtSend = MakeButton(Panel1, "BtSend", "Vantor", "Send new arrangement to Vantor");
  for (QPushButton *b : {BtExit, BtRefresh, BtStandard, BtSend}) {
    b->setMinimumHeight(40);
    buttons->addWidget(b);
  }
  grid->addWidget(Panel1, 2, 0, 1, 3);
  // Row 0 stretches, and both lists span rows 0 and 1, so the button panel in row 2 keeps its own
  // height.
  grid->setRowStretch(0, 1); // the lists take the height, all sixteen rows in view

  // The info text is empty.
  CreateImageInfo("Info");

  // Drops are taken on the list's viewport rather than the list itself, so the point a drop
  // carries is in the same coordinates indexAt expects.
  for (QWidget *target : {static_cast<QWidget *>(ListBox1->viewport()), static_cast<QWidget *>(Image1)}) {
    target->setAcceptDrops(true);
    target->installEventFilter(this);
  }
  // itemPressed fires only on a row, so this list's drag index always comes from a row under the
  // mouse.
  connect(listboxdw, &QListWidget::itemPressed, this, [this] { Guarded([this] { listboxdwStartDrag(); }); });
  connect(ListBox1, &QListWidget::itemPressed, this, [this] { Guarded([this] { ListBox1StartDrag(); }); });
  connect(BtExit, &QPushButton::clicked, this, [this] { BtExitClick(); });
  connect(BtRefresh, &QPushButton::clicked, this, [this] { BtRefreshClick(); });
  connect(BtStandard, &QPushButton::clicked, this, [this] { BtStandardClick(); });
  connect(BtSend, &QPushButton::clicked, this, [this] { BtSendClick(); });
  ShowDataSet();
}

void TFormOnline::ShowDataSet() {
  ListBox1->clear();
  for (const QByteArray &row : ::ShowDataSet(positions_)) ListBox1->addItem(FromCp1252(row));
}

void TFormOnline::SetPositions(const TOnlinePositions &positions) {
  positions_ = positions;
  ShowDataSet();
}

void TFormOnline::BtRefreshClick() {
  // The list stays empty until the callback rebuilds it from positions_.
  ListBox1->clear();
  // The plan writes into this copy, seeded with the current positions, so positions_ changes only
  // if the callback takes it.
  TOnlinePositions read = positions_;
  RunPlan(Panel1, ReadOnlineDataSetPlan(read), {}, [&](const TTransferResult &result) {
    // A failed read leaves the positions as they were.
    if (!result.Failed()) positions_ = read;
    ShowDataSet();
  });
}

void TFormOnline::BtSendClick() {
  RunPlan(Panel1, SendOnlineDataSetPlan(positions_), {}, [this](const TTransferResult &) { ShowDataSet(); });
  // The online display shows the new set once it is active again (it restarts the online
  // output when it becomes the active window); after a failed send as well.
  BringChildWindowToFront("TFormOnlineview");
}

void TFormOnline::BtStandardClick() {
  Guarded([this] { LoadDefaultTable(); });
}

void TFormOnline::BtExitClick() { close(); }

void TFormOnline::ReadTableFile(const QString &path) {
  const bool ok = ReadOnlineDataSetFile(path, positions_);
  ShowDataSet(); // what was read before a failure stays
  if (!ok) ShowError(StrError(Err::ReadError));
}

void TFormOnline::WriteTableFile(const QString &path) {
  if (!WriteOnlineDataSetFile(path, positions_)) ShowError(StrError(Err::WriteError));
}

void TFormOnline::listboxdwStartDrag() {
  // A negative current row keeps the previous drag index instead of storing -1.
  if (listboxdw->currentRow() >= 0) dragIndex_ = listboxdw->currentRow();
  StartDrag(listboxdw);
}

void TFormOnline::ListBox1StartDrag() {
  // Unlike the list of all quantities, -1 is stored here, and MovePosition then does nothing.
  dragIndex_ = ListBox1->currentRow();
  StartDrag(ListBox1);
}

void TFormOnline::StartDrag(QListWidget *list) {
  auto *data = new QMimeData;
  // Only the object name travels with the drag; DropSource turns it back into the list.
  data->setData(kRowMime, list->objectName().toUtf8());
  auto *drag = new QDrag(list);
  drag->setMimeData(data);
  // QDrag::exec runs until the drop is finished or cancelled, and the drag is parented to the
  // source list.
  drag->exec(Qt::MoveAction);
}

QWidget *TFormOnline::DropSource(const QMimeData *data) const {
  if (!data || !data->hasFormat(kRowMime)) return nullptr;
  const QByteArray name = data->data(kRowMime);
  if (name == "ListBox1") return ListBox1;
  if (name == "listboxdw") return listboxdw;
  // Data of another format, or a name of neither list, counts as no drag of this window, and such
  // a drop is ignored.
  return nullptr;
}

bool TFormOnline::eventFilter(QObject *watched, QEvent *event) {
  // The sub-window filters events of its own parts too, some before the lists exist.
  const bool onList = ListBox1 && watched == ListBox1->viewport();
  // Events of any other watched object go to the base class unchanged.
  if (!onList && (!Image1 || watched != Image1)) return TTableWindow::eventFilter(watched, event);
  switch (event->type()) {
  case QEvent::DragEnter:
  case QEvent::DragMove: {
    // A DragEnter event is a QDragMoveEvent as well, so one cast serves both cases.
    auto *e = static_cast<QDragMoveEvent *>(event);
    QWidget *source = DropSource(e->mimeData());
    // The set takes rows from both lists; the waste bin only rows of the set.
    const bool accepted = source && !InTransfer() && (onList || source == ListBox1);
    // Returning true consumes the event either way, so the widget's own drag handling never sees
    // it.
    accepted ? e->acceptProposedAction() : e->ignore();
    return true;
  }
  case QEvent::Drop: {
    auto *e = static_cast<QDropEvent *>(event);
    QWidget *source = DropSource(e->mimeData());
    // A drop is refused while a transfer runs, so positions_ cannot change under a read or send.
    if (!source || InTransfer()) return true;
    e->acceptProposedAction();
    const QPoint point = e->position().toPoint();
    Guarded([&] { onList ? ListBox1DragDrop(source, point) : Image1DragDrop(source); });
    return true;
  }
  default: return TTableWindow::eventFilter(watched, event);
  }
}

void TFormOnline::ListBox1DragDrop(QWidget *source, const QPoint &point) {
  // indexAt gives row -1 below the last row; DropQuantity takes that as below the last row,
  // MovePosition as the last row.
  const int row = ListBox1->indexAt(point).row();
  if (source == listboxdw)
    ShowDropResult(DropQuantity(positions_, row, dragIndex_));
  else if (source == ListBox1)
    ShowDropResult(MovePosition(positions_, dragIndex_, row));
}

void TFormOnline::Image1DragDrop(QWidget *source) {
  // Only rows of the set can be removed; a drop from the list of all quantities is ignored here as
  // well.
  if (source == ListBox1) ShowDropResult(DropOnWasteBin(positions_, dragIndex_));
}

void TFormOnline::ShowDropResult(TDropResult result) {
  // The list is rebuilt for every result, Unchanged included, and a refused drop shows its message
  // only after that.
  ShowDataSet();
  if (result == TDropResult::Only16Positions) ShowInfo(StrMessage(Msg::Only16Positions));
  if (result == TDropResult::NoEmptyField) ShowInfo(StrMessage(Msg::NoEmptyField));
}

void OpenOnlineDataSetWindow(bool applyDefaults) { OpenTableWindow<TFormOnline>(applyDefaults); }

bool BringChildWindowToFront(const char *className) {
  TShell *main = TShell::Instance();
  if (!main) return false;
  // The first sub-window that inherits the class name, is not hidden and, if it is a TChildWindow,
  // is not closed, is activated and raised; the search stops there.
  for (QMdiSubWindow *window : main->Mdi()->subWindowList()) {
    auto *child = qobject_cast<TChildWindow *>(window);
    // A sub-window that is no TChildWindow is judged by its class name and visibility alone.
    if (!window->inherits(className) || window->isHidden() || (child && child->Closed())) continue;
    main->Mdi()->setActiveSubWindow(window);
    window->raise();
    return true;
  }
  return false;
}

namespace {
// A namespace-scope object, so the window is registered during static initialisation, before any
// code of the program runs.
const TWindowRegistration registration(TableWindowEntry<TFormOnline>("dataset", {"BtOnlineData"},
                                                                     OpenOnlineDataSetWindow, 6));
}
