/*
 * Builds and runs the program's frame: a top panel of tool buttons on gradient tiles plus a status
 * shape holding the link caption and two lamps, an MDI area for child windows, and a bottom panel
 * with a progress gauge and a clickable address label. The main menu is built from the component
 * descriptions. Every menu item and tool button is registered by name in items_ and starts
 * disabled; SetOpener attaches a handler and enables it, and Dispatch runs that handler under
 * Guarded. Each Timer1 tick counts down Wait and enables the child-window items, while TGlb's
 * signals drive the caption, gauge and lamps. Closing is retried while a transfer unwinds, then
 * the placement is stored and Closed is emitted.
 */
#include "app/main_window.h"
#include "ui/child_window.h"
#include "ui/handler_guard.h"
#include "ui/info_window.h"
#include "app/language.h"
#include "app/openers_ui.h"
#include "ui/placement_ui.h"
#include "ui/window_registry.h"
#include "common/messages.h"
#include "common/str_holder.h"
#include "common/text_helpers.h"
#include "common/user_dialogs.h"
#include "common/win1252.h"
#include "link/glb.h"
#include "link/settings.h"
#include <QAction>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFrame>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLinearGradient>
#include <QLoggingCategory>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPainter>
#include <QProgressBar>
#include <QScreen>
#include <QSettings>
#include <QToolButton>
#include <QUrl>
#include <QVBoxLayout>

Q_LOGGING_CATEGORY(lcMain, "vantor.main")

namespace {

// Set by the constructor and cleared by the destructor only while it still points to that window;
// Instance returns it.
TFormMain *gMain = nullptr;

const char *const kSection = "Main";
// Stored as "1" or "0"; on reading, any value other than "0" counts as checked, and a missing key
// defaults to "1".
const char *const kBreakKey = "Main/BreakAtNoAnswer";
const char *const kPlacementKey = "Main/Placement";

// Items enabled by Timer1 while a child window exists (and something handles them).
const char *const kChildItems[] = {"AusDateiladen1", "InDateispeichern1", "Anordnen1"};

// Panel sizes at 96 pixels per inch.
constexpr int kPanel1Height = 67;
// Vertical centring in Panel1 uses these, e.g. buttons at (67 - 35) / 2 = 16 and the shape at (67
// - 39) / 2 = 14.
constexpr int kPanel2Height = 27;
constexpr int kButtonWidth = 70;
constexpr int kButtonHeight = 35;
constexpr int kShapeWidth = 65;
constexpr int kShapeHeight = 39;
constexpr int kLampSize = 15;
constexpr int kShapeMinLeft = 655; // right of the last tool button
constexpr int kLabel1RightGap = 20;

// Quitting while a transfer runs: Abort is set and the close is retried every tick; after
// this many ticks the close goes ahead anyway (a stuck busy mark must not keep the
// program from ending).
constexpr int kMaxCloseRetries = 50;

// The tile behind a tool button: from its own colour at the top to the button face.
class TGradient : public QWidget {
public:
  TGradient(const QString &name, const QColor &start, QWidget *parent) : QWidget(parent), start_(start) {
    setObjectName(name);
  }

protected:
  // The palette is read on every paint, so the bottom colour follows palette changes without
  // rebuilding the tile.
  void paintEvent(QPaintEvent *) override {
    QPainter painter(this);
    QLinearGradient gradient(0, 0, 0, height());
    gradient.setColorAt(0, start_);
    gradient.setColorAt(1, palette().color(QPalette::Button));
    painter.fillRect(rect(), gradient);
  }

private:
  QColor start_;
};

// Drawn at run time into a transparent 32x32 pixmap, so no image resource is needed.
QIcon ProgramIcon() {
  QPixmap pixmap(32, 32);
  pixmap.fill(Qt::transparent);
  QPainter painter(&pixmap);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setBrush(QColor(0, 64, 160));
  painter.setPen(Qt::NoPen);
  painter.drawRoundedRect(QRectF(1, 1, 30, 30), 6, 6);
  painter.setBrush(QColor(255, 200, 0));
  painter.drawEllipse(QRectF(9, 6, 14, 20));
  painter.setBrush(QColor(255, 90, 0));
  painter.drawEllipse(QRectF(12, 13, 8, 13));
  return QIcon(pixmap);
}

// Lines of the program information box; each empty QByteArray becomes a blank line, and the rule
// is 37 dashes.
QByteArrayList ProgramInformation() {
  const QByteArray maker = "QMR Vantor Messtechnik GmbH";
  const QByteArray rule(37, '-');
  return {"VantorTools NT",
          QByteArray("Version: ") + VT_VERSION_TEXT,
          maker,
          rule,
          QByteArray(),
          maker,
          "Beispielweg 12",
          "12345 Musterstadt",
          rule,
          QByteArray(),
          "mail: info@qmr-vantor.example",
          QByteArray(),
          "visit us :",
          TFormMain::kWebAddress};
}

} // namespace

