/*
 * Converts the instrument's general settings between TAdjustments, the instrument's wire values
 * and the nine-line table file. The read plan's block closures write straight into the caller's
 * TAdjustments and clock, which they hold by reference, so both must live until the plan has run;
 * ReadAdjustments runs it at once. A send turns SendCommandList into one write block per command,
 * and both plans share the bracket from AdjustmentsPlan. The file reader applies its lines in the
 * order AdjustmentsFileText writes them.
 */
#include "tables/adjustments_model.h"
#include "common/clock.h"
#include "common/regular_file.h"
#include "common/text_helpers.h"
#include "link/command_set.h"
#include "tables/adjustments_protocol.h"
#include "tables/table_file.h"
#include <algorithm>
#include <cmath>
#include <functional>

using namespace AdjustmentsWire;

namespace {
const QByteArray kCaption = "Adjust";
constexpr int kGaugeSteps = 1;

// With the two P-damping bits at 5 and 6 these give kFlagMask: 1 + 4 + 16 + 32 + 64 + 256 = 373,
// which is 0x175 and the "00373" of kFlagMaskText.
constexpr int kStandbyBit = 1 << 0;
constexpr int kKeyBeepBit = 1 << 2;
constexpr int kCondensingBit = 1 << 4;
constexpr int kPDampingShift = 5;
constexpr int kPumpAutoBit = 1 << 8;

// No selection goes out as the list's first entry.
int SelectedOrFirst(int index) { return index < 0 ? 0 : index; }
// An index outside the list leaves the list without a selection.
int ListIndex(int value, int items) { return value >= 0 && value < items ? value : -1; }

// The bracket of both transfers: the login decides, then only "R148" is tested.
TTransferPlan AdjustmentsPlan() {
  TTransferPlan plan;
  plan.Caption = kCaption;
  plan.GaugeSteps = kGaugeSteps;
  plan.StepPerBlock = false;
  plan.LoginDecisive = true;
  plan.Missing = TMissingTest::ErrorText;
  return plan;
}
} // namespace

int BacklightIndex(int wireValue) {
  const int value = Clamp(wireValue, 0, 255);
  // Whole fifties: 130 gives 2 and 49 gives 0; 250 to 254 give 5 like 255. Out-of-range answers
  // are clamped first, so 300 gives 5 and -3 gives 0.
  return value == 255 ? 5 : value / 50;
}

int BacklightWireValue(int index) {
  const int i = Clamp(SelectedOrFirst(index), 0, TAdjustments::kBacklightItems - 1);
  return i == 5 ? 255 : i * 50;
}

void DecodeFlagWord(int word, TAdjustments &adjustments) {
  const int w = word & 0xFFFF;
  adjustments.Standby = w & kStandbyBit;
  adjustments.KeyBeep = w & kKeyBeepBit;
  adjustments.Condensing = w & kCondensingBit;
  adjustments.PumpAuto = w & kPumpAutoBit;
  // A word of 0x60 gives (0x60 >> 5) & 3 = 3, which the clamp makes 2.
  adjustments.PDamping = Clamp((w >> kPDampingShift) & 3, 0, 2);
}

int EncodeFlagWord(const TAdjustments &adjustments) {
  int word = 0;
  if (adjustments.Standby) word |= kStandbyBit;
  if (adjustments.KeyBeep) word |= kKeyBeepBit;
  if (adjustments.Condensing) word |= kCondensingBit;
  if (adjustments.PumpAuto) word |= kPumpAutoBit;
  // Standby and automatic pump with damping index 1 give 1 + 256 + (1 << 5) = 289; a damping of -1
  // adds nothing.
  word |= Clamp(SelectedOrFirst(adjustments.PDamping), 0, 2) << kPDampingShift;
  return word & kFlagMask;
}

double NoxFactorFromWire(int wireValue) { return Clamp(wireValue, 50, 200) / 100.0; }

int NoxWireValue(double factor) {
  // Infinities and NaN write 100, a factor of 1.00, not a bound; otherwise 1.234 is rounded by
  // ClampNoxFactor to 1.23 and written as 123.
  if (!std::isfinite(factor)) return 100;
  return Clamp(int(std::lround(ClampNoxFactor(factor) * 100)), 50, 200);
}

double ClampNoxFactor(double factor) {
  // NaN is caught first because std::clamp compares with <, and every comparison with NaN is
  // false, so NaN would pass through. 1.236 becomes 123.6, rounded to 124, giving 1.24.
  if (std::isnan(factor)) return TAdjustments::kNoxMin;
  const double bounded = std::clamp(factor, TAdjustments::kNoxMin, TAdjustments::kNoxMax);
  return std::round(bounded * 100) / 100;
}

QByteArray ClockText(const QDateTime &clock) {
  // Takes the date and time as they stand in the QDateTime, with no time-zone conversion; year
  // 2000 + n is written as n.
  const QDate d = clock.date();
  const QTime t = clock.time();
  return IntToStrZero(d.year() - 2000, 2) + IntToStrZero(d.month(), 2) + IntToStrZero(d.day(), 2) +
         IntToStrZero(t.hour(), 2) + IntToStrZero(t.minute(), 2) + IntToStrZero(t.second(), 2);
}

QDateTime ParseClockAnswer(const QByteArray &answer) { return ParseStamp("20" + answer); }

QByteArrayList SendCommandList(const TAdjustments &a, const QDateTime &clock) {
  return {
      Cmd::Write(kClock, ClockText(clock)),
      Cmd::Write(kBacklight, IntToStrZero(BacklightWireValue(a.Backlight), kBacklightDigits)),
      Cmd::Write(kFlags, kFlagMaskText + IntToStrZero(EncodeFlagWord(a), kFlagDigits)),
      Cmd::Write(kNox, IntToStrZero(NoxWireValue(a.NoxFactor), kNoxDigits)),
      Cmd::Write(kMgUnit, IntToStrZero(Clamp(SelectedOrFirst(a.MgUnit), 0, 2), kMgUnitDigits)),
      Cmd::Write(kLanguage, IntToStrZero(Clamp(SelectedOrFirst(a.Language), 0, 1), kLanguageDigits)),
      Cmd::kCloseAdjustments,
  };
}

