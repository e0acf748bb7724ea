/*
 * Converts between the two forms of the serial number, packs the nine option fields of parameter
 * 182 and builds the read and send plans over a TOptions. The read plan fills options from the
 * answers through its callbacks; the send plan first fixes options.SerialNumber and then writes
 * serial number, fields and the closing write in that order. ReadOptions and SendOptions run a
 * plan to the end on a TGlb and return its result.
 */
#include "tables/options_model.h"
#include "common/text_helpers.h"
#include "link/command_set.h"
#include "tables/options_protocol.h"

using namespace OptionsWire;

namespace {
constexpr int kGaugeSteps = 3;
const QByteArray kCaption = "Options";

// Position of the letter in the table (0-based), -1 when absent.
int LetterIndex(const char *letters, char letter) {
  // Linear search up to the terminating zero of the table.
  for (int i = 0; letters[i] != 0; ++i)
    if (letters[i] == letter) return i;
  return -1;
}

// Seconds to units of 10 s, ties to even like every rounding of the program.
int StartupUnits(int seconds) {
  // Example: 65 s gives 6 units with rest 5; 6 is even, so 6 (60 s); 75 s gives 7 with rest 5 and
  // becomes 8 (80 s); 66 s becomes 7.
  int units = seconds / 10;
  const int rest = seconds % 10;
  if (rest > 5 || (rest == 5 && (units & 1))) ++units;
  return units;
}

TTransferPlan OptionsPlan() {
  TTransferPlan plan;
  plan.Caption = kCaption;
  plan.GaugeSteps = kGaugeSteps;
  return plan;
}

} // namespace

int SerialToNumber(const QByteArray &text) {
  // The text is brought to nine characters, so the characters 2, 3 and 5..8 read below always
  // exist.
  const QByteArray serial = PadRightCut(text, 9);
  const int month = LetterIndex(SerialMonthLetters, serial[3]) + 1;
  const int year = LetterIndex(SerialYearLetters, serial[2]);
  const int sequence = ParseInt(serial.mid(5, 4));
  if (month < 1 || year < 0 || sequence < 1 || sequence > 9998) return 0;
  // Example: "KRWC-0123": W is year index 5, C month 3, sequence 123, giving 123 + 30000 + 5000000
  // = 5030123, written with eight digits as 05030123.
  return sequence + month * 10000 + year * 1000000;
}

QByteArray NumberToSerial(const QByteArray &text) {
  const int year = ParseInt(text.mid(0, 2));
  const int month = ParseInt(text.mid(2, 2));
  const int sequence = ParseInt(text.mid(4, 4));
  // The year range 0..20 matches the 21 year letters and the month range the 12 month letters, so
  // both table reads stay inside the tables.
  if (month < 1 || month > 12 || year < 0 || year > 20) return {};
  // Example: "05030123" gives year 5 = W, month 3 = C, sequence 0123, so "KRWC-0123".
  return QByteArray("KR") + SerialYearLetters[year] + SerialMonthLetters[month - 1] + '-' +
         IntToStrZero(sequence, 4);
}

int ClampStartup(int seconds) { return Clamp(seconds, TOptions::kStartupMin, TOptions::kStartupMax); }

void DecodeOptionFields(const QByteArray &answer, TOptions &options) {
  // Field i is characters 2i and 2i+1, read as hex through the "$" prefix: "0C" reads as 12.
  auto field = [&answer](int index) { return ParseInt("$" + answer.mid(index * 2, 2)); };
  options.TypeIndex = Clamp(field(0), 0, 1);
  options.CoHigh = field(1) > 0;
  options.So2 = field(2) > 0;
  options.No2 = field(3) > 0;
  options.Hc = field(4) > 0;
  options.H2s = field(5) > 0;
  options.BcInterface = field(6) > 0;
  // The field counts units of 10 s: 12 gives 120 s; a missing field gives 0, which the clamp
  // raises to 60 s.
  options.StartupSeconds = ClampStartup(field(7) * 10);
  options.AnalogOutput = field(8) > 0;
}

QByteArray EncodeOptionFields(const TOptions &options) {
  auto flag = [](bool on) { return HexByte(on ? 1 : 0); };
  // Each value goes as two hex digits; the start-up time is clamped first and then rounded to 10 s
  // units, so 600 s goes as 60 units, "3C".
  return HexByte(options.TypeIndex < 0 ? 0 : unsigned(options.TypeIndex)) + flag(options.CoHigh) +
         flag(options.So2) + flag(options.No2) + flag(options.Hc) + flag(options.H2s) +
         flag(options.BcInterface) + HexByte(unsigned(StartupUnits(ClampStartup(options.StartupSeconds)))) +
         flag(options.AnalogOutput);
}

QByteArray SerialNumberToSend(const TOptions &options) {
  const int number = SerialToNumber(options.SerialText);
  // Only a positive number beside an invalid text is kept; when both are zero the send writes
  // 00000000.
  if (number == 0 && ParseInt(options.SerialNumber) > 0)
    return IntToStrZero(ParseInt(options.SerialNumber), 8);
  return IntToStrZero(number, 8);
}

TTransferPlan ReadOptionsPlan(TOptions &options) {
  TTransferPlan plan = OptionsPlan();
  TTransferBlock serial = ReadBlock(Cmd::Read(kSerial), [&options](const QByteArray &answer) {
    // The answer, which may lack leading zeros, is brought to eight digits before the text form is
    // derived from it.
    options.SerialNumber = IntToStrZero(ParseInt(answer), kSerialDigits);
    options.SerialText = NumberToSerial(options.SerialNumber);
  });
  serial.Check = [](const QByteArray &answer) { return IsSerialAnswer(answer); };
  // Not decisive: what did come is used, the fields missing from it read as 0. An answer
  // of another shape is refused: sending it back would change the instrument's options.
  TTransferBlock fields = ReadBlock(
      Cmd::Read(kFields), [&options](const QByteArray &answer) { DecodeOptionFields(answer, options); },
      false);
  fields.Check = [](const QByteArray &answer) { return IsFieldsAnswer(answer); };
  plan.Blocks << serial << fields;
  return plan;
}

TTransferPlan SendOptionsPlan(TOptions &options) {
  TTransferPlan plan = OptionsPlan();
  // Fixed before any block is built, so the serial write and the caller see the same number.
  options.SerialNumber = SerialNumberToSend(options);
  plan.Blocks << WriteBlock(Cmd::Write(kSerial, options.SerialNumber), true)
              << WriteBlock(Cmd::Write(kFields, EncodeOptionFields(options)))
              << WriteBlock(Cmd::kCloseOptions);
  return plan;
}

TTransferResult ReadOptions(TGlb &glb, TOptions &options) {
  // The plan's callbacks write into options, which the caller keeps alive until RunPlan returns
  // its result.
  TTransferPlan plan = ReadOptionsPlan(options);
  return RunPlan(glb, plan);
}

TTransferResult SendOptions(TGlb &glb, TOptions &options) {
  TTransferPlan plan = SendOptionsPlan(options);
  return RunPlan(glb, plan);
}