const char *const TFormMain::kWebAddress = "www.qmr-vantor.example";

// --- TShape -----------------------------------------------------------------------------------

TShape::TShape(const QString &name, TKind kind, const QColor &brush, QWidget *parent)
    : QWidget(parent), kind_(kind), brush_(brush) {
  setObjectName(name);
}

void TShape::SetBrushColor(const QColor &color) {
  // Lamps are set on every link change; repainting only on a real colour change keeps that cheap.
  if (color == brush_) return;
  brush_ = color;
  update();
}

void TShape::paintEvent(QPaintEvent *) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setBrush(brush_);
  if (kind_ == Circle) {
    painter.setPen(QPen(Qt::black, 1));
    // The half-pixel inset keeps the antialiased 1-pixel outline inside the widget instead of
    // clipping it at the edges.
    painter.drawEllipse(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5));
  } else {
    painter.setPen(Qt::NoPen);
    painter.drawRoundedRect(QRectF(rect()), 8, 8);
  }
}

// --- Construction -----------------------------------------------------------------------------

TFormMain::TFormMain(TGlb &glb, QWidget *parent) : QMainWindow(parent), glb_(glb) {
  // Both instance pointers are set before anything below runs, so code reached during construction
  // already finds this window.
  gMain = this;
  SetInstance(this);
  setObjectName("FormMain");
  setWindowIcon(ProgramIcon());
  setMinimumSize(ScaleToScreen(695), ScaleToScreen(430));

  auto *central = new QWidget(this);
  auto *layout = new QVBoxLayout(central);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  setCentralWidget(central);
  // CreatePanels must come first: CreateMenu's SetOpener("BtExit") looks the button up in items_,
  // and an unknown name would only be warned about and recorded in unknownComponents_.
  CreatePanels(central);
  CreateMenu();
  CreateMessageTables();

  Timer1 = new QTimer(this);
  Timer1->setObjectName("Timer1");
  Timer1->setInterval(glb_.TickPeriod());
  connect(Timer1, &QTimer::timeout, this, &TFormMain::Timer1Timer);
  Timer1->start();

  // Single-shot, with the same period as Timer1; its timeout calls close() again, which re-enters
  // closeEvent.
  closeRetry_.setSingleShot(true);
  closeRetry_.setInterval(glb_.TickPeriod());
  connect(&closeRetry_, &QTimer::timeout, this, [this] { close(); });

  // Needs the widgets from CreatePanels, because the link lambdas write to LabelRs232, gauge and
  // both lamps.
  ConnectLink();
  {
    auto store = OpenSettingsStore();
    // breakItem_ exists only after CreateMenu, so the stored flag is applied after it.
    SetBreakAtNoAnswer(store->value(kBreakKey, "1").toString() != "0");
  }
  RestoreMainPlacement();
  ConnectOpeners(*this);
  // Runs one tick at once, so the child-window items reflect the current state before the first
  // timeout.
  Timer1Timer();
}

