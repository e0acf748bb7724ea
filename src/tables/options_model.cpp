#include "tables/options_model.h"
#include "common/text_helpers.h"
#include "link/command_set.h"

namespace {
constexpr int kSerialParameter = 181;
constexpr int kFieldsParameter = 182;
constexpr int kGaugeSteps = 3;
const QByteArray kCaption = "Options";

// Position of the letter in the table (0-based), -1 when absent.
int LetterIndex(const char *letters, char letter) {
  for (int i = 0; letters[i] != 0; ++i)
    if (letters[i] == letter) return i;
  return -1;
}

// Seconds to units of 10 s, ties to even like every rounding of the program.
int StartupUnits(int seconds) {
  int units = seconds / 10;
  const int rest = seconds % 10;
  if (rest > 5 || (rest == 5 && (units & 1))) ++units;
  return units;
}

// The transfer was stopped from outside (window closed, one-step initialize cancelled):
// the answers that follow would only repeat the last line, so nothing more is sent.
bool Stopped(const TGlb &glb) { return AnswerMissing(glb) || glb.Abort; }
} // namespace

int SerialToNumber(const QByteArray &text) {
  const QByteArray serial = PadRightCut(text, 9);
  const int month = LetterIndex(SerialMonthLetters, serial[3]) + 1;
  const int year = LetterIndex(SerialYearLetters, serial[2]);
  const int sequence = ParseInt(serial.mid(5, 4));
  if (month < 1 || year < 0 || sequence < 1 || sequence > 9998) return 0;
  return sequence + month * 10000 + year * 1000000;
}

QByteArray NumberToSerial(const QByteArray &text) {
  const int year = ParseInt(text.mid(0, 2));
  const int month = ParseInt(text.mid(2, 2));
  const int sequence = ParseInt(text.mid(4, 4));
  if (month < 1 || month > 12 || year < 0 || year > 20) return {};
  return QByteArray("KR") + SerialYearLetters[year] + SerialMonthLetters[month - 1] + '-' +
         IntToStrZero(sequence, 4);
}

int ClampStartup(int seconds) { return Clamp(seconds, TOptions::kStartupMin, TOptions::kStartupMax); }

void DecodeOptionFields(const QByteArray &answer, TOptions &options) {
  auto field = [&answer](int index) { return ParseInt("$" + answer.mid(index * 2, 2)); };
  options.TypeIndex = Clamp(field(0), 0, 1);
  options.CoHigh = field(1) > 0;
  options.So2 = field(2) > 0;
  options.No2 = field(3) > 0;
  options.Hc = field(4) > 0;
  options.H2s = field(5) > 0;
  options.BcInterface = field(6) > 0;
  options.StartupSeconds = ClampStartup(field(7) * 10);
  options.AnalogOutput = field(8) > 0;
}

QByteArray EncodeOptionFields(const TOptions &options) {
  auto flag = [](bool on) { return HexByte(on ? 1 : 0); };
  return HexByte(options.TypeIndex < 0 ? 0 : unsigned(options.TypeIndex)) + flag(options.CoHigh) +
         flag(options.So2) + flag(options.No2) + flag(options.Hc) + flag(options.H2s) +
         flag(options.BcInterface) + HexByte(unsigned(StartupUnits(ClampStartup(options.StartupSeconds)))) +
         flag(options.AnalogOutput);
}

QByteArray SerialNumberToSend(const TOptions &options) {
  const int number = SerialToNumber(options.SerialText);
  if (number == 0 && ParseInt(options.SerialNumber) > 0)
    return IntToStrZero(ParseInt(options.SerialNumber), 8);
  return IntToStrZero(number, 8);
}

TTransferOutcome ReadOptions(TGlb &glb, TOptions &options) {
  TTransferBracket bracket(glb, kCaption, kGaugeSteps);
  OpenServiceExchange(glb);
  if (glb.Abort) return TTransferOutcome::NoAnswer;

  glb.StepProgress(-1);
  const QByteArray serial = Exchange(glb, Cmd::Read(kSerialParameter));
  if (Stopped(glb)) return TTransferOutcome::NoAnswer;
  options.SerialNumber = IntToStrZero(ParseInt(serial), 8);
  options.SerialText = NumberToSerial(options.SerialNumber);

  glb.StepProgress(-1);
  const QByteArray fields = Exchange(glb, Cmd::Read(kFieldsParameter));
  if (glb.Abort) return TTransferOutcome::NoAnswer;
  // Not decisive: what did come is used, the fields missing from it read as 0.
  DecodeOptionFields(fields, options);
  return TTransferOutcome::Done;
}

TTransferOutcome SendOptions(TGlb &glb, TOptions &options) {
  TTransferBracket bracket(glb, kCaption, kGaugeSteps);
  options.SerialNumber = SerialNumberToSend(options);
  OpenServiceExchange(glb);
  if (glb.Abort) return TTransferOutcome::NoAnswer;

  glb.StepProgress(-1);
  Exchange(glb, Cmd::Write(kSerialParameter, options.SerialNumber));
  if (Stopped(glb)) return TTransferOutcome::NoAnswer;

  glb.StepProgress(-1);
  Exchange(glb, Cmd::Write(kFieldsParameter, EncodeOptionFields(options)));
  if (glb.Abort) return TTransferOutcome::NoAnswer;

  glb.StepProgress(-1);
  Exchange(glb, Cmd::kCloseOptions);
  return TTransferOutcome::Done;
}
