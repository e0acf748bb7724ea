/*
 * Runs the online display window. Timer1 polls every 100 ms: while this window is active and no
 * other transfer is busy, it drains the serial port, feeds the bytes to the model and shows the
 * model's texts. The model hands each decoded values line to OnValuesLine, which records it and
 * marks the tick so the history gains a sample and the trend is redrawn. Once the window is no
 * longer active, Timer3 marks the model inactive after 5 s. Activation sends the end-exchange
 * command, deferred while another transfer is busy.
 */
#include "live/onlineview_window.h"
#include "ui/components_ui.h"
#include "ui/handler_guard.h"
#include "ui/info_window.h"
#include "ui/shell.h"
#include "ui/window_registry.h"
#include "common/clock.h"
#include "common/messages.h"
#include "common/str_holder.h"
#include "common/text_helpers.h"
#include "common/user_dialogs.h"
#include "common/win1252.h"
#include "link/command_set.h"
#include "link/glb.h"
#include "live/online_quantities.h"
#include "live/online_texts.h"
#include "live/online_trend_widget.h"
#include "live/online_value_widget.h"
#include <QFileDialog>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QMdiArea>
#include <QPointer>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

namespace {
constexpr int kWidth = 515;
constexpr int kHeight = 390;
constexpr int kTrendHeight = 260;
constexpr int kTrendMinHeight = 170;
const QColor kLampOnline(0, 255, 0);
const QColor kLampIdle(0, 128, 0);

QString SlotNumber(int slot) { return QString::fromLatin1(IntToStrZero(slot + 1, 2)); }
} // namespace

TFormOnlineview::TFormOnlineview() : TChildWindow("FormOnlineview", "Onlineview") {
  setWindowTitle("Online Measuring Data");
  // All slots start chosen for the trend, so FindLabels gives every found box its colour stripe.
  chosen_.fill(true);
  CreateControls();
  FindLabels();
  ShowTexts();

  Timer1 = new QTimer(this);
  Timer1->setObjectName("Timer1");
  Timer1->setInterval(100);
  Timer3 = new QTimer(this);
  Timer3->setObjectName("Timer3");
  Timer3->setInterval(5000);
  connect(Timer1, &QTimer::timeout, this, [this] { Guarded([this] { Timer1Timer(); }); });
  connect(Timer3, &QTimer::timeout, this, [this] { Guarded([this] { Timer3Timer(); }); });
  connect(this, &QMdiSubWindow::aboutToActivate, this, [this] { Guarded([this] { FormActivate(); }); });

  // Timer1Timer clears valuesThisTick_ before model_.Tick and reads it afterwards, so it sees the
  // values lines this callback reports during that call.
  model_.OnValuesLine = [this](const TSlotCodes &codes, const TSlotValues &values) {
    OnValuesLine(codes, values);
  };
  // clock_ is the time base of both the history samples and the trend's "now".
  clock_.start();
  setMinimumSize(ScaleToScreen(kWidth), ScaleToScreen(kHeight));
  resize(ScaleToScreen(kWidth), ScaleToScreen(kHeight));
}

TFormOnlineview::~TFormOnlineview() = default;

