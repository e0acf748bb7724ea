#include "tables/adjustments_window.h"
#include "ui/handler_guard.h"
#include "ui/window_registry.h"
#include "common/clock.h"
#include "common/messages.h"
#include "common/str_holder.h"
#include "common/text_helpers.h"
#include "common/user_dialogs.h"
#include "common/win1252.h"
#include "link/glb.h"
#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpression>
#include <QTimer>

namespace {
constexpr int kClockTicks = 10;
constexpr int kWindowSize = 350;
constexpr int kExitPauseMs = 200;

QComboBox *MakeList(QWidget *parent, const QString &name, const QByteArrayList &items) {
  auto *box = new QComboBox(parent);
  box->setObjectName(name);
  for (const QByteArray &item : items) box->addItem(FromCp1252(item));
  box->setCurrentIndex(-1);
  return box;
}

QCheckBox *MakeCheckBox(QWidget *parent, const QString &name, const QByteArray &caption) {
  auto *box = new QCheckBox(FromCp1252(caption), parent);
  box->setObjectName(name);
  return box;
}

QLabel *MakeLabel(QWidget *parent, const QString &name, const QByteArray &caption) {
  auto *label = new QLabel(FromCp1252(caption), parent);
  label->setObjectName(name);
  return label;
}

// The user's regional short date and long time. The long time format may name the time
// zone; the instrument's clock has none, so it is left out.
QString RegionalDateTime(const QDateTime &clock) {
  const QLocale locale = QLocale::system();
  const QString timeFormat =
      locale.timeFormat(QLocale::LongFormat).remove(QRegularExpression("\\s*\\bt+\\b")).trimmed();
  return locale.toString(clock.date(), QLocale::ShortFormat) + ' ' +
         locale.toString(clock.time(), timeFormat);
}
} // namespace

TFormadjust::TFormadjust() : TTableWindow("Formadjust", "Adjustment", "Adjustments") {
  CreateControls();
  StrInfo->Strings() = {"With the adjustment window",
                        "you can observe and modify the",
                        "adjustment in the QMR Vantor.",
                        "Modifying with the adjustement menu",
                        "in Vantor is equal.",
                        "The set function will everytime synchronize the",
                        "instrument clock with the PC clock."};
  setFixedSize(ScaleToScreen(kWindowSize), ScaleToScreen(kWindowSize));
  SetBusyCursorOverWindow(true);

  Timer1 = new QTimer(this);
  Timer1->setObjectName("Timer1");
  Timer1->setInterval(1000);
  connect(Timer1, &QTimer::timeout, this, [this] { Guarded([this] { Timer1Timer(); }); });
  Timer1->start();
}

void TFormadjust::CreateControls() {
  QWidget *body = Body();
  auto *grid = new QGridLayout(body);
  grid->setContentsMargins(12, 8, 12, 8);

  LabelTime = MakeLabel(body, "LabelTime", "-");
  grid->addWidget(LabelTime, 0, 0, 1, 2);

  cbBacklight = MakeList(body, "cbBacklight", {"0 %", "25 %", "50 %", "75 %", "100 %", "Auto"});
  grid->addWidget(MakeLabel(body, "Label1", "Backlight"), 1, 0);
  grid->addWidget(cbBacklight, 1, 1);

  cbStandby = MakeCheckBox(body, "cbStandby", "Standby");
  cbKeyBeep = MakeCheckBox(body, "cbKeyBeep", "Key beep");
  cbPumpAuto = MakeCheckBox(body, "cbPumpAuto", "Pump auto");
  cbBrennwert = MakeCheckBox(body, "cbBrennwert", "Condensing bolier");
  grid->addWidget(cbStandby, 2, 0);
  grid->addWidget(cbKeyBeep, 2, 1);
  grid->addWidget(cbPumpAuto, 3, 0);
  grid->addWidget(cbBrennwert, 3, 1);

  cbmg = MakeList(body, "cbmg", {"mg / Nm3", "mg / MJ", "mg / KWh"});
  grid->addWidget(MakeLabel(body, "Label2", "mg* Unit"), 4, 0);
  grid->addWidget(cbmg, 4, 1);

  EditNoxFactor = new QDoubleSpinBox(body);
  EditNoxFactor->setObjectName("EditNoxFactor");
  EditNoxFactor->setDecimals(2);
  EditNoxFactor->setRange(TAdjustments::kNoxMin, TAdjustments::kNoxMax);
  EditNoxFactor->setSingleStep(0.01);
  EditNoxFactor->setValue(1.00);
  grid->addWidget(MakeLabel(body, "Label3", "NOx factor"), 5, 0);
  grid->addWidget(EditNoxFactor, 5, 1);

  cbPdamping = MakeList(body, "cbPdamping", {"Fast", "Mid", "Slow"});
  grid->addWidget(MakeLabel(body, "Label4", "P damping"), 6, 0);
  grid->addWidget(cbPdamping, 6, 1);

  cbLanguage = MakeList(body, "cbLanguage", {"German", "English"});
  grid->addWidget(MakeLabel(body, "Label5", "Language"), 7, 0);
  grid->addWidget(cbLanguage, 7, 1);

  // Two rows of two: the window has a fixed width, and a row of four clips longer captions
  // (the German "Aktualisieren").
  auto *buttons = new QGridLayout;
  BtRefresh = MakeButton(body, "BtRefresh", "Refresh", "Relaod Adjustments from Vantor");
  BtSend = MakeButton(body, "BtSend", "Set now", "Send Adjustments to Vantor");
  BtLoadDefaults = MakeButton(body, "BtLoadDefaults", "Default", "Set default adjustments");
  BtExit = MakeButton(body, "BtExit", "EXIT", "Close window Adjustments");
  buttons->addWidget(BtRefresh, 0, 0);
  buttons->addWidget(BtSend, 0, 1);
  buttons->addWidget(BtLoadDefaults, 1, 0);
  buttons->addWidget(BtExit, 1, 1);
  grid->addLayout(buttons, 8, 0, 1, 2);
  grid->setRowStretch(9, 1);

  connect(BtRefresh, &QPushButton::clicked, this, [this] { BtRefreshClick(); });
  connect(BtSend, &QPushButton::clicked, this, [this] { BtSendClick(); });
  connect(BtLoadDefaults, &QPushButton::clicked, this, [this] { BtLoadDefaultsClick(); });
  connect(BtExit, &QPushButton::clicked, this, [this] { BtExitClick(); });

  CreateImageInfo("Info");
}