TFormMain::~TFormMain() {
  if (gMain == this) gMain = nullptr;
  if (TShell::Instance() == this) SetInstance(nullptr);
  // Stopped so that no pending retry calls close() on a window being destroyed.
  closeRetry_.stop();
  // A child window whose transfer is still waiting further down the stack must outlive
  // this frame: take it out, close it (it hides and asks the transfer to stop) and let it
  // delete itself when the transfer returns.
  for (QMdiSubWindow *w : mdi_->subWindowList()) {
    auto *child = qobject_cast<TChildWindow *>(w);
    if (!child || !child->InTransfer()) continue;
    mdi_->removeSubWindow(child);
    child->setParent(nullptr);
    child->close();
  }
}

void TFormMain::CreatePanels(QWidget *central) {
  // Relies on the constructor having given central a QVBoxLayout before this call.
  auto *layout = static_cast<QVBoxLayout *>(central->layout());

  Panel1 = new QFrame(central);
  Panel1->setObjectName("Panel1");
  Panel1->setFixedHeight(kPanel1Height);
  Panel1->setFrameShape(QFrame::StyledPanel);
  Panel1->installEventFilter(this);
  layout->addWidget(Panel1);

  int tile = 0;
  // Only components without a menu become tool buttons; their gradients are numbered 1, 2, ... in
  // description order.
  for (const TComponentDescription &c : MainComponents())
    if (c.Menu.isEmpty()) AddToolButton(c.Name, c.Caption, c.Hint, c.Left, c.Tile, ++tile);
  if (QToolButton *exit = ToolButton("BtExit")) {
    // White on its green tile; the raised panel under the mouse (which can stay raised when a
    // menu closes over it) is green too, so the caption never turns white on white.
    QPalette palette = exit->palette();
    palette.setColor(QPalette::ButtonText, Qt::white);
    palette.setColor(QPalette::Button, QColor(0, 100, 0));
    palette.setColor(QPalette::Window, QColor(0, 100, 0));
    exit->setPalette(palette);
  }

  // Only the size is fixed here; PlaceComponents sets the position whenever Panel1 resizes.
  Shape1 = new TShape("Shape1", TShape::RoundRect, QColor(64, 64, 64), Panel1);
  Shape1->resize(kShapeWidth, kShapeHeight);
  LabelRs232 = new QLabel("-", Shape1);
  LabelRs232->setObjectName("LabelRs232");
  LabelRs232->setAlignment(Qt::AlignCenter);
  LabelRs232->setGeometry(1, 2, kShapeWidth - 2, 16);
  QFont bold = LabelRs232->font();
  bold.setBold(true);
  bold.setPointSize(7);
  LabelRs232->setFont(bold);
  QPalette yellow = LabelRs232->palette();
  yellow.setColor(QPalette::WindowText, Qt::yellow);
  LabelRs232->setPalette(yellow);
  // Both lamps fit inside the 65x39 shape: the right one ends at 38 + 15 = 53 and both end at 20 +
  // 15 = 35.
  shapers232in = new TShape("shapers232in", TShape::Circle, RxIdle(), Shape1);
  shapers232in->setGeometry(12, 20, kLampSize, kLampSize);
  Shapers232out = new TShape("Shapers232out", TShape::Circle, TxIdle(), Shape1);
  Shapers232out->setGeometry(38, 20, kLampSize, kLampSize);

  mdi_ = new QMdiArea(central);
  mdi_->setObjectName("MdiArea");
  // A closed window hands the focus to the one the user worked in before it, the next one
  // down the stack, never to an older window lying behind.
  mdi_->setActivationOrder(QMdiArea::ActivationHistoryOrder);
  mdi_->setBackground(QGuiApplication::palette().brush(QPalette::Dark));
  // Stretch factor 1 gives the MDI area all the height the two fixed-height panels leave.
  layout->addWidget(mdi_, 1);

  Panel2 = new QFrame(central);
  Panel2->setObjectName("Panel2");
  Panel2->setFixedHeight(kPanel2Height);
  Panel2->setFrameShape(QFrame::StyledPanel);
  layout->addWidget(Panel2);

  // The gauge on the left; Label1 keeps its right edge 20 pixels from the window's (Panel2
  // spans the window's width), whatever length a language gives its text.
  auto *row = new QHBoxLayout(Panel2);
  // The frame width is subtracted because the layout's margins start inside the frame; with a
  // 1-pixel frame, 19 + 1 puts the label 20 pixels from the edge.
  row->setContentsMargins(6 - Panel2->frameWidth(), 0, kLabel1RightGap - Panel2->frameWidth(), 0);
  row->setSpacing(0);
  gauge = new QProgressBar(Panel2);
  gauge->setObjectName("gauge");
  gauge->setFixedSize(155, 15);
  gauge->setTextVisible(false);
  gauge->setStyleSheet("QProgressBar { border: 1px solid gray; background: palette(button); }"
                       "QProgressBar::chunk { background: yellow; }");
  // Stays hidden until a GaugeChanged signal with visible set and a positive maximum shows it.
  gauge->hide();
  row->addWidget(gauge);
  row->addStretch(1);

  Label1 = new QLabel(kWebAddress, Panel2);
  Label1->setObjectName("Label1");
  QPalette blue = Label1->palette();
  blue.setColor(QPalette::WindowText, Qt::blue);
  Label1->setPalette(blue);
  Label1->setCursor(Qt::PointingHandCursor);
  // eventFilter turns a press and release on this label into a click.
  Label1->installEventFilter(this);
  row->addWidget(Label1);
}