TTransferPlan ReadAdjustmentsPlan(TAdjustments &a, QDateTime &clock) {
  TTransferPlan plan = AdjustmentsPlan();
  // An impossible date throws here, before anything has been changed.
  TTransferBlock clockBlock =
      ReadBlock(Cmd::Read(kClock), [&clock](const QByteArray &answer) { clock = ParseClockAnswer(answer); });
  // Only the clock block keeps ReadBlock's default third argument; the settings below pass false.
  clockBlock.Check = [](const QByteArray &answer) { return IsClockAnswer(answer); };
  plan.Blocks << clockBlock;
  // From here on an answer that does not come is taken as what arrived (usually nothing).
  const auto read = [&plan](int parameter, int digits, std::function<void(int)> apply) {
    TTransferBlock block = ReadBlock(
        Cmd::Read(parameter), [apply](const QByteArray &answer) { apply(ParseInt(answer)); }, false);
    block.Check = [digits](const QByteArray &answer) { return IsNumberAnswer(answer, digits); };
    plan.Blocks << block;
  };
  read(kBacklight, kBacklightDigits, [&a](int v) { a.Backlight = BacklightIndex(v); });
  read(kFlags, kFlagDigits, [&a](int v) { DecodeFlagWord(v, a); });
  read(kNox, kNoxDigits, [&a](int v) { a.NoxFactor = NoxFactorFromWire(v); });
  read(kMgUnit, kMgUnitDigits, [&a](int v) { a.MgUnit = Clamp(v, 0, 2); });
  read(kLanguage, kLanguageDigits, [&a](int v) { a.Language = Clamp(v, 0, 1); });
  return plan;
}

TTransferPlan SendAdjustmentsPlan(const TAdjustments &adjustments, const QDateTime &clock) {
  TTransferPlan plan = AdjustmentsPlan();
  for (const QByteArray &command : SendCommandList(adjustments, clock)) plan.Blocks << WriteBlock(command);
  return plan;
}

TTransferResult ReadAdjustments(TGlb &glb, TAdjustments &adjustments, QDateTime &clock) {
  TTransferPlan plan = ReadAdjustmentsPlan(adjustments, clock);
  return RunPlan(glb, plan);
}

TTransferResult SendAdjustments(TGlb &glb, const TAdjustments &adjustments) {
  // The clock is taken before the exchange opens, as the user pressed the button.
  TTransferPlan plan = SendAdjustmentsPlan(adjustments, Now());
  return RunPlan(glb, plan);
}

bool ReadAdjustmentsFile(const QString &path, TAdjustments &a, TFileReport *report) {
  TFileReport ignored;
  // A null report writes into a local throw-away, so nothing below tests for null; either way the
  // report is reset first.
  TFileReport &r = report ? *report : ignored;
  r = {};
  TTableFileReader reader;
  if (!reader.Open(path)) {
    r.Error = reader.ErrorString();
    return false;
  }
  const auto list = [](int &field, int items) {
    return [&field, items](int v) { field = ListIndex(v, items); };
  };
  // Any positive value turns a box on; 0 and negatives turn it off.
  const auto flag = [](bool &field) { return [&field](int v) { field = v > 0; }; };
  // Line 6, the NOx factor, is the one real value: it has no integer setter.
  const std::function<void(int)> integerLines[] = {
      list(a.Backlight, TAdjustments::kBacklightItems),
      flag(a.Standby),
      flag(a.KeyBeep),
      flag(a.PumpAuto),
      list(a.MgUnit, TAdjustments::kMgUnitItems),
      nullptr,
      list(a.PDamping, TAdjustments::kPDampingItems),
      flag(a.Condensing),
      list(a.Language, TAdjustments::kLanguageItems),
  };
  for (const auto &apply : integerLines) {
    const QByteArray value = reader.NextValue();
    if (!apply) {
      double factor = 0;
      if (!TTableFileReader::ToReal(value, factor)) {
        r.Error = reader.NotANumber(value);
        return false;
      }
      // A file value of 2.5 is stored as 2.00, and 0.456 as 0.50.
      a.NoxFactor = ClampNoxFactor(factor);
      continue;
    }
    int number = 0;
    if (!TTableFileReader::ToInt(value, number)) {
      r.Error = reader.NotANumber(value);
      return false;
    }
    apply(number);
  }
  r.Records = reader.ValuesFound();
  return true;
}

bool WriteAdjustmentsFile(const QString &path, const TAdjustments &a, QString *why) {
  return WriteWholeFile(path, AdjustmentsFileText(a), why);
}

QByteArray AdjustmentsFileText(const TAdjustments &a) {
  // Lists are written as their raw index, so -1 is written as "-1" and reads back as no selection
  // through ListIndex; flags write 1 or 0, which the reader's v > 0 test maps back.
  const auto flag = [](bool on) { return QByteArray(on ? "1" : "0"); };
  return TableValuesText({
                                    QByteArray::number(a.Backlight),
                                    flag(a.Standby),
                                    flag(a.KeyBeep),
                                    flag(a.PumpAuto),
                                    QByteArray::number(a.MgUnit),
                                    QByteArray::number(ClampNoxFactor(a.NoxFactor), 'f', 2),
                                    QByteArray::number(a.PDamping),
                                    flag(a.Condensing),
                                    QByteArray::number(a.Language),
                                });
}
