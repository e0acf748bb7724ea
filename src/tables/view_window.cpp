/*
 * Shows one of the six display pages as a painted preview and lets the user fill it with drag and
 * drop. Pages 1 to 4 take rows of the quantity list, pages 5 and 6 take rows of the gas list, and
 * a place is emptied by dragging it to the waste bin. The window holds the tables and the current
 * page. Every edit goes through the view_model functions and is followed by DrawPage. Transfers
 * and file reads work on a copy of the tables, assign the copy back, and then redraw.
 */
#include "tables/view_window.h"
#include "ui/handler_guard.h"
#include "ui/window_registry.h"
#include "common/messages.h"
#include "common/quantity_catalogue.h"
#include "common/str_holder.h"
#include "common/text_helpers.h"
#include "common/user_dialogs.h"
#include "common/win1252.h"
#include "ui/drag_widget.h"
#include <QApplication>
#include <QButtonGroup>
#include <QHBoxLayout>
#include <QPainter>
#include <QPushButton>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace {
constexpr int kMinWidth = 568;
constexpr int kMinHeight = 375;
constexpr int kPreviewFontPixels = 15; // the cell of the instrument's display font
constexpr int kListFontPixels = 13;

// Preview geometry.
constexpr int kWhiteBottom = 94;
constexpr int kFaceBottom = 148;
constexpr int kLeftX = 5;
constexpr int kRightX = 149;
constexpr int kValueTop = 5;
constexpr int kRowPitch = 18;
constexpr int kGasX = 15;
constexpr int kGasHeaderY = 5;
// These are the gas rows' y positions: 23 + 18*r for r = 0, 1, 2, 4, 5, 6. Band 3 (y 77) is
// skipped, so this matches the free row in ViewSlotUnderPoint.
const int kGasRowY[] = {23, 41, 59, 95, 113, 131};
const QByteArray kGasHeader = "          ppm  mg   mg*   ";
// The grey bar covers the free row's band, just above the white area's bottom at 94.
const QRect kGreyBar(QPoint(5, 77), QPoint(272, 93)); // from (5, 77) to (272, 93)

QColor ButtonFace() { return QApplication::palette().color(QPalette::Button); }

// The list gets a named page with no margins. Notebook index 0 holds the quantity list and index 1
// holds the gas list, and BtS1Click depends on that order.
QWidget *ListPage(const QString &name, QWidget *list) {
  auto *page = new QWidget;
  page->setObjectName(name);
  auto *layout = new QVBoxLayout(page);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(list);
  return page;
}
} // namespace

