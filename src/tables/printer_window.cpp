/*
 * Shows the printer adjust window: a preview of print table 0 or 1 drawn from a copy of the
 * tables, the quantity and gas lists to drag from, a trash, and the buttons to read, send, load
 * defaults and print a test. Every edit changes tables_ and then calls DrawPrintout, which
 * rebuilds layout_, so drop checks and presses always use the layout now on screen. A list drag
 * keeps its list row in dragIndex_, and a press on the preview keeps the row map value in
 * dragRow_. The drop handlers pass whichever fits the source to the model's drop and trash rules.
 */
#include "tables/printer_window.h"
#include "ui/handler_guard.h"
#include "ui/window_registry.h"
#include "common/messages.h"
#include "common/quantity_catalogue.h"
#include "common/text_helpers.h"
#include "common/user_dialogs.h"
#include "common/win1252.h"
#include "link/command_set.h"
#include "ui/drag_widget.h"
#include "tables/printer_protocol.h"
#include <QApplication>
#include <QButtonGroup>
#include <QFontMetrics>
#include <QFrame>
#include <QHBoxLayout>
#include <QInputDialog>
#include <QLineEdit>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QSplitter>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>

namespace {
constexpr int kWidth = 670;
constexpr int kHeight = 450;
constexpr int kMinWidth = 599;
constexpr int kMinHeight = 450;
constexpr int kScrollBoxWidth = 241;
constexpr int kScrollHeight = 800;
const QPoint kImagePos(20, 12);
constexpr int kPrintFontPixels = 12;
constexpr int kListFontPixels = 12;
constexpr int kListRowHeight = 14;

// This is the colour of the switch shape whose table is not shown.
QColor ButtonFace() { return QApplication::palette().color(QPalette::Button); }

// A button of the table switch with the shape behind it that marks the one shown.
QToolButton *SwitchButton(QWidget *parent, QFrame *&shape, const QString &name, const QByteArray &caption,
                          const QByteArray &hint) {
  // The button sits inside the shape, so the shape is what the toolbar lays out; its filled
  // background shows as a 3-pixel border around the button.
  shape = new QFrame(parent);
  shape->setAutoFillBackground(true);
  auto *layout = new QHBoxLayout(shape);
  layout->setContentsMargins(3, 3, 3, 3);
  auto *button = new QToolButton(shape);
  button->setObjectName(name);
  button->setText(FromCp1252(caption));
  button->setToolTip(FromCp1252(hint));
  button->setCheckable(true);
  button->setMinimumSize(56, 40);
  layout->addWidget(button);
  return button;
}

// The field takes no more than a line holds, and the box is wide enough for its title.
std::optional<QByteArray> AskText(QWidget *parent, const QByteArray &caption, const QByteArray &prompt,
                                  const QByteArray &value) {
  // Returns nothing when the box is cancelled. The accepted text comes back in code page 1252, and
  // the starting value is cut to a line's 24 characters.
  QInputDialog dialog(parent);
  dialog.setObjectName("InputBox");
  dialog.setWindowTitle(FromCp1252(caption));
  dialog.setLabelText(FromCp1252(prompt));
  dialog.setTextValue(FromCp1252(value.left(PrinterWire::kTextLineLength)));
  // The box's layout sets its width: the field is made wide enough for a whole line and for
  // the title beside the title bar's buttons.
  if (auto *field = dialog.findChild<QLineEdit *>()) {
    field->setMaxLength(PrinterWire::kTextLineLength);
    const QFontMetrics metrics = dialog.fontMetrics();
    field->setMinimumWidth(
        std::max(metrics.horizontalAdvance(dialog.windowTitle()) + 120,
                 metrics.horizontalAdvance(QString(PrinterWire::kTextLineLength + 4, QLatin1Char('W')))));
  }
  if (dialog.exec() != QDialog::Accepted) return std::nullopt;
  return ToCp1252(dialog.textValue());
}
} // namespace

