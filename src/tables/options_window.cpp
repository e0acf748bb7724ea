/*
 * Shows and edits the serial number and the option settings in a sub-window. The controls hold the
 * state: Values copies them into a TOptions, a read or send works on that copy, and SetValues
 * writes a result back. The serial text field recomputes the number beside it on every change, and
 * updating_ stops that while code sets both fields together. OpenOptionsWindow reads first and, in
 * reset-and-send mode, sends reset options only after a complete read.
 */
#include "tables/options_window.h"
#include "ui/handler_guard.h"
#include "ui/window_registry.h"
#include "common/text_helpers.h"
#include "common/user_dialogs.h"
#include "common/win1252.h"
#include "link/glb.h"
#include <QCheckBox>
#include <QComboBox>
#include <QFontDatabase>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>

namespace {
// "KR", two characters of any kind (typed letters in capitals), "-", four digits; the
// literals belong to the text and unfilled places show as ".".
const QString kSerialMask = ">\\K\\Rxx-0000;.";
// The blank character of the mask, so it has to match the character after the ';' in kSerialMask.
constexpr char kSerialBlank = '.';

QLabel *MakeLabel(QWidget *parent, const QString &name, const QByteArray &caption) {
  auto *label = new QLabel(FromCp1252(caption), parent);
  label->setObjectName(name);
  return label;
}
} // namespace

TFormOption::TFormOption() : TTableWindow("FormOption", {}, "Options") {
  QWidget *body = Body();
  auto *grid = new QGridLayout(body);

  EditSernr = new QLineEdit(body);
  EditSernr->setObjectName("EditSernr");
  EditSernr->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
  EditSernr->setInputMask(kSerialMask);
  // Set before textChanged is connected, so the number field stays empty at the start.
  EditSernr->setText("KR  -    ");
  EditSernrint = new QLineEdit(body);
  EditSernrint->setObjectName("EditSernrint");
  EditSernrint->setReadOnly(true);
  grid->addWidget(MakeLabel(body, "Label1", "Serial No."), 0, 0);
  grid->addWidget(EditSernr, 0, 1);
  grid->addWidget(EditSernrint, 0, 2);

  EditTyp = new QComboBox(body);
  EditTyp->setObjectName("EditTyp");
  EditTyp->addItems({"S Standard", "D Dryer"});
  // Index -1 leaves no type selected, which the encoder sends as type 0.
  EditTyp->setCurrentIndex(-1);
  grid->addWidget(EditTyp, 1, 1, 1, 2);

  cbCOHoch = MakeCheckBox("cbCOHoch", "CO-2%");
  cbSo2 = MakeCheckBox("cbSo2", "SO2");
  cbNO2 = MakeCheckBox("cbNO2", "NO2");
  cbHC = MakeCheckBox("cbHC", "HC");
  cbH2s = MakeCheckBox("cbH2s", "H2S");
  cbBCInterf = MakeCheckBox("cbBCInterf", "BC-Interf.");
  cbAout = MakeCheckBox("cbAout", "Analog Ausg.");
  const QList<QCheckBox *> boxes {cbCOHoch, cbSo2, cbNO2, cbHC, cbH2s, cbBCInterf, cbAout};
  // Two check boxes per row from grid row 2: the seventh, analog output, lands alone in row 5,
  // column 1.
  for (int i = 0; i < boxes.size(); ++i) grid->addWidget(boxes[i], 2 + i / 2, 1 + i % 2);

  EditStartup = new QSpinBox(body);
  EditStartup->setObjectName("EditStartup");
  EditStartup->setRange(TOptions::kStartupMin, TOptions::kStartupMax);
  // Steps of 10 s, the unit the instrument stores.
  EditStartup->setSingleStep(10);
  EditStartup->setValue(TOptions::kStartupMin);
  auto *startup = new QHBoxLayout;
  startup->addWidget(EditStartup);
  startup->addWidget(MakeLabel(body, "Label3", "sec."));
  grid->addWidget(MakeLabel(body, "Label2", "Startup"), 6, 0);
  grid->addLayout(startup, 6, 1);

  Panel1 = new QWidget(body);
  Panel1->setObjectName("Panel1");
  auto *buttons = new QHBoxLayout(Panel1);
  BtRefresh = MakeButton(Panel1, "BtRefresh", "Refresh", "Reload table from Vantor");
  BtSend = MakeButton(Panel1, "BtSend", "Vantor", "Send table to Vantor");
  BtExit = MakeButton(Panel1, "BtExit", "EXIT", "Close fuel table window");
  buttons->addWidget(BtRefresh);
  buttons->addWidget(BtSend);
  buttons->addWidget(BtExit);
  grid->addWidget(Panel1, 7, 0, 1, 3);
  grid->setRowStretch(8, 1);

  connect(EditSernr, &QLineEdit::textChanged, this, [this] { Guarded([this] { EditSernrChange(); }); });
  connect(BtRefresh, &QPushButton::clicked, this, [this] { BtRefreshClick(); });
  connect(BtSend, &QPushButton::clicked, this, [this] { BtSendClick(); });
  connect(BtExit, &QPushButton::clicked, this, [this] { BtExitClick(); });

  // The window never gets smaller than 300 x 340 (at 96 dpi).
  setMinimumSize(ScaleToScreen(300), ScaleToScreen(340));
  resize(320, 310);
}