void TFormMain::AddToolButton(const QString &name, const QString &caption, const QString &hint, int left,
                              const QColor &tile, int number) {
  // Created before the button, so the button is the later sibling and is stacked above its tile.
  auto *gradient = new TGradient("Gradient" + QString::number(number), tile, Panel1);
  gradient->setGeometry(left, 1, kButtonWidth, kPanel1Height - 2);
  auto *button = new QToolButton(Panel1);
  button->setObjectName(name);
  button->setText(caption);
  button->setToolTip(hint);
  button->setAutoRaise(true);
  button->setToolButtonStyle(Qt::ToolButtonTextOnly);
  button->setGeometry(left, (kPanel1Height - kButtonHeight) / 2, kButtonWidth, kButtonHeight);
  // Disabled until SetOpener gives it a handler.
  button->setEnabled(false);
  items_.insert(name, button);
  // Only the name is captured, and the handler is looked up at click time, so a replaced opener
  // takes effect without reconnecting.
  connect(button, &QToolButton::clicked, this, [this, name] { Dispatch(name); });
}

QAction *TFormMain::AddItem(QMenu *menu, const QString &name, const QString &caption) {
  auto *action = new QAction(caption, menu);
  action->setObjectName(name);
  action->setEnabled(false);
  menu->addAction(action);
  items_.insert(name, action);
  // Left unconnected because a checkable QAction already flips its own check state when triggered.
  if (name != "MnBreakNoanswer") connect(action, &QAction::triggered, this, [this, name] { Dispatch(name); });
  return action;
}