TFormprinter::TFormprinter() : TTableWindow("Formprinter", "Printeradjust", "Printer Adjust") {
  // This is the Body's own layout: CreateBody reaches it through Body()->layout() and casts it
  // back, so it must exist before CreateBody runs.
  auto *outer = new QVBoxLayout(Body());
  CreateToolbar();
  outer->addWidget(Panel1);
  CreateBody();
  CreateImageInfo("Info");
  // ImageMouseDown asks for a line's text through this function object rather than opening the
  // dialog itself.
  InputBox = [this](const QByteArray &caption, const QByteArray &prompt, const QByteArray &value) {
    return AskText(this, caption, prompt, value);
  };
  setMinimumSize(ScaleToScreen(kMinWidth), ScaleToScreen(kMinHeight));
  resize(ScaleToScreen(kWidth), ScaleToScreen(kHeight));
  BtPrintonceClick(); // marks the shown table; nothing is drawn yet
}

void TFormprinter::CreateToolbar() {
  Panel1 = new QWidget(Body());
  Panel1->setObjectName("Panel1");
  auto *row = new QHBoxLayout(Panel1);
  row->setContentsMargins(0, 0, 0, 0);
  BtExit = MakeButton(Panel1, "BtExit", "EXIT", "Close printer adjust window");
  BtRefresh = MakeButton(Panel1, "BtRefresh", "Refresh", "Reload tables from Vantor");
  BtPrintonce = SwitchButton(Panel1, shapeOnce_, "BtPrintonce", "Print\nonce", "Show \"Print Once\" table");
  BtPrintcont =
      SwitchButton(Panel1, shapeCont_, "BtPrintcont", "Print\ncont.", "Show \"Print Continues\" table");
  BtStandard = MakeButton(Panel1, "BtStandard", "Default\ntables", "Set default tables");
  BtSend = MakeButton(Panel1, "BtSend", "Vantor", "Send tables to Vantor");
  BtPrintercheck = MakeButton(Panel1, "BtPrintercheck", "Printer\ncheck", "Printer check on instrument");
  // The exclusive group keeps exactly one of the two switch buttons checked. Both buttons call
  // BtPrintonceClick, which reads the state from BtPrintonce alone.
  auto *group = new QButtonGroup(this);
  group->setExclusive(true);
  group->addButton(BtPrintonce);
  group->addButton(BtPrintcont);
  BtPrintonce->setChecked(true);
  row->addWidget(BtExit);
  row->addWidget(BtRefresh);
  row->addWidget(shapeOnce_);
  row->addWidget(shapeCont_);
  row->addWidget(BtStandard);
  row->addWidget(BtSend);
  row->addWidget(BtPrintercheck);
  for (QPushButton *b : {BtExit, BtRefresh, BtStandard, BtSend, BtPrintercheck}) b->setMinimumHeight(46);
  row->addStretch(1);
  row->addSpacing(44); // room for the info picture

  connect(BtExit, &QPushButton::clicked, this, [this] { BtExitClick(); });
  connect(BtRefresh, &QPushButton::clicked, this, [this] { BtRefreshClick(); });
  connect(BtSend, &QPushButton::clicked, this, [this] { BtSendClick(); });
  connect(BtStandard, &QPushButton::clicked, this, [this] { Guarded([this] { BtStandardClick(); }); });
  connect(BtPrintercheck, &QPushButton::clicked, this, [this] { BtPrintercheckClick(); });
  for (QToolButton *b : {BtPrintonce, BtPrintcont})
    connect(b, &QToolButton::clicked, this, [this] { Guarded([this] { BtPrintonceClick(); }); });
}