TFormView::TFormView() : TTableWindow("FormView", {}, "View Tables") {
  QWidget *body = Body();
  auto *outer = new QVBoxLayout(body);

  Panel1 = new QWidget(body);
  Panel1->setObjectName("Panel1");
  auto *buttons = new QHBoxLayout(Panel1);
  buttons->setContentsMargins(0, 0, 0, 0);
  BtExit = MakeButton(Panel1, "BtExit", "EXIT", "Close View Tables");
  BtRefresh = MakeButton(Panel1, "BtRefresh", "Refresh", "Reload tables from Vantor");
  BtStandard = MakeButton(Panel1, "BtStandard", "Default\ntables", "Set default tables");
  BtSend = MakeButton(Panel1, "BtSend", "Vantor", "Send tables to Vantor");
  for (QPushButton *b : {BtExit, BtRefresh, BtStandard, BtSend}) {
    b->setMinimumHeight(40);
    buttons->addWidget(b);
  }
  buttons->addSpacing(12);
  auto *group = new QButtonGroup(this);
  group->setExclusive(true);
  // Each button's id equals its page index 0..5, and the group keeps exactly one of them checked.
  for (int i = 0; i < ViewWire::kPageCount; ++i) {
    auto *button = new QToolButton(Panel1);
    const QByteArray number = QByteArray::number(i + 1);
    button->setObjectName("BtS" + QString::number(i + 1));
    button->setText(FromCp1252(number));
    button->setToolTip(FromCp1252("Measurment display No.: " + number));
    button->setCheckable(true);
    button->setMinimumSize(28, 40);
    group->addButton(button, i);
    buttons->addWidget(button);
    PageButtons << button;
    connect(button, &QToolButton::clicked, this, [this, i] { Guarded([this, i] { BtS1Click(i); }); });
  }
  // Checking the first button matches the initial page_ of 0.
  PageButtons[0]->setChecked(true);
  buttons->addStretch(1);
  buttons->addSpacing(44); // room for the info picture
  outer->addWidget(Panel1);

  auto *middle = new QHBoxLayout;
  auto *left = new QVBoxLayout;
  Image = new TCanvas("Image", QSize(kImageWidth, kImageHeight), body);
  left->addWidget(Image);
  Image1 = new TWasteBin("Image1", "Drag an entry from table to this trash", body);
  left->addWidget(Image1, 0, Qt::AlignRight);
  left->addStretch(1);
  middle->addLayout(left);

  Notebook = new QStackedWidget(body);
  Notebook->setObjectName("Notebook");
  listboxdw = new TDragList("listboxdw");
  ListBoxtab = new TDragList("ListBoxtab");
  // ViewDrop stores the dragged row's index as the place's code. DrawPage then looks that code up
  // in QuantityShortTemplates, or in GasTripleLines on the gas pages.
  for (const QByteArray &row : QuantityShortTemplates.Rows("  ", kQuantityCount))
    listboxdw->addItem(FromCp1252(row));
  for (const QByteArray &row : GasHeadings.Rows("   ", kGasCount)) ListBoxtab->addItem(FromCp1252(row));
  for (TDragList *list : {listboxdw, ListBoxtab}) list->setFont(FixedFont("Courier New", kListFontPixels));
  Notebook->addWidget(ListPage("S1_4", listboxdw));
  Notebook->addWidget(ListPage("S5_6", ListBoxtab));
  middle->addWidget(Notebook, 1);
  outer->addLayout(middle, 1);

  CreateImageInfo("Info for View tables");
  StrInfo->Strings() = {"With View Tables you can configurate",
                        "each measurement display of your Vantor, online.",
                        "",
                        "To select the measurement display yust press Button",
                        "1 to 6 and create a new display by using",
                        "componets from right table (drag and drop)"};

  connect(BtExit, &QPushButton::clicked, this, [this] { BtExitClick(); });
  connect(BtRefresh, &QPushButton::clicked, this, [this] { BtRefreshClick(); });
  connect(BtStandard, &QPushButton::clicked, this, [this] { Guarded([this] { BtStandardClick(); }); });
  connect(BtSend, &QPushButton::clicked, this, [this] { BtSendClick(); });
  listboxdw->OnStartDrag = [this] { listboxdwStartDrag(); };
  ListBoxtab->OnStartDrag = [this] { ListBoxtabStartDrag(); };
  Image->AcceptDrop = [this](QObject *source, const QPoint &) { return ImageDragOver(source); };
  Image->OnDrop = [this](QObject *source, const QPoint &pos) {
    Guarded([&] { ImageDragDrop(source, pos); });
  };
  Image->OnPress = [this](const QPoint &pos) {
    // A drag toward the bin starts only when a place lies under the press. On the free row nothing
    // starts, and dragSlot_ keeps its previous value.
    if (ImageMouseDown(pos)) StartTableDrag(Image);
  };
  // The waste bin accepts drags that come from the preview only.
  Image1->AcceptedSource = Image;
  Image1->OnDrop = [this] { Guarded([this] { Image1DragDrop(); }); };

  setMinimumSize(ScaleToScreen(kMinWidth), ScaleToScreen(kMinHeight));
  resize(ScaleToScreen(kMinWidth), ScaleToScreen(kMinHeight));
  DrawPage();
}

void TFormView::BtRefreshClick() {
  // The plan reads into a copy. Whatever it managed to read is assigned back, and the preview is
  // redrawn even after a failure.
  TViewTables values = tables_;
  RunPlan(Panel1, ReadViewTablesPlan(values), {}, [&](const TTransferResult &) {
    tables_ = values; // the pages read before a failure stay
    DrawPage();
  });
}

void TFormView::BtSendClick() {
  RunPlan(Panel1, SendViewTablesPlan(tables_), {}, [this](const TTransferResult &) { DrawPage(); });
}

void TFormView::BtStandardClick() { LoadDefaultTable(); }

void TFormView::BtExitClick() { close(); }

void TFormView::ReadTableFile(const QString &path) {
  // Values read before a bad entry are kept, and the redraw happens before the error box appears.
  TViewTables values = tables_;
  const bool ok = ReadViewFile(path, values);
  tables_ = values;
  DrawPage();
  if (!ok) ShowError(StrError(Err::ReadError));
}

void TFormView::WriteTableFile(const QString &path) {
  if (!WriteViewFile(path, tables_)) ShowError(StrError(Err::WriteError));
}

void TFormView::BtS1Click(int page) {
  // The page is clamped and its button checked, so a call from code, not only a click, leaves the
  // buttons consistent. The list pane then switches to the list that fits the page.
  page_ = Clamp(page, 0, ViewWire::kPageCount - 1);
  PageButtons[page_]->setChecked(true);
  DrawPage();
  Notebook->setCurrentIndex(TViewTables::IsGasPage(page_) ? 1 : 0);
}

