/*
 * Presents the four analog output channels as rows of a signal box and a scale box, and converts
 * them to and from TAnalogOutputs for transfers and table files. Outputs() reads the controls and
 * SetOutputs() fills them. readScale_ holds, per channel, a scale read from the instrument that no
 * list entry matched; it is shown as the empty scale box's placeholder. The updating_ flag is set
 * while the window fills boxes itself, so the change handlers only react to the user. Reading,
 * sending and file work all go through the model functions.
 */
#include "tables/analog_outputs_window.h"
#include "ui/handler_guard.h"
#include "ui/window_registry.h"
#include "common/quantity_catalogue.h"
#include "common/str_holder.h"
#include "common/text_helpers.h"
#include "common/user_dialogs.h"
#include "common/win1252.h"
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>

using AnalogOutputsWire::kChannelCount;

namespace {
constexpr int kWidth = 400;
constexpr int kHeight = 300;

QLabel *MakeLabel(QWidget *parent, const QString &name, const QByteArray &caption) {
  auto *label = new QLabel(FromCp1252(caption), parent);
  label->setObjectName(name);
  return label;
}

QComboBox *MakeList(QWidget *parent, const QString &name) {
  auto *box = new QComboBox(parent);
  box->setObjectName(name);
  box->setMinimumContentsLength(11);
  return box;
}
} // namespace

TFormAout::TFormAout() : TTableWindow("FormAout", {}, "Analog Outputs") {
  CreateControls();
  StrInfo->Strings() = {"With \"Analog Output\" you can configurate",
                        "the Analog outputs in your Vantor.",
                        "(If they are build in)",
                        "",
                        "Four each of the four channels you can select",
                        "a Signal and use a Scale.",
                        "The vantor will generate 4 mA for signal 0 and",
                        "20 mA for signal like scale. Higher signals will send",
                        "0 mA as Error indication.",
                        "",
                        "",
                        "",
                        "",
                        ""};
  // A fixed size, not scaled.
  setFixedSize(kWidth, kHeight);
}

void TFormAout::CreateControls() {
  QWidget *body = Body();
  auto *grid = new QGridLayout(body);
  grid->setContentsMargins(12, 32, 12, 8);
  grid->addWidget(MakeLabel(body, "Label5", "Signal"), 0, 1);
  grid->addWidget(MakeLabel(body, "Label6", "Scale"), 0, 2);
  for (int k = 0; k < kChannelCount; ++k) {
    const QString number = QString::number(k + 1);
    grid->addWidget(MakeLabel(body, "Label" + number, number.toLatin1()), k + 1, 0);
    cbsignal[size_t(k)] = MakeList(body, "cbsignal" + number);
    // The texts are added in code order, so a signal box's index is the quantity code.
    for (int code = 0; code < AnalogSignalTexts.Count(); ++code)
      cbsignal[size_t(k)]->addItem(FromCp1252(AnalogSignalTexts.At(code)));
    cbsignal[size_t(k)]->setCurrentIndex(-1);
    cbscale[size_t(k)] = MakeList(body, "cbscale" + number);
    grid->addWidget(cbsignal[size_t(k)], k + 1, 1);
    grid->addWidget(cbscale[size_t(k)], k + 1, 2);
    // Only the user's pick rebuilds the scales; the window's own settings do it themselves.
    connect(cbsignal[size_t(k)], &QComboBox::currentIndexChanged, this, [this, k] {
      // A user's pick rebuilds that row's scale list with nothing selected.
      if (!updating_) Guarded([this, k] { cbsignalChange(k); });
    });
    connect(cbscale[size_t(k)], &QComboBox::currentIndexChanged, this, [this, k] {
      // Once the user picks an entry, the read text no longer applies and the box reports the
      // index instead.
      if (!updating_) readScale_[size_t(k)].clear();
    });
  }

  Panel1 = new QWidget(body);
  Panel1->setObjectName("Panel1");
  auto *buttons = new QHBoxLayout(Panel1);
  buttons->setContentsMargins(0, 0, 0, 0);
  BtExit = MakeButton(Panel1, "BtExit", "EXIT", "Close Analog Outputs window");
  BtRefresh = MakeButton(Panel1, "BtRefresh", "Refresh", "Reload online arrangements from Vantor");
  BtStandard = MakeButton(Panel1, "BtStandard", "Default\r\ntables", "Set default arrangements");
  BtSend = MakeButton(Panel1, "BtSend", "Vantor", "Send new arrangement to Vantor");
  for (QPushButton *b : {BtExit, BtRefresh, BtStandard, BtSend}) {
    b->setMinimumHeight(40);
    buttons->addWidget(b);
  }
  grid->addWidget(Panel1, kChannelCount + 2, 0, 1, 3);
  grid->setRowStretch(kChannelCount + 1, 1);
  CreateImageInfo("Info");

  connect(BtExit, &QPushButton::clicked, this, [this] { BtExitClick(); });
  connect(BtRefresh, &QPushButton::clicked, this, [this] { BtRefreshClick(); });
  connect(BtStandard, &QPushButton::clicked, this, [this] { BtStandardClick(); });
  connect(BtSend, &QPushButton::clicked, this, [this] { BtSendClick(); });
}