void TFormprinter::CreateBody() {
  auto *row = new QHBoxLayout;
  static_cast<QVBoxLayout *>(Body()->layout())->addLayout(row, 1);

  ScrollBox = new QScrollArea(Body());
  ScrollBox->setObjectName("ScrollBox");
  ScrollBox->setFixedWidth(kScrollBoxWidth);
  ScrollBox->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  auto *sheet = new QWidget;
  // The sheet is taller than the picture (800 against 12 + 770), so the box scrolls only
  // vertically, with the horizontal bar turned off.
  sheet->setFixedSize(kScrollBoxWidth - 20, kScrollHeight);
  Image = new TCanvas("Image", QSize(TPrintoutLayout::kWidth, TPrintoutLayout::kHeight), sheet);
  Image->move(kImagePos);
  ScrollBox->setWidget(sheet);
  row->addWidget(ScrollBox);

  auto *narrow = new QVBoxLayout;
  RxSpeedButton1 = new QToolButton(Body());
  RxSpeedButton1->setObjectName("RxSpeedButton1");
  RxSpeedButton1->setText("Cont\n=\nOnce");
  RxSpeedButton1->setToolTip("Copy \"Print Once\" table to \"Print Continues\" table");
  RxSpeedButton1->setMinimumSize(44, 60);
  Image1 = new TWasteBin("Image1", "Drag an entry fromt table to this trash", Body());
  narrow->addWidget(RxSpeedButton1);
  narrow->addStretch(1);
  narrow->addWidget(Image1);
  row->addLayout(narrow);

  Splitter1 = new QSplitter(Qt::Vertical, Body());
  Splitter1->setObjectName("Splitter1");
  listboxdw = new TDragList("listboxdw");
  ListBoxtab = new TDragList("ListBoxtab");
  // List row i of each list is the value a drop inserts: the quantity list offers
  // kQuantityLineCount codes and the gas list offers kGasCount gas rows.
  for (const QByteArray &text : QuantityLabels.Rows("  ", kQuantityLineCount))
    listboxdw->addItem(FromCp1252(text));
  for (const QByteArray &text : GasHeadings.Rows("   ", kGasCount)) ListBoxtab->addItem(FromCp1252(text));
  for (TDragList *list : {listboxdw, ListBoxtab}) {
    list->setFont(FixedFont("Courier New", kListFontPixels));
    // The lists use fixed 14-pixel rows, the same height as a printout row.
    for (int i = 0; i < list->count(); ++i) list->item(i)->setSizeHint(QSize(0, kListRowHeight));
    Splitter1->addWidget(list);
  }
  Splitter1->setStretchFactor(0, 3);
  Splitter1->setStretchFactor(1, 1);
  row->addWidget(Splitter1, 1);

  connect(RxSpeedButton1, &QToolButton::clicked, this,
          [this] { Guarded([this] { RxSpeedButton1Click(); }); });
  listboxdw->OnStartDrag = [this] { listboxdwStartDrag(); };
  ListBoxtab->OnStartDrag = [this] { ListBoxtabStartDrag(); };
  // The preview asks ImageDragOver while a drag moves over it and calls ImageDragDrop on release;
  // both look only at y.
  Image->AcceptDrop = [this](QObject *source, const QPoint &pos) { return ImageDragOver(source, pos.y()); };
  Image->OnDrop = [this](QObject *source, const QPoint &pos) {
    Guarded([&] { ImageDragDrop(source, pos.y()); });
  };
  // ImageMouseDown runs guarded and only reports whether to drag; the drag itself starts
  // afterwards, outside the guard.
  Image->OnPress = [this](const QPoint &pos) {
    bool drag = false;
    Guarded([&] { drag = ImageMouseDown(pos.y()); });
    if (drag) StartTableDrag(Image);
  };
  // Only drags that start on the preview reach the trash, so list rows cannot be thrown away.
  Image1->AcceptedSource = Image;
  Image1->OnDrop = [this] { Guarded([this] { Image1DragDrop(); }); };
}