TAdjustments TFormadjust::Adjustments() const {
  TAdjustments a;
  a.Backlight = cbBacklight->currentIndex();
  a.Standby = cbStandby->isChecked();
  a.KeyBeep = cbKeyBeep->isChecked();
  a.PumpAuto = cbPumpAuto->isChecked();
  a.Condensing = cbBrennwert->isChecked();
  a.MgUnit = cbmg->currentIndex();
  a.NoxFactor = EditNoxFactor->value();
  a.PDamping = cbPdamping->currentIndex();
  a.Language = cbLanguage->currentIndex();
  return a;
}

void TFormadjust::SetAdjustments(const TAdjustments &a) {
  cbBacklight->setCurrentIndex(a.Backlight);
  cbStandby->setChecked(a.Standby);
  cbKeyBeep->setChecked(a.KeyBeep);
  cbPumpAuto->setChecked(a.PumpAuto);
  cbBrennwert->setChecked(a.Condensing);
  cbmg->setCurrentIndex(a.MgUnit);
  EditNoxFactor->setValue(ClampNoxFactor(a.NoxFactor));
  cbPdamping->setCurrentIndex(a.PDamping);
  cbLanguage->setCurrentIndex(a.Language);
}

void TFormadjust::SetClockTickPeriod(int milliseconds) { Timer1->setInterval(qMax(1, milliseconds)); }

void TFormadjust::ShowClock(const QDateTime &clock) {
  LabelTime->setText(RegionalDateTime(clock));
  clockCountdown_ = kClockTicks;
}

void TFormadjust::Timer1Timer() {
  if (clockCountdown_ >= 1) --clockCountdown_;
  if (clockCountdown_ == 0) LabelTime->setText("-");
}

// The transfers run with the whole window disabled (there is no button panel) and the busy
// cursor over the window; the controls are filled in from the answers when the transfer
// ends. The clock timer is stopped for the transfer and runs again afterwards.
void TFormadjust::BtRefreshClick() {
  Timer1->stop();
  const auto restart = RestartClockOnExit();
  TAdjustments values = Adjustments();
  QDateTime clock;
  TNoAnswerRule rule;
  rule.ErrorBox = true;
  rule.CloseOnLoginFailure = true; // without a service exchange nothing here can work
  RunPlan(Body(), ReadAdjustmentsPlan(values, clock), rule, [&](const TTransferResult &result) {
    SetAdjustments(values); // what came before a stop stays
    if (!result.Failed()) ShowClock(clock);
  });
}

void TFormadjust::BtSendClick() {
  Timer1->stop();
  const auto restart = RestartClockOnExit();
  TTransferPlan plan = SendAdjustmentsPlan(Adjustments(), Now());
  // The computer's time is shown as soon as the instrument has accepted the login.
  plan.AfterLogin = [this] { ShowClock(Now()); };
  TNoAnswerRule rule;
  rule.ErrorBox = true;
  rule.StayOpen = true; // a failed login wrote nothing; the window stays
  RunPlan(Body(), std::move(plan), rule);
}

// The clock timer runs again on every way out of a transfer, unless the window went.
QScopeGuard<std::function<void()>> TFormadjust::RestartClockOnExit() {
  QPointer<TFormadjust> self(this);
  return QScopeGuard<std::function<void()>>([self] {
    if (self && !self->Closed()) self->Timer1->start();
  });
}

void TFormadjust::BtLoadDefaultsClick() {
  Guarded([this] { LoadDefaultTable(); });
}

// The instrument gets 200 ms after the last exchange before the window goes.
void TFormadjust::BtExitClick() {
  Timer1->stop();
  QTimer::singleShot(kExitPauseMs, this, [this] { close(); });
}

void TFormadjust::FormClose() { Timer1->stop(); }

void TFormadjust::ReadTableFile(const QString &path) {
  TAdjustments values = Adjustments();
  const bool ok = ReadAdjustmentsFile(path, values);
  SetAdjustments(values); // what was read before a failure stays applied
  if (!ok) ShowError(StrError(Err::ReadError));
}

void TFormadjust::WriteTableFile(const QString &path) {
  if (!WriteAdjustmentsFile(path, Adjustments())) ShowError(StrError(Err::WriteError));
}

void OpenAdjustmentsWindow(bool applyDefaults) { OpenTableWindow<TFormadjust>(applyDefaults); }

namespace {
const TWindowRegistration registration(TableWindowEntry<TFormadjust>("adjustments", {"Adjustments1"},
                                                                     OpenAdjustmentsWindow, 5));
}