void TFormMain::CreateMenu() {
  QMenuBar *bar = menuBar();
  bar->setObjectName("MainMenu1");
  auto menu = [bar](const QString &name, const QString &caption) {
    QMenu *m = bar->addMenu(caption);
    m->setObjectName(name);
    return m;
  };

  // Menus follow MainMenus' order, and items follow MainComponents' order filtered by menu name.
  for (const TMenuDescription &description : MainMenus()) {
    QMenu *m = menu(description.Name, description.Caption);
    for (const TComponentDescription &c : MainComponents()) {
      if (c.Menu != description.Name) continue;
      if (c.SeparatorBefore) m->addSeparator();
      AddItem(m, c.Name, c.Caption);
    }
  }
  // MainComponents must describe an item named MnBreakNoanswer; breakItem_ is dereferenced without
  // a check here and in BreakAtNoAnswer.
  breakItem_ = MenuItem("MnBreakNoanswer");
  breakItem_->setCheckable(true);
  breakItem_->setChecked(true);
  // Enabled by hand because AddItem disables every item and no opener is set for this one.
  breakItem_->setEnabled(true);

  // Registered through SetOpener so these items are enabled like any other; Anordnen1 is in
  // kChildItems, so Timer1Timer governs it.
  SetOpener("BtExit", [this] { Beenden1Click(); });
  SetOpener("Beenden1", [this] { Beenden1Click(); });
  SetOpener("Anordnen1", [this] { Anordnen1Click(); });
  SetOpener("Cleanregistrysettings1", [this] { Cleanregistrysettings1Click(); });
  SetOpener("Proginfo1", [this] { Proginfo1Click(); });
  SetOpener("VisitQMRWeb1", [this] { VisitQMRWeb1Click(); });
}

void TFormMain::CreateMessageTables() {
  StrError = new TStrHolder("StrError", this, &StrErrorTable());
  StrMessage = new TStrHolder("StrMessage", this, &StrMessageTable());
  StrQuest = new TStrHolder("StrQuest", this, &StrQuestTable());
  StrTable = new TStrHolder("StrTable", this, &StrTableTable());
  // StrInfo stays empty until Proginfo1Click fills it before each display.
  StrInfo = new TStrHolder("StrInfo", this);
  StrWeb = new TStrHolder("StrWeb", this);
  StrWeb->Strings() = {"No web browser could be started. The address:"};
  StrAuto = new TStrHolder("StrAuto", this);
  StrAuto->Strings() = {"One-step initialize:", "sent", "failed", "stopped", "not reached"};
}

void TFormMain::ConnectLink() {
  connect(&glb_, &TGlb::CaptionChanged, this,
          [this](const QByteArray &caption) { LabelRs232->setText(FromCp1252(caption)); });
  // A range of at least 0..1 avoids the 0..0 range that QProgressBar draws as a busy indicator.
  // Example: maximum 0 and position 5 give the range 0..1 and value 1, and the gauge is hidden.
  connect(&glb_, &TGlb::GaugeChanged, this, [this](bool visible, int maximum, int position) {
    gauge->setRange(0, qMax(1, maximum));
    gauge->setValue(qBound(0, position, gauge->maximum()));
    gauge->setVisible(visible && maximum > 0);
  });
  connect(&glb_, &TGlb::RxLampChanged, this,
          [this](bool lit) { shapers232in->SetBrushColor(lit ? RxLit() : RxIdle()); });
  connect(&glb_, &TGlb::TxLampChanged, this,
          [this](bool lit) { Shapers232out->SetBrushColor(lit ? TxLit() : TxIdle()); });
}

// --- Public operations ------------------------------------------------------------------------

TFormMain *TFormMain::Instance() { return gMain; }

bool TFormMain::BreakAtNoAnswer() const { return breakItem_->isChecked(); }
void TFormMain::SetBreakAtNoAnswer(bool on) { breakItem_->setChecked(on); }

QAction *TFormMain::MenuItem(const QString &componentName) const {
  // qobject_cast yields nullptr when the name belongs to the other kind, e.g. MenuItem("BtExit")
  // gives nullptr.
  return qobject_cast<QAction *>(items_.value(componentName));
}

QToolButton *TFormMain::ToolButton(const QString &componentName) const {
  return qobject_cast<QToolButton *>(items_.value(componentName));
}