QCheckBox *TFormOption::MakeCheckBox(const QString &name, const QByteArray &caption) {
  auto *box = new QCheckBox(FromCp1252(caption), Body());
  box->setObjectName(name);
  return box;
}

QByteArray TFormOption::SerialText() const {
  // The displayed text keeps every place; an unfilled one counts as a blank.
  QByteArray text = ToCp1252(EditSernr->displayText());
  // Example: "KRWC-01.." becomes "KRWC-01  ".
  text.replace(kSerialBlank, ' ');
  return text;
}

void TFormOption::EditSernrChange() {
  if (updating_) return;
  updating_ = true;
  // An invalid text shows 00000000, which SerialNumberToSend then takes as no number of the
  // instrument.
  EditSernrint->setText(FromCp1252(IntToStrZero(SerialToNumber(SerialText()), 8)));
  updating_ = false;
}

void TFormOption::SetSerialNumber(const TOptions &options) {
  // The guard keeps the text change below from recomputing the number: a text NumberToSerial left
  // empty would otherwise replace the instrument's number with 00000000.
  updating_ = true;
  EditSernrint->setText(FromCp1252(options.SerialNumber));
  EditSernr->setText(FromCp1252(options.SerialText));
  updating_ = false;
}

TOptions TFormOption::Values() const {
  TOptions options;
  options.SerialText = SerialText();
  options.SerialNumber = ToCp1252(EditSernrint->text());
  options.TypeIndex = EditTyp->currentIndex();
  options.CoHigh = cbCOHoch->isChecked();
  options.So2 = cbSo2->isChecked();
  options.No2 = cbNO2->isChecked();
  options.Hc = cbHC->isChecked();
  options.H2s = cbH2s->isChecked();
  options.BcInterface = cbBCInterf->isChecked();
  options.AnalogOutput = cbAout->isChecked();
  options.StartupSeconds = EditStartup->value();
  return options;
}

void TFormOption::SetValues(const TOptions &options, bool withFields) {
  SetSerialNumber(options);
  // A read whose option fields came in a wrong shape sets only the serial number.
  if (!withFields) return;
  EditTyp->setCurrentIndex(options.TypeIndex);
  cbCOHoch->setChecked(options.CoHigh);
  cbSo2->setChecked(options.So2);
  cbNO2->setChecked(options.No2);
  cbHC->setChecked(options.Hc);
  cbH2s->setChecked(options.H2s);
  cbBCInterf->setChecked(options.BcInterface);
  cbAout->setChecked(options.AnalogOutput);
  EditStartup->setValue(options.StartupSeconds);
}

void TFormOption::ResetOptions() {
  EditTyp->setCurrentIndex(0);
  // Analog output and the serial number are left as they were read.
  for (QCheckBox *box : {cbCOHoch, cbSo2, cbH2s, cbNO2, cbHC, cbBCInterf}) box->setChecked(false);
  EditStartup->setValue(TOptions::kStartupMin);
}

// Transfers work on a copy of the values: the controls are touched only if the window is
// still there when the exchange is over.
void TFormOption::BtRefreshClick() {
  // Cleared first, so a read that never reaches the callback leaves it false.
  readComplete_ = false;
  TOptions values = Values();
  RunPlan(Panel1, ReadOptionsPlan(values), {}, [&](const TTransferResult &result) {
    // The serial number stays when the option fields came in a wrong shape.
    if (result.Outcome == TTransferOutcome::Done || result.Outcome == TTransferOutcome::WrongAnswer)
      SetValues(values, result.Outcome == TTransferOutcome::Done);
    readComplete_ = result.Complete();
  });
}

void TFormOption::BtSendClick() {
  TOptions values = Values();
  TTransferPlan plan = SendOptionsPlan(values);
  // The number field shows the number SerialNumberToSend picked, before the exchange starts,
  // without the text change recomputing it.
  updating_ = true;
  EditSernrint->setText(FromCp1252(values.SerialNumber));
  updating_ = false;
  TNoAnswerRule rule;
  rule.StayOpen = true;
  RunPlan(Panel1, std::move(plan), rule);
}

void TFormOption::BtExitClick() { close(); }

void OpenOptionsWindow(bool resetAndSend) {
  // The QPointer becomes null if the window is destroyed during the read, which the checks below
  // rely on.
  QPointer<TFormOption> window = CreateOrShow<TFormOption>();
  window->BtRefreshClick();
  if (!resetAndSend || !window || window->Closed()) return;
  // After an incomplete read the window holds no serial number (or analog output) of this
  // instrument, and sending would overwrite the instrument's with it.
  if (window->ReadComplete()) {
    window->ResetOptions();
    window->BtSendClick();
  }
  // In reset-and-send mode the window is closed after the send, or right after an incomplete read.
  if (window && !window->Closed()) window->close();
}

namespace {
// The options have no table file: the File menu offers "All Files" and does nothing.
TWindowEntry OptionsEntry() {
  // The number after the open function is passed on to TableWindowEntry as it stands.
  TWindowEntry entry =
      TableWindowEntry<TFormOption>("options", {"options1", "BtOptions"}, OpenOptionsWindow, 7);
  entry.LoadExtension.clear();
  entry.SaveExtension.clear();
  entry.Load = nullptr;
  entry.Save = nullptr;
  return entry;
}
const TWindowRegistration registration(OptionsEntry());
} // namespace