// DrawPage paints into Image->Picture in layers. First comes the button-face background, then a
// white box down to y 94 and a face box down to 148. The places are drawn next, then the grey bar
// over the free row, and last the two frames again with transparent fill.
void TFormView::DrawPage() {
  QImage &image = Image->Picture;
  QPainter p(&image);
  const QColor face = ButtonFace();
  const int width = image.width();
  DrawBox(p, 0, 0, width, image.height(), face, QPen(face));
  DrawBox(p, 0, 0, width, kWhiteBottom, Qt::white, QPen(Qt::black));
  DrawBox(p, 0, kWhiteBottom, width, kFaceBottom, face, QPen(Qt::black));
  p.setFont(FixedFont("Fixedsys", kPreviewFontPixels));
  p.setPen(Qt::black);
  const TViewPage &places = tables_.Pages[size_t(page_)];
  if (!TViewTables::IsGasPage(page_)) {
    for (int i = 0; i < ViewWire::kSlotCount; ++i) {
      const int code = places[size_t(i)];
      const QByteArray text = code == TViewTables::kEmpty
                                  ? QByteArray(13, ' ')
                                  : QuantityShortTemplates[Clamp(code, 0, kQuantityCount - 1)];
      // Places 0..3 go in the left column and 4..7 in the right, at y = 5 + 18*(i%4). For example,
      // place 6 is drawn at (149, 41). An empty place is drawn as 13 blanks, and other codes are
      // clamped into the template table.
      DrawCellText(p, i < 4 ? kLeftX : kRightX, kValueTop + kRowPitch * (i % 4), FromCp1252(text), Qt::white);
    }
  } else {
    p.setPen(Qt::white);
    // The header row is drawn with a white pen and a black cell background.
    DrawCellText(p, kGasX, kGasHeaderY, FromCp1252(kGasHeader), Qt::black);
    p.setPen(Qt::black);
    for (int j = 0; j < TViewTables::kGasRows; ++j) {
      const int code = places[size_t(j)];
      const QByteArray text =
          code == TViewTables::kEmpty ? QByteArray(29, ' ') : GasTripleLines[Clamp(code, 0, kGasCount - 1)];
      // Rows 0..2 lie on the white area and rows 3..5 on the face area below y 94, so their cell
      // background follows that area. Places 6 and 7 of a gas page are never drawn.
      DrawCellText(p, kGasX, kGasRowY[j], FromCp1252(text), j < 3 ? QColor(Qt::white) : face);
    }
  }
  const QColor grey(128, 128, 128);
  DrawBox(p, kGreyBar.left(), kGreyBar.top(), kGreyBar.right(), kGreyBar.bottom(), grey, QPen(grey));
  // The frame lines once more on top: the lowest gas row's cells reach over the bottom line.
  DrawBox(p, 0, 0, width, kWhiteBottom, Qt::transparent, QPen(Qt::black));
  DrawBox(p, 0, kWhiteBottom, width, kFaceBottom, Qt::transparent, QPen(Qt::black));
  p.end();
  Image->update();
}

// The row current at the start of the drag is kept in dragIndex_, and ImageDragDrop uses it when
// the drop arrives.
void TFormView::listboxdwStartDrag() { dragIndex_ = listboxdw->currentRow(); }
void TFormView::ListBoxtabStartDrag() { dragIndex_ = ListBoxtab->currentRow(); }

bool TFormView::ImageDragOver(QObject *source) const { return source == listboxdw || source == ListBoxtab; }

void TFormView::ImageDragDrop(QObject *source, const QPoint &pos) {
  // Drops from any other source leave the tables untouched.
  if (!ImageDragOver(source)) return;
  // The result of ViewDrop is ignored and the preview is redrawn either way.
  ViewDrop(tables_, page_, pos.x(), pos.y(), dragIndex_);
  DrawPage();
}

bool TFormView::ImageMouseDown(const QPoint &pos) {
  const std::optional<int> slot = ViewSlotUnderPoint(page_, pos.x(), pos.y());
  if (!slot) return false; // the free row of a gas page
  // On a gas page this can be -1 or beyond row 5. ViewTrash rejects those values.
  dragSlot_ = *slot;
  return true;
}

void TFormView::Image1DragDrop() {
  ViewTrash(tables_, page_, dragSlot_);
  DrawPage();
}

void OpenViewTablesWindow(bool applyDefaults) { OpenTableWindow<TFormView>(applyDefaults); }

namespace {
const TWindowRegistration registration(TableWindowEntry<TFormView>("views", {"Mnview", "BtviewTable"},
                                                                   OpenViewTablesWindow, 2));
}
