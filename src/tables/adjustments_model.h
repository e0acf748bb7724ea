#pragma once
// The instrument's general settings: clock, backlight, standby, key beep, automatic pump,
// unit of the mg values, NOx factor, pressure damping, condensing-boiler mode and display
// language. Wire encoding, the ".atb" table file, and the read and send procedures.
#include "tables/table_file.h"
#include "link/transfer_plan.h"
#include <QByteArray>
#include <QByteArrayList>
#include <QDateTime>
#include <QString>

struct TAdjustments {
  static constexpr int kBacklightItems = 6; // "0 %", "25 %", "50 %", "75 %", "100 %", "Auto"
  static constexpr int kMgUnitItems = 3;    // "mg / Nm3", "mg / MJ", "mg / KWh"
  static constexpr int kPDampingItems = 3;  // "Fast", "Mid", "Slow"
  static constexpr int kLanguageItems = 2;  // "German", "English"
  static constexpr double kNoxMin = 0.50;
  static constexpr double kNoxMax = 2.00;

  // List indexes; -1 means the list has nothing selected.
  int Backlight = -1;
  bool Standby = false;
  bool KeyBeep = false;
  bool PumpAuto = false;
  bool Condensing = false;
  int MgUnit = -1;
  double NoxFactor = 1.00;
  int PDamping = -1;
  int Language = -1;

  bool operator==(const TAdjustments &) const = default;
};

// --- Wire values --------------------------------------------------------------------
// Backlight answer 0..255 to list index: 255 is "Auto", otherwise 50 per step.
int BacklightIndex(int wireValue);
// List index to the value written: index x 50, "Auto" 255. No selection writes 0.
int BacklightWireValue(int index);

// The bits of parameter 128 this program owns: standby 0, key beep 2, condensing 4,
// P damping 5..6, pump auto 8. A write carries this mask in front of the word.
inline constexpr int kFlagMask = 0x175;
inline constexpr char kFlagMaskText[] = "00373";
// Sets the four boxes and the P damping index from the word; the bit pair 3 also means
// "Slow". Only the low 16 bits count (the instrument's word is 16 bits wide).
void DecodeFlagWord(int word, TAdjustments &adjustments);
// The word written; no P damping selection writes "Fast".
int EncodeFlagWord(const TAdjustments &adjustments);

// NOx factor answer (factor x 100) to the factor, kept within 0.50..2.00.
double NoxFactorFromWire(int wireValue);
// The factor x 100, rounded, kept within 50..200.
int NoxWireValue(double factor);
// Keeps a factor within 0.50..2.00 at two decimals, as the window's spin box holds it.
double ClampNoxFactor(double factor);

// The clock as the instrument takes it: YYMMDDhhmmss.
QByteArray ClockText(const QDateTime &clock);
// The clock answer (YYMMDDhhmmss) as a date and time of this century. Throws
// ProgramError for a date that cannot exist.
QDateTime ParseClockAnswer(const QByteArray &answer);

// Every write command of a send, in order, without CR: clock, backlight, flag word,
// NOx factor, mg unit, language and the closing write. Lists without a selection are
// written as their first entry.
QByteArrayList SendCommandList(const TAdjustments &adjustments, const QDateTime &clock);

// --- Transfers ------------------------------------------------------------------------
// The read: the login and the clock answer (twelve digits) decide; the settings after it
// are applied answer by answer, one that does not come reading as 0 (clamped) and listed
// in the result's Missing. Applying the clock throws ProgramError for a date that cannot
// exist, before anything else is changed.
TTransferPlan ReadAdjustmentsPlan(TAdjustments &adjustments, QDateTime &clock);
// The send: the login decides; the answers to the writes are not examined.
TTransferPlan SendAdjustmentsPlan(const TAdjustments &adjustments, const QDateTime &clock);
// Both plans run at once; the send sets the instrument's clock to Now().
TTransferResult ReadAdjustments(TGlb &glb, TAdjustments &adjustments, QDateTime &clock);
TTransferResult SendAdjustments(TGlb &glb, const TAdjustments &adjustments);

// --- Table file ".atb" ------------------------------------------------------------------
// Nine values, one per line, applied one by one. False when the file cannot be read or a
// value is not a number; the values before it stay applied. A list index outside its
// list clears the selection; missing trailing values read as 0.
// *report (when given) says why it failed and how many values the file held.
bool ReadAdjustmentsFile(const QString &path, TAdjustments &adjustments, TFileReport *report = nullptr);
// The nine lines ended by CR LF; the NOx factor with two decimals and ".". False when the
// file cannot be written (the previous file is then left as it was; *why says why).
QByteArray AdjustmentsFileText(const TAdjustments &adjustments);
bool WriteAdjustmentsFile(const QString &path, const TAdjustments &adjustments, QString *why = nullptr);
