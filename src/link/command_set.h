#pragma once
// Every fixed command the program sends to the instrument, named once. Commands are sent
// followed by one CR; answers are one line ended by CR.
#include <QByteArray>

namespace Cmd {
inline constexpr char kCR = '\r';

inline constexpr char kServiceLogin[] = "HFAYNUZ795"; // opens the service exchange
inline constexpr char kIdentity[] = "R001";           // identity line
inline constexpr char kEndExchange[] = "W904";        // no answer; ends an exchange
inline constexpr char kStartBootloader[] = "W901";    // no answer

// Closing writes: a parameter number followed by a fixed value.
inline constexpr char kCloseAdjustments[] = "W1225921";
inline constexpr char kCloseOptions[] = "W18489031";
inline constexpr char kCloseOnlineDataSet[] = "W1441921";
inline constexpr char kCloseAnalogOutputs[] = "W1478721";
inline constexpr char kCloseViewPage[] = "W1319875";
inline constexpr char kClosePrinterLine[] = "W1352951";
inline constexpr char kClosePrintTable[] = "W1338764";
inline constexpr char kTestPrint[] = "W202";

inline constexpr char kClearMemory[] = "P7402663";
inline constexpr char kSpeedFast[] = "W90505";
inline constexpr char kSpeedNormal[] = "W90502";

// "R" + three-digit parameter number (+ index text).
inline QByteArray Read(int parameter, const QByteArray &index = {}) {
  return 'R' + QByteArray::number(parameter).rightJustified(3, '0') + index;
}
// "W" + three-digit parameter number + data.
inline QByteArray Write(int parameter, const QByteArray &data) {
  return 'W' + QByteArray::number(parameter).rightJustified(3, '0') + data;
}
// The command line as it goes on the wire.
inline QByteArray Line(const QByteArray &command) { return command + kCR; }
} // namespace Cmd