void TFormprinter::BtRefreshClick() {
  // The plan decodes into a local copy that both its blocks and the result callback refer to.
  // tables_ takes the copy whatever the outcome, so parts read before a stop are kept.
  TPrinterTables values = tables_;
  RunPlan(Panel1, ReadPrinterTablesPlan(values), {}, [&](const TTransferResult &result) {
    tables_ = values;
    // A print table part that does not come closes the window whatever "Break at no
    // answer" says (the message has been shown).
    if (result.Outcome == TTransferOutcome::NoAnswer &&
        result.Command.startsWith(Cmd::Read(PrinterWire::kTable))) {
      close();
      return;
    }
    DrawPrintout();
  });
}

// The send plan's commands are built from tables_ at this point, and the preview is redrawn
// whatever the outcome.
void TFormprinter::BtSendClick() {
  TNoAnswerRule rule;
  rule.StayOpen = true; // a text line that is not taken stops the send; the window stays
  RunPlan(Panel1, SendPrinterTablesPlan(tables_), rule, [this](const TTransferResult &) { DrawPrintout(); });
}

void TFormprinter::BtPrintercheckClick() {
  TNoAnswerRule rule;
  rule.StayOpen = true;
  RunPlan(Panel1, PrinterCheckPlan(), rule, [this](const TTransferResult &) { DrawPrintout(); });
}

void TFormprinter::BtStandardClick() { LoadDefaultTable(); }

void TFormprinter::BtExitClick() { close(); }

void TFormprinter::BtPrintonceClick() {
  // Only tables 0 and 1 can be shown; table 2 is read, sent and stored but never drawn or edited
  // here.
  shown_ = BtPrintonce->isChecked() ? 0 : 1;
  for (QToolButton *b : {BtPrintonce, BtPrintcont}) {
    QFont font = b->font();
    font.setBold(b->isChecked());
    b->setFont(font);
  }
  for (QFrame *shape : {shapeOnce_, shapeCont_}) {
    QPalette palette = shape->palette();
    // down is true for the shape of the shown table, which gets a white background; the other
    // shape gets the button face.
    const bool down = (shape == shapeOnce_) == (shown_ == 0);
    palette.setColor(QPalette::Window, down ? QColor(Qt::white) : ButtonFace());
    shape->setPalette(palette);
  }
  if (!layout_.Rows.isEmpty()) DrawPrintout();
}

void TFormprinter::RxSpeedButton1Click() {
  // Copies table 0's 24 entries only; the head and foot lines are one set shared by all tables.
  tables_.Tables[1] = tables_.Tables[0];
  DrawPrintout();
}

void TFormprinter::ReadTableFile(const QString &path) {
  // Reads into a copy and keeps it even when reading failed, so the entries read before the error
  // are drawn before the error is shown.
  TPrinterTables values = tables_;
  const bool ok = ReadPrinterFile(path, values);
  tables_ = values;
  DrawPrintout();
  if (!ok) ShowError(StrError(Err::ReadError));
}

void TFormprinter::WriteTableFile(const QString &path) {
  if (!WritePrinterFile(path, tables_)) ShowError(StrError(Err::WriteError));
}

void TFormprinter::DrawPrintout() {
  // layout_ is rebuilt here before painting, and it is what ImageDragOver, ImageDragDrop and
  // ImageMouseDown read afterwards.
  layout_ = LayoutPrintout(tables_, shown_);
  QImage &image = Image->Picture;
  image.fill(Qt::white);
  QPainter p(&image);
  p.setFont(FixedFont("Courier New", kPrintFontPixels));
  const QFontMetrics metrics(p.font());
  // Centres the font's line in the 14-pixel row. For example, a font 12 pixels high with ascent 10
  // gives a baseline of (14 - 12) / 2 + 10 = 11 below the row's top.
  const int baseline = (TPrintoutLayout::kRowHeight - metrics.height()) / 2 + metrics.ascent();
  for (const TPrintoutRow &row : layout_.Rows) {
    p.setPen(Qt::black);
    p.drawText(TPrintoutLayout::kTextX, row.Y + baseline, FromCp1252(row.Text));
    if (row.Rule == TPrintoutRow::NoRule) continue;
    p.setPen(row.Rule == TPrintoutRow::GreyRule ? QColor(192, 192, 192) : QColor(255, 0, 0));
    const int y = row.Y + TPrintoutLayout::kRowHeight - 1;
    p.drawLine(0, y, image.width() - 1, y);
  }
  p.end();
  Image->update();
}

