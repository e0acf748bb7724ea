#pragma once
// TFormadjust: the adjustments window. Shows and changes the instrument's general settings
// (clock, backlight, standby, key beep, automatic pump, mg unit, NOx factor, pressure
// damping, condensing boiler, language). Every send also sets the instrument's clock to
// the computer's. After each transfer the date and time (the instrument's after a read,
// the computer's after a send) stays visible for ten ticks of Timer1.
#include "tables/adjustments_model.h"
#include "ui/table_window.h"
#include <QScopeGuard>
#include <functional>

class QCheckBox;
class QComboBox;
class QDoubleSpinBox;
class QLabel;
class QTimer;

class TFormadjust : public TTableWindow {
  Q_OBJECT
public:
  TFormadjust();

  void BtRefreshClick() override;
  void BtSendClick() override;
  void BtLoadDefaultsClick();
  void BtExitClick();
  void Timer1Timer();

  void ReadTableFile(const QString &path) override;
  void WriteTableFile(const QString &path) override;

  // The settings as the controls hold them, and back.
  TAdjustments Adjustments() const;
  void SetAdjustments(const TAdjustments &adjustments);

  // Ticks of Timer1 for which LabelTime still shows the last date and time.
  int ClockCountdown() const { return clockCountdown_; }
  // Timer1 ticks once a second; tests shorten it.
  void SetClockTickPeriod(int milliseconds);

  QLabel *LabelTime = nullptr;
  QComboBox *cbBacklight = nullptr;
  QCheckBox *cbStandby = nullptr;
  QCheckBox *cbKeyBeep = nullptr;
  QCheckBox *cbPumpAuto = nullptr;
  QComboBox *cbmg = nullptr;
  QDoubleSpinBox *EditNoxFactor = nullptr;
  QComboBox *cbPdamping = nullptr;
  QCheckBox *cbBrennwert = nullptr;
  QComboBox *cbLanguage = nullptr;
  QPushButton *BtRefresh = nullptr;
  QPushButton *BtSend = nullptr;
  QPushButton *BtLoadDefaults = nullptr;
  QPushButton *BtExit = nullptr;
  QTimer *Timer1 = nullptr;

protected:
  void FormClose() override;

private:
  void CreateControls();
  // LabelTime shows the date and time for the next ten ticks.
  void ShowClock(const QDateTime &clock);
  QScopeGuard<std::function<void()>> RestartClockOnExit();

  int clockCountdown_ = 0;
};

// Opens (or brings up) the adjustments window and reads the instrument; in apply-defaults
// mode loads the default table file, sends it and releases the window.
void OpenAdjustmentsWindow(bool applyDefaults);