void TFormMain::SetOpener(const QString &componentName, std::function<void()> opener) {
  QObject *item = items_.value(componentName);
  // An unknown name is warned about and recorded, and no handler is stored for it.
  if (!item) {
    qCWarning(lcMain) << "no menu item or tool button named" << componentName;
    unknownComponents_ << componentName;
    return;
  }
  openers_.insert(componentName, std::move(opener));
  // For child-window items, enabling is left to Timer1Timer, which also requires a live child
  // window; it runs at once so the change shows without waiting a tick.
  for (const char *name : kChildItems)
    if (componentName == QLatin1String(name)) {
      Timer1Timer();
      return;
    }
  if (auto *action = qobject_cast<QAction *>(item))
    action->setEnabled(true);
  else if (auto *button = qobject_cast<QToolButton *>(item))
    button->setEnabled(true);
}

void TFormMain::Dispatch(const QString &componentName) {
  // A copy: the handler may run the event loop, and its entry may be replaced meanwhile.
  const std::function<void()> handler = openers_.value(componentName);
  // An empty handler (name never given to SetOpener) does nothing.
  if (handler) Guarded(handler);
}

void TFormMain::CascadeWindows(QWidget *window) {
  QMdiSubWindow *given = nullptr;
  // Walks up from the given widget to its enclosing subwindow; a subwindow of another MDI area is
  // ignored.
  for (QWidget *w = window; w && !given; w = w->parentWidget()) given = qobject_cast<QMdiSubWindow *>(w);
  if (given && given->mdiArea() != mdi_) given = nullptr;

  // The order: creation order, except that each window given here moved to the end.
  cascadeOrder_.removeAll(QPointer<QMdiSubWindow>());
  // Windows not yet in the list are appended in creation order; known ones keep their place.
  for (QMdiSubWindow *w : mdi_->subWindowList(QMdiArea::CreationOrder))
    if (!cascadeOrder_.contains(w)) cascadeOrder_.append(w);
  if (given) cascadeOrder_.removeAll(given);

  // Non-TChildWindow subwindows are always movable while they are visible.
  auto movable = [](QMdiSubWindow *w) {
    const auto *child = qobject_cast<TChildWindow *>(w);
    return w->isVisible() && (!child || child->Tag == 0);
  };
  // Example: movable A, B and C with B given; A goes to (0,0), C to (20,20), and B to (40,40) at
  // the end of the order.
  int offset = 0;
  for (const QPointer<QMdiSubWindow> &w : cascadeOrder_) {
    if (!w || !movable(w)) continue;
    w->move(offset, offset);
    offset += 20;
  }
  if (given) {
    cascadeOrder_.append(given);
    if (movable(given)) given->move(offset, offset);
  }
}

void TFormMain::Wait(int ticks) {
  // Events processed inside the loop may delete the window; the QPointer ends the loop then
  // instead of reading a freed counter.
  QPointer<TFormMain> self(this);
  waitCounter_ = ticks;
  while (self && waitCounter_ > 0 && !closed_) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
}

// --- Handlers ---------------------------------------------------------------------------------

void TFormMain::Beenden1Click() { close(); }

void TFormMain::Anordnen1Click() { CascadeWindows(mdi_->activeSubWindow()); }

void TFormMain::MnBreakNoanswerClick() { breakItem_->toggle(); }