// currentRow is -1 when no row is selected, and PrintoutDrop refuses that value.
void TFormprinter::listboxdwStartDrag() { dragIndex_ = listboxdw->currentRow(); }
void TFormprinter::ListBoxtabStartDrag() { dragIndex_ = ListBoxtab->currentRow(); }

namespace {
// Names the drag by the widget it came from; both drop handlers refuse any other source.
std::optional<TPrintDragSource> SourceKind(QObject *source, QObject *quantities, QObject *gases,
                                           QObject *image) {
  if (source == quantities) return TPrintDragSource::QuantityList;
  if (source == gases) return TPrintDragSource::GasList;
  if (source == image) return TPrintDragSource::Preview;
  return std::nullopt;
}
} // namespace

bool TFormprinter::ImageDragOver(QObject *source, int y) const {
  const auto kind = SourceKind(source, listboxdw, ListBoxtab, Image);
  if (!kind) return false;
  // A preview drag is judged by its row map value, a list drag by its list row.
  return PrintoutAcceptsDrop(layout_, *kind, *kind == TPrintDragSource::Preview ? dragRow_ : dragIndex_, y);
}

void TFormprinter::ImageDragDrop(QObject *source, int y) {
  const auto kind = SourceKind(source, listboxdw, ListBoxtab, Image);
  if (!kind) return;
  // The result is not checked, so the preview is redrawn whether or not the drop changed anything.
  PrintoutDrop(Shown(), layout_, *kind, *kind == TPrintDragSource::Preview ? dragRow_ : dragIndex_, y);
  DrawPrintout();
}

bool TFormprinter::ImageMouseDown(int y) {
  // Text-line rows (256..261) open the line editor. Every other row, headings and rules included,
  // starts a drag with its map value, which the drop and trash rules refuse unless it is a
  // quantity or gas line.
  const int value = layout_.ValueAt(y);
  const int line = value - TPrintoutLayout::kTextLineValue;
  if (line < 0 || line >= PrinterWire::kTextLineCount) {
    dragRow_ = value;
    return true;
  }
  // Cleared so that a later trash drop cannot remove a line dragged before.
  dragRow_ = -1;
  QPointer<TFormprinter> self(this);
  const std::optional<QByteArray> text =
      InputBox(StrTable(Label::HeadFootLines), StrTable(Label::Line) + QByteArray::number(line + 1),
               tables_.Lines[size_t(line)]);
  // The input box waits in an event loop of its own: the window may have gone meanwhile.
  if (!self || Closed()) return false;
  if (text) {
    // The entered text is cut to 24 characters with line breaks turned into blanks; a cancelled
    // box leaves the line as it was.
    tables_.Lines[size_t(line)] = StoredTextLine(*text);
    DrawPrintout();
  }
  // The press opened the editor, so no drag starts.
  return false;
}

void TFormprinter::Image1DragDrop() {
  // dragRow_ is the map value of the last press on the preview; a row that is not a quantity or
  // gas line removes nothing.
  PrintoutTrash(Shown(), dragRow_);
  DrawPrintout();
}

void OpenPrinterTablesWindow(bool applyDefaults) { OpenTableWindow<TFormprinter>(applyDefaults); }

namespace {
const TWindowRegistration registration(TableWindowEntry<TFormprinter>("printer", {"MnPrint", "btPrinttable"},
                                                                      OpenPrinterTablesWindow, 3));
}