void TFormOnlineview::CreateControls() {
  QWidget *body = Body();
  StrInfo = new TStrHolder("StrInfo", this);

  LabelStatus = new QLabel("No data", body);
  LabelStatus->setObjectName("LabelStatus");
  QFont statusFont = LabelStatus->font();
  statusFont.setPixelSize(19);
  LabelStatus->setFont(statusFont);
  QPalette maroon = LabelStatus->palette();
  maroon.setColor(QPalette::WindowText, QColor(128, 0, 0));
  LabelStatus->setPalette(maroon);

  auto makeButton = [body](const QString &name, const QString &caption, const QString &hint) {
    auto *button = new QPushButton(caption, body);
    button->setObjectName(name);
    button->setToolTip(hint);
    button->setAutoDefault(false);
    return button;
  };
  BtExit = makeButton("BtExit", "EXIT", "Close Online Measuring  window");
  BtRecord = makeButton("BtRecord", "REC", "Record the values to a CSV file");
  BtTrend =
      makeButton("BtTrend", "TREND", "Show the trend of the chosen values (click a value to choose it)");
  BtTrend->setCheckable(true);
  BtRecord->setCheckable(true); // pressed (and its caption red) while recording

  ImageInfo = new TImage("ImageInfo", body);
  ImageInfo->setPixmap(InfoSignPixmap(24, 24));
  ImageInfo->setFixedSize(24, 24);
  ImageInfo->setToolTip("Info");

  auto *top = new QHBoxLayout;
  top->addWidget(BtExit);
  top->addWidget(BtRecord);
  top->addWidget(BtTrend);
  top->addSpacing(12);
  top->addWidget(LabelStatus, 1);
  top->addSpacing(ImageInfo->width() + 20);

  auto *grid = new QGridLayout;
  grid->setHorizontalSpacing(6);
  grid->setVerticalSpacing(4);
  QFont bold = font();
  bold.setBold(true);
  for (int k = 0; k < Online::kSlots; ++k) {
    auto *name = new QLabel("-", body);
    name->setObjectName("Label" + SlotNumber(k));
    name->setFont(bold);
    name->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    auto *value = new TValueBox("LabelMw" + SlotNumber(k), body);
    connect(value, &TValueBox::Clicked, this, [this, k] { ValueBoxClick(k); });
    // Slots 0 to 7 go in columns 0 and 1, and slots 8 to 15 in columns 2 and 3, at row k % 8. For
    // example, slot 10 lands in row 2, with its name in column 2 and its box in column 3.
    const int column = (k / 8) * 2;
    grid->addWidget(name, k % 8, column);
    grid->addWidget(value, k % 8, column + 1);
  }
  // Only the value-box columns stretch, so extra width goes to the boxes and the name labels keep
  // their size.
  grid->setColumnStretch(1, 1);
  grid->setColumnStretch(3, 1);

  trend_ = new TOnlineTrend(body);
  trend_->setMinimumHeight(kTrendMinHeight);
  trend_->setVisible(false);

  auto *column = new QVBoxLayout(body);
  column->setContentsMargins(8, 6, 8, 8);
  column->addLayout(top);
  column->addLayout(grid, 1);
  column->addWidget(trend_, 2);

  connect(BtExit, &QPushButton::clicked, this, [this] { Guarded([this] { BtExitClick(); }); });
  connect(BtRecord, &QPushButton::clicked, this, [this] { Guarded([this] { BtRecordClick(); }); });
  connect(BtTrend, &QPushButton::clicked, this, [this] { Guarded([this] { BtTrendClick(); }); });
  connect(ImageInfo, &TImage::Clicked, this, [this] { Guarded([this] { ImageInfoClick(); }); });
}

// The labels are found by name ("Label" / "LabelMw" + two digits), without regard to case.
void TFormOnlineview::FindLabels() {
  const QList<QLabel *> labels = Body()->findChildren<QLabel *>();
  auto find = [&labels](const QString &name) -> QLabel * {
    for (QLabel *label : labels)
      if (label->objectName().compare(name, Qt::CaseInsensitive) == 0) return label;
    return nullptr;
  };
  for (int k = 0; k < Online::kSlots; ++k) {
    NameLabels[size_t(k)] = find("Label" + SlotNumber(k));
    ValueLabels[size_t(k)] = find("LabelMw" + SlotNumber(k));
    // A label that is not found stays nullptr; ShowTexts checks for it and the qobject_cast loops
    // skip it.
    if (auto *box = qobject_cast<TValueBox *>(ValueLabels[size_t(k)])) box->SetMark(TOnlineTrend::SlotColour(k));
  }
}

void TFormOnlineview::ShowTexts() {
  // Labels are rewritten only when the model's revision differs from the one last shown, so a tick
  // without news costs no label updates.
  if (shownRevision_ == model_.Revision()) return;
  shownRevision_ = model_.Revision();
  LabelStatus->setText(FromCp1252(model_.Status()));
  for (int k = 0; k < Online::kSlots; ++k) {
    if (QLabel *name = NameLabels[size_t(k)]) name->setText(FromCp1252(model_.NameText(k)));
    if (QLabel *value = ValueLabels[size_t(k)]) value->setText(FromCp1252(model_.ValueText(k)));
  }
}

void TFormOnlineview::FormShow() { Timer1->start(); }

// Closing stops both timers, closes any recording file and puts the main window's link display
// back to idle.
void TFormOnlineview::FormClose() {
  Timer1->stop();
  Timer3->stop();
  StopRecording();
  SetMainStatus("-", kLampIdle);
}

void TFormOnlineview::resizeEvent(QResizeEvent *event) {
  TChildWindow::resizeEvent(event);
  // The info sign is outside any layout (the top row only reserves its width plus 20), so it is
  // placed by hand at each resize.
  if (ImageInfo) ImageInfo->move(Body()->width() - ImageInfo->width() - 20, 8);
}

bool TFormOnlineview::IsActiveOnline() const {
  if (Closed()) return false;
  // A dialog the window opened itself (the recording's file dialog) takes the activation but
  // not the display's job: values and trend keep coming.
  if (ownDialogs_ > 0) return true;
  // Inside an MDI area, active means being the area's active subwindow; otherwise the top-level
  // window's activation decides.
  if (QMdiArea *area = mdiArea()) return area->activeSubWindow() == this;
  return isActiveWindow();
}