void TFormMain::Cleanregistrysettings1Click() {
  // Keeps HexPath, MeasPath, COM and the Ports group; everything else, including placement and the
  // break flag, is removed.
  if (!AskYesNo(::StrQuest(Quest::ResetWindows))) return;
  auto store = OpenSettingsStore();
  QString hexPath, measPath, com;
  if (MainKeyExists()) {
    store->beginGroup(kSection);
    hexPath = store->value("HexPath").toString();
    measPath = store->value("MeasPath").toString();
    // COM is kept whenever it was stored, even when empty, while the two paths are written back
    // only when they are non-empty.
    if (store->contains("COM")) com = store->value("COM").toString();
    store->endGroup();
  }
  // Everything goes except the port mapping ("Ports"), which is not a window setting.
  for (const QString &group : store->childGroups())
    if (group != "Ports") store->remove(group);
  for (const QString &key : store->childKeys()) store->remove(key);
  store->beginGroup(kSection);
  if (!hexPath.isEmpty()) store->setValue("HexPath", hexPath);
  if (!measPath.isEmpty()) store->setValue("MeasPath", measPath);
  if (!com.isEmpty()) store->setValue("COM", com);
  store->endGroup();
  store->sync();
  // The key exists again even when there was nothing to write back.
  const QString fileName = store->fileName();
  if (!QFileInfo::exists(fileName)) {
    QDir().mkpath(QFileInfo(fileName).absolutePath());
    QFile file(fileName);
    if (!file.open(QIODevice::WriteOnly)) qCWarning(lcMain) << "cannot create" << fileName;
  }
}

void TFormMain::Proginfo1Click() {
  // Refilled on every call, so the box always shows the current lines.
  StrInfo->Strings() = ProgramInformation();
  const QRect frame = frameGeometry();
  // The anchor sits two thirds across and one third down the frame; a frame at (100,50) sized
  // 800x560 gives (633,237).
  ShowInfoAt(frame.left() + qRound(frame.width() / 1.5), frame.top() + qRound(frame.height() / 3.0),
             StrInfo->Text());
}

void TFormMain::VisitQMRWeb1Click() {
  // What the browser makes of the page is not our business; that none could be started is.
  const QString address = QString("http://") + kWebAddress;
  if (!QDesktopServices::openUrl(QUrl(address)))
    ShowError(StrWeb->Strings().value(0) + ' ' + ToCp1252(address));
}

void TFormMain::Timer1Timer() {
  // This decrement is the clock that Wait counts on.
  if (waitCounter_ > 0) --waitCounter_;
  const bool anyChild = ChildWindowExists();
  for (const char *name : kChildItems)
    if (QAction *item = MenuItem(name)) item->setEnabled(anyChild && openers_.contains(name));
}

// --- Events -----------------------------------------------------------------------------------

void TFormMain::showEvent(QShowEvent *event) {
  QMainWindow::showEvent(event);
  // A spontaneous show, such as restoring from minimized, repeats none of the setup below.
  if (event->spontaneous()) return;
  // A new show makes Wait usable again after an earlier close.
  closed_ = false;
  Guarded([this] { ApplyLanguage(this); });
  setWindowTitle(QString("VantorTools ") + VT_VERSION_TEXT);
  PlaceComponents();
}

void TFormMain::closeEvent(QCloseEvent *event) {
  // Children are asked to close first, so a running transfer can see the request before the check
  // below.
  mdi_->closeAllSubWindows();
  // At most kMaxCloseRetries retries, one tick apart; after that the close goes ahead even while a
  // transfer still reports itself running.
  if (TransferRunning() && closeRetries_ < kMaxCloseRetries) {
    // Quitting in the middle of a transfer: ask it to stop, and close once it has unwound.
    glb_.RequestStop(TGlb::StopQuit);
    ++closeRetries_;
    closeRetry_.start();
    event->ignore();
    return;
  }
  // Reset here so that a later close attempt gets its full number of retries.
  closeRetries_ = 0;
  for (QMdiSubWindow *w : mdi_->subWindowList()) {
    const auto *child = qobject_cast<TChildWindow *>(w);
    // A TChildWindow marked Closed counts as gone even while it is still in the list.
    if (w->isVisible() && !(child && child->Closed())) {
      event->ignore(); // a child window refused to close
      return;
    }
  }
  // Placement and the break flag are stored only when the close really proceeds.
  StoreMainPlacement();
  // Whatever still runs (one-step initialize between its windows) stops at its next check.
  glb_.RequestStop(TGlb::StopQuit);
  // Ends any running Wait loop at its next check.
  closed_ = true;
  QMainWindow::closeEvent(event);
  emit Closed();
}

