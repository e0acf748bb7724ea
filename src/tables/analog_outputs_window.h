#pragma once
// TFormAout: the four analog outputs, each a signal (the measured quantity) and a scale
// (the value that gives 20 mA). The settings live in the window's lists; the model's
// channel values are read from them and put back into them.
#include "tables/analog_outputs_model.h"
#include "ui/table_window.h"
#include <array>

class QComboBox;

class TFormAout : public TTableWindow {
  Q_OBJECT
public:
  TFormAout();

  void BtRefreshClick() override;
  void BtSendClick() override;
  void BtStandardClick();
  void BtExitClick();
  // A signal picked by the user: that channel's scale list is rebuilt.
  void cbsignalChange(int channel);

  // The window's own texts "Read error" / "Write error", whatever the language.
  void ReadTableFile(const QString &path) override;
  void WriteTableFile(const QString &path) override;

  TAnalogOutputs Outputs() const;
  void SetOutputs(const TAnalogOutputs &outputs);

  std::array<QComboBox *, AnalogOutputsWire::kChannelCount> cbsignal {};
  std::array<QComboBox *, AnalogOutputsWire::kChannelCount> cbscale {};
  QWidget *Panel1 = nullptr;
  QPushButton *BtExit = nullptr;
  QPushButton *BtRefresh = nullptr;
  QPushButton *BtStandard = nullptr;
  QPushButton *BtSend = nullptr;

private:
  void CreateControls();
  void ShowScale(int channel, const TAnalogChannel &values);

  // The scale read from the instrument that no list entry has, per channel (shown in the
  // empty box, sent back unless the user picks something else).
  std::array<QByteArray, AnalogOutputsWire::kChannelCount> readScale_ {};
  bool updating_ = false;
};

void OpenAnalogOutputsWindow(bool applyDefaults);