void TFormOnlineview::SetMainStatus(const QByteArray &caption, const QColor &lamp) {
  if (TShell *main = TShell::Instance()) main->ShowLinkState(caption, lamp);
}

// Each activation starts the instrument's online output again; no answer is read. While
// another window's transfer runs, "W904" would end its service exchange in the middle: it
// waits for the transfer's end.
void TFormOnlineview::FormActivate() {
  TGlb *glb = TGlb::Instance();
  if (!glb || Closed()) return;
  if (glb->Busy) {
    w904Pending_ = true;
    return;
  }
  w904Pending_ = false;
  RunTransfer(nullptr, [glb] { glb->SendCommand(Cmd::Line(Cmd::kEndExchange)); });
}

void TFormOnlineview::Timer1Timer() {
  // Timer3 is started only when it is not already running, because starting it again every 100 ms
  // tick would keep pushing its 5 s timeout away.
  if (!IsActiveOnline()) {
    if (!Timer3->isActive()) Timer3->start();
    return;
  }
  // Becoming active again cancels a pending inactive timeout.
  Timer3->stop();
  SetMainStatus(StrTable(kTableOnline), kLampOnline);
  TGlb *glb = TGlb::Instance();
  // A transfer of another window is running: its answers are not ours to take.
  if (glb && glb->Busy) return;
  if (w904Pending_) {
    // The deferred end-exchange command is sent on the first free tick. The QPointer tells whether
    // the window was destroyed during that call.
    QPointer<TFormOnlineview> self = this;
    FormActivate();
    if (!self || Closed()) return;
  }
  QByteArray received;
  if (glb) {
    // Reads in 4 KB chunks until the port reports nothing more or a read returns no bytes, so all
    // waiting bytes go into a single Tick.
    char buffer[4096];
    while (glb->Serial.DataAvailable()) {
      const int n = glb->Serial.ReadBuffer(buffer, int(sizeof buffer));
      if (n <= 0) break;
      received.append(buffer, n);
    }
  }
  valuesThisTick_ = false;
  model_.Tick(received);
  // A line loss reported by the port is passed on after the tick's data has been decoded.
  if (glb && glb->Serial.LineLost()) model_.LineLost();
  ShowTexts();
  // The history takes at most one sample per tick, from the model's current codes and values, even
  // when several values lines arrived in that tick.
  if (valuesThisTick_) {
    history_.Add(clock_.elapsed(), model_.Codes(), model_.Values());
    trendDirty_ = true;
  }
  UpdateTrend();
}

void TFormOnlineview::OnValuesLine(const TSlotCodes &codes, const TSlotValues &values) {
  valuesThisTick_ = true;
  ++linesDecoded_;
  if (!recorder_.Recording()) return;
  // A failed write has already closed the recorder's file, so only the button is reset here and
  // the error is shown with the path and reason.
  if (!recorder_.Record(Now(), codes, values)) {
    ShowRecording(false);
    ShowError(StrError(16) + ": " + recorder_.Path().toLocal8Bit() + " (" + recorder_.LastError + ")");
  }
}

// At most one redraw per tick, and only while the trend is shown and something changed.
void TFormOnlineview::UpdateTrend() {
  if (!trend_->isVisible() || !trendDirty_) return;
  trendDirty_ = false;
  std::array<QString, Online::kSlots> names;
  for (int k = 0; k < Online::kSlots; ++k) {
    // Legend names come from the history's codes, and a slot without a row gets "" and is hidden.
    // For example, code 2 gives "P hPa", and "Lmbda" with its all-blank unit ends as "Lmbda" after
    // trimmed().
    const TOnlineQuantity *q = OnlineQuantity(history_.Codes()[size_t(k)]);
    if (q) names[size_t(k)] = FromCp1252(TrimSpaces(q->Name) + ' ' + TrimSpaces(q->Unit)).trimmed();
  }
  trend_->SetData(&history_, clock_.elapsed(), chosen_, names, selected_);
  ++redraws_;
}

void TFormOnlineview::Timer3Timer() {
  // Runs once per inactive spell: the timer stops itself, and only Timer1Timer starts it again.
  Timer3->stop();
  SetMainStatus("-", kLampIdle);
  model_.Inactive();
  ShowTexts();
}

void TFormOnlineview::SetChosen(int slot, bool chosen) {
  chosen_[size_t(slot)] = chosen;
  if (auto *box = qobject_cast<TValueBox *>(ValueLabels[size_t(slot)]))
    box->SetMark(chosen ? TOnlineTrend::SlotColour(slot) : QColor());
  trendDirty_ = true;
}

