#pragma once
// The instrument's serial number and option settings: the two serial number forms, the
// option fields of parameter 182, and the read and send procedures.
//
// The serial number is printed as "KR" + year letter + month letter + "-" + four digits
// (KRWC-0123) and stored by the instrument as the number YYMMNNNN (05030123).
#include "link/transfer_plan.h"
#include <QByteArray>

// Month 1..12 by position (G and I are not used).
inline constexpr char SerialMonthLetters[] = "ABCDEFHJKLMN";
// Year 2000..2020 by position 0..20.
inline constexpr char SerialYearLetters[] = "PRSTUWXYZABCDEFHJKLMN";

// Text form to number form; 0 when the text is no valid serial number (unknown letter,
// sequence outside 1..9998). Characters 1, 2 and 5 are not examined.
int SerialToNumber(const QByteArray &text);
// The 8-digit number form to text form; empty when year or month is out of range. The
// sequence number is not checked.
QByteArray NumberToSerial(const QByteArray &text);

struct TOptions {
  static constexpr int kStartupMin = 60;
  static constexpr int kStartupMax = 600;

  QByteArray SerialText = "KR  -    "; // text form, blanks where nothing is filled in
  QByteArray SerialNumber;             // number form as shown: 8 digits after a read or send
  int TypeIndex = -1;                  // 0 "S Standard", 1 "D Dryer", -1 nothing selected
  bool CoHigh = false;
  bool So2 = false;
  bool No2 = false;
  bool Hc = false;
  bool H2s = false;
  bool BcInterface = false;
  bool AnalogOutput = false;
  int StartupSeconds = kStartupMin;

  bool operator==(const TOptions &) const = default;
};

// Keeps the start-up time inside 60..600 seconds, as the spin box does.
int ClampStartup(int seconds);

// Sets type, option flags and start-up time from the 18 hex digits of parameter 182.
// Every field is two characters read as "$" + the characters, so a missing or garbled
// field reads as 0.
void DecodeOptionFields(const QByteArray &answer, TOptions &options);
// The 18 upper-case hex digits of parameter 182. No type selected is sent as type 0.
QByteArray EncodeOptionFields(const TOptions &options);

// The number form the send writes: the number of the serial text; when the text is no
// valid serial number, the number shown beside it (the instrument's own after a read,
// 00000000 once the text was edited into an invalid one).
QByteArray SerialNumberToSend(const TOptions &options);

// The read of the serial number (decisive, digits only) and the option fields (18 hex
// digits; a missing answer leaves its fields at 0 and is listed in the result's Missing).
TTransferPlan ReadOptionsPlan(TOptions &options);
// The send: the serial number's answer decides; then the fields and the closing write,
// whose answers are not examined. Sets options.SerialNumber to the number sent.
TTransferPlan SendOptionsPlan(TOptions &options);
TTransferResult ReadOptions(TGlb &glb, TOptions &options);
TTransferResult SendOptions(TGlb &glb, TOptions &options);
