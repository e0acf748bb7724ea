#pragma once
// TFormOption: the instrument's serial number (in its text and number forms) and option
// settings. It reads and sends them; it has no table file and no info picture.
#include "tables/options_model.h"
#include "ui/table_window.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QSpinBox;

class TFormOption : public TTableWindow {
  Q_OBJECT
public:
  TFormOption();

  void BtRefreshClick() override;
  void BtSendClick() override;
  void BtExitClick();
  void EditSernrChange();

  // The values the controls hold, and the reverse.
  TOptions Values() const;
  // The controls from the values; without the fields only the serial number is set.
  void SetValues(const TOptions &options, bool withFields = true);
  // Reset mode: standard type, the six sensor and interface options off, 60 s start-up;
  // the serial number and the analog output stay as they are.
  void ResetOptions();
  // The last read got every answer (login, serial number and option fields).
  bool ReadComplete() const { return readComplete_; }

  QLineEdit *EditSernr = nullptr;
  QLineEdit *EditSernrint = nullptr;
  QComboBox *EditTyp = nullptr;
  QCheckBox *cbCOHoch = nullptr;
  QCheckBox *cbSo2 = nullptr;
  QCheckBox *cbNO2 = nullptr;
  QCheckBox *cbHC = nullptr;
  QCheckBox *cbH2s = nullptr;
  QCheckBox *cbBCInterf = nullptr;
  QCheckBox *cbAout = nullptr;
  QSpinBox *EditStartup = nullptr;
  QWidget *Panel1 = nullptr;
  QPushButton *BtRefresh = nullptr;
  QPushButton *BtSend = nullptr;
  QPushButton *BtExit = nullptr;

private:
  QByteArray SerialText() const;
  void SetSerialNumber(const TOptions &options);
  QCheckBox *MakeCheckBox(const QString &name, const QByteArray &caption);

  bool updating_ = false;
  bool readComplete_ = false;
};

// Opens the options window (one instance, not cascaded) and reads the instrument. Reset
// and send: after a complete read, clear the options to their reset values, send them and
// release the window; after a failed read nothing is sent (the window would hold no serial
// number of this instrument) and the window is released all the same.
void OpenOptionsWindow(bool resetAndSend);