// ReadScale is carried only when no entry is selected, as the model expects.
TAnalogOutputs TFormAout::Outputs() const {
  TAnalogOutputs outputs;
  for (int k = 0; k < kChannelCount; ++k) {
    TAnalogChannel &channel = outputs.Channels[size_t(k)];
    channel.Signal = cbsignal[size_t(k)]->currentIndex();
    channel.ScaleIndex = cbscale[size_t(k)]->currentIndex();
    if (channel.ScaleIndex < 0) channel.ReadScale = readScale_[size_t(k)];
  }
  return outputs;
}

// clear() sets the index to -1 and fires the change handler. Callers hold updating_, so the
// handler does not clear readScale_ before it is set here.
void TFormAout::ShowScale(int channel, const TAnalogChannel &values) {
  QComboBox *box = cbscale[size_t(channel)];
  box->clear();
  for (const QByteArray &entry : ScaleList(values.Signal)) box->addItem(FromCp1252(entry));
  box->setCurrentIndex(values.ScaleIndex);
  readScale_[size_t(channel)] = values.ScaleIndex < 0 ? values.ReadScale : QByteArray();
  // A scale the list does not have shows in the empty box.
  box->setPlaceholderText(FromCp1252(readScale_[size_t(channel)]));
}

void TFormAout::SetOutputs(const TAnalogOutputs &outputs) {
  updating_ = true;
  for (int k = 0; k < kChannelCount; ++k) {
    // Done under updating_, so cbsignalChange does not rebuild the list. ShowScale rebuilds it
    // with the scale that was read.
    cbsignal[size_t(k)]->setCurrentIndex(outputs.Channels[size_t(k)].Signal);
    ShowScale(k, outputs.Channels[size_t(k)]);
  }
  updating_ = false;
}

// A fresh channel has ScaleIndex -1 and an empty ReadScale, so the new list shows with no
// selection and no placeholder. A signal index of -1 leaves the list empty.
void TFormAout::cbsignalChange(int channel) {
  TAnalogChannel values;
  SelectSignal(values, cbsignal[size_t(channel)]->currentIndex());
  updating_ = true;
  ShowScale(channel, values);
  updating_ = false;
}

void TFormAout::BtRefreshClick() {
  TAnalogOutputs values = Outputs();
  // The controls change only when the transfer did not fail; otherwise they keep what they showed
  // before.
  RunPlan(Panel1, ReadAnalogOutputsPlan(values), {}, [&](const TTransferResult &result) {
    if (!result.Failed()) SetOutputs(values);
  });
}

// The controls' values are encoded as they stand, including channels without a signal or scale.
void TFormAout::BtSendClick() { RunPlan(Panel1, SendAnalogOutputsPlan(Outputs()), {}); }

void TFormAout::BtStandardClick() {
  Guarded([this] { LoadDefaultTable(); });
}

void TFormAout::BtExitClick() { close(); }

// Because values starts from the controls, a failing line leaves the channels after it as they
// were shown.
void TFormAout::ReadTableFile(const QString &path) {
  TAnalogOutputs values = Outputs();
  const bool ok = ReadAnalogOutputsFile(path, values);
  SetOutputs(values); // the channels set before a failure keep their new values
  if (!ok) ShowError("Read error");
}

void TFormAout::WriteTableFile(const QString &path) {
  // The file holds indexes only, so a channel showing just a read scale is saved as scale -1.
  if (!WriteAnalogOutputsFile(path, Outputs())) ShowError("Write error");
}

void OpenAnalogOutputsWindow(bool applyDefaults) { OpenTableWindow<TFormAout>(applyDefaults); }

namespace {
const TWindowRegistration registration(TableWindowEntry<TFormAout>("aout", {"AnalogOutputs1"},
                                                                   OpenAnalogOutputsWindow, 6));
}