void TFormMain::resizeEvent(QResizeEvent *event) {
  QMainWindow::resizeEvent(event);
  const int minHeight = ScaleToScreen(430);
  const int minWidth = ScaleToScreen(695);
  // Re-applies the scaled minimum; for example, a width of 600 at scale 1 is raised to 695.
  if (height() < minHeight || width() < minWidth) resize(qMax(width(), minWidth), qMax(height(), minHeight));
  PlaceComponents();
}

bool TFormMain::eventFilter(QObject *watched, QEvent *event) {
  if (watched == Label1 && event->type() == QEvent::MouseButtonPress) {
    // Without accepting the press, the label would not receive the matching release.
    return true; // the press belongs to the label, so the release comes back to it
  } else if (watched == Label1 && event->type() == QEvent::MouseButtonRelease) {
    auto *mouse = static_cast<QMouseEvent *>(event);
    // A click counts only with the left button, released inside the label, so dragging off the
    // label cancels it.
    if (mouse->button() == Qt::LeftButton && Label1->rect().contains(mouse->position().toPoint()))
      Guarded([this] { VisitQMRWeb1Click(); });
  } else if (watched == Panel1 && event->type() == QEvent::Resize) {
    PlaceComponents();
  }
  return QMainWindow::eventFilter(watched, event);
}

// --- Helpers ----------------------------------------------------------------------------------

void TFormMain::PlaceComponents() {
  // Resize events can arrive before CreatePanels has made Shape1.
  if (!Shape1) return;
  // Right-aligned 6 pixels from the edge, but never left of 655: a panel 800 wide gives 729, and
  // one 700 wide gives 629, which is raised to 655.
  Shape1->move(qMax(kShapeMinLeft, Panel1->width() - kShapeWidth - 6), (kPanel1Height - kShapeHeight) / 2);
}

void TFormMain::RestoreMainPlacement() {
  auto store = OpenSettingsStore();
  // The stored placement is used only when the placement key exists; otherwise the window is
  // 800x560 (scaled) and centred.
  if (store->contains(kPlacementKey)) {
    RestorePlacement(this, kSection);
    return;
  }
  // First start: centred on the screen.
  resize(ScaleToScreen(800), ScaleToScreen(560));
  if (QScreen *screen = QGuiApplication::primaryScreen()) {
    const QRect available = screen->availableGeometry();
    move(available.center() - rect().center());
  }
}

void TFormMain::StoreMainPlacement() {
  StorePlacement(this, kSection);
  auto store = OpenSettingsStore();
  store->setValue(kBreakKey, BreakAtNoAnswer() ? "1" : "0");
}

bool TFormMain::ChildWindowExists() const {
  for (QMdiSubWindow *w : mdi_->subWindowList()) {
    // A window closed while its transfer unwinds is already gone for the user.
    const auto *child = qobject_cast<TChildWindow *>(w);
    // Any other subwindow, including a non-TChildWindow one, counts as existing.
    if (!(child && child->Closed())) return true;
  }
  return false;
}

bool TFormMain::TransferRunning() const {
  // The global busy mark alone is enough; otherwise a child still inside a transfer also counts.
  if (glb_.Busy) return true;
  for (QMdiSubWindow *w : mdi_->subWindowList()) {
    const auto *child = qobject_cast<TChildWindow *>(w);
    if (child && child->InTransfer()) return true;
  }
  return false;
}

// --- Free functions ---------------------------------------------------------------------------

void TFormMain::ShowLinkState(const QByteArray &caption, const QColor &lamp) {
  LabelRs232->setText(FromCp1252(caption));
  // Sets the transmit lamp's colour directly, outside the TxLampChanged idle and lit colours.
  Shapers232out->SetBrushColor(lamp);
}