void TFormOnlineview::ValueBoxClick(int slot) {
  // A click toggles the slot's choice and also makes it the selected slot, even when it was just
  // taken out; the trend then puts its axis on another shown slot.
  SetChosen(slot, !chosen_[size_t(slot)]);
  selected_ = slot;
  for (int k = 0; k < Online::kSlots; ++k)
    if (auto *box = qobject_cast<TValueBox *>(ValueLabels[size_t(k)])) box->SetSelected(k == slot);
}

bool TFormOnlineview::event(QEvent *event) {
  // A new language or number format: the trend's axis follows at once.
  if (event->type() == QEvent::LocaleChange) trendDirty_ = true;
  return TChildWindow::event(event);
}

void TFormOnlineview::BtExitClick() { close(); }

void TFormOnlineview::BtTrendClick() {
  const bool show = !trend_->isVisible();
  trend_->setVisible(show);
  BtTrend->setChecked(show);
  FitTrend(show);
  trendDirty_ = true;
}

// With the trend the window grows by the trend's height, but never beyond the main window's
// workspace: the value boxes get smaller and the window moves up as far as needed.
void TFormOnlineview::FitTrend(bool show) {
  for (QLabel *label : ValueLabels)
    if (auto *box = qobject_cast<TValueBox *>(label)) box->SetCompact(show);
  const int base = ScaleToScreen(kHeight);
  if (!show) {
    setMinimumHeight(base);
    resize(width(), base);
    return;
  }
  // For example, with scaled heights of 390 and 260 the window wants 650; a 500-pixel workspace
  // limits it to 500, and the minimum height stays 390.
  int wanted = base + ScaleToScreen(kTrendHeight);
  QMdiArea *area = mdiArea();
  const int room = area ? area->viewport()->height() : 0;
  if (room > 0) wanted = qMin(wanted, room);
  setMinimumHeight(qMin(base, wanted));
  resize(width(), wanted);
  // If the bottom then lies below the workspace, the window moves up, but never above the
  // workspace's top.
  if (area && y() + height() > room) move(x(), qMax(0, room - height()));
}

bool TFormOnlineview::StartRecording(const QString &path) {
  if (!recorder_.Start(path)) {
    ShowError(StrError(16) + ": " + path.toLocal8Bit() + " (" + recorder_.LastError + ")");
    return false;
  }
  ShowRecording(true);
  return true;
}

void TFormOnlineview::StopRecording() {
  recorder_.Stop();
  ShowRecording(false);
}

void TFormOnlineview::ShowRecording(bool on) {
  BtRecord->setChecked(on);
  QPalette palette = BtRecord->palette();
  palette.setColor(QPalette::ButtonText, on ? QColor(255, 0, 0) : QColor(0, 0, 0));
  BtRecord->setPalette(palette);
}

void TFormOnlineview::BtRecordClick() {
  if (recorder_.Recording()) {
    StopRecording();
    return;
  }
  ShowRecording(false); // until a file is chosen and created
  // ownDialogs_ is raised before the modal dialog and lowered after it. If the window was
  // destroyed while the dialog ran, the QPointer check returns at once.
  ++ownDialogs_;
  QPointer<TFormOnlineview> self = this;
  const QString path = QFileDialog::getSaveFileName(this, BtRecord->toolTip(), QString(), "CSV (*.csv)");
  if (!self) return;
  --ownDialogs_;
  // Cancelling the dialog gives an empty path and leaves the recording off.
  if (!path.isEmpty()) StartRecording(path);
}

void TFormOnlineview::ImageInfoClick() {
  ShowInfoNear(ImageInfo->mapToGlobal(QPoint(0, 0)), StrInfo->Text());
}

void OpenOnlineviewWindow() {
  TFormOnlineview *window = CreateOrShow<TFormOnlineview>();
  CascadeWindows(window);
  if (QMdiArea *area = window->mdiArea()) area->setActiveSubWindow(window);
}

namespace {
// Describes the window class for the registry: its class name, component names, how to open it and
// how to collect open instances.
TWindowEntry Entry() {
  TWindowEntry entry;
  entry.ClassName = "TFormOnlineview";
  entry.Components = {"OnlineView1", "btDataView"};
  entry.Open = [] { OpenOnlineviewWindow(); };
  entry.Collect = [] { CollectChildWindow<TFormOnlineview>(); };
  return entry;
}
// Constructed as a namespace-scope object, so the registration takes place during static
// initialisation, before main runs.
const TWindowRegistration registration(Entry());
} // namespace
