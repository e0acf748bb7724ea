#pragma once
// Lenient number reading, fixed-format number writing and text shaping over 8-bit
// Windows-1252 text (QByteArray). Positions count from 1 where a function takes one.
#include <QByteArray>
#include <QDateTime>
#include <cstdint>

// --- Number reading -------------------------------------------------------------
// Digs a decimal (or "$" hexadecimal) integer out of the text; 0 when nothing can be read.
int32_t ParseInt(const QByteArray &text);
// Digs a fixed-point number out of the text; "," counts as decimal point; 0 when unreadable.
double ParseFloat(const QByteArray &text);
// YYYYMMDDhhmmss with the instrument's corrections; throws ProgramError for a date that
// cannot exist after the corrections (30 February) or a field that is not unsigned 16-bit.
QDateTime ParseStamp(const QByteArray &text);
// max first, then min: with min > max the result is min.
int Clamp(int value, int min, int max);

// --- Number writing ---------------------------------------------------------------
QByteArray IntToStrWidth(int64_t value, int width);
QByteArray IntToStrZero(int64_t value, int width);
// Fixed point, blank padded to width (0 = none), cut to 30 characters, decimal comma.
QByteArray FloatToStrFixed(double value, int width, int decimals);
QByteArray HexByte(unsigned value);
QByteArray HexWord(unsigned value);
QByteArray HexLong(int64_t value);
// YYYY-MM-DD hh:mm:ss
QByteArray StampText(const QDateTime &stamp);

// --- Text shaping -------------------------------------------------------------------
QByteArray UpperFold(const QByteArray &text);
QByteArray UpperKeep(const QByteArray &text);
bool HasText(const QByteArray &text);
QByteArray PadRightCut(const QByteArray &text, int width);
QByteArray TrimLeftSpaces(const QByteArray &text);
QByteArray TrimSpaces(const QByteArray &text);
QByteArray RemoveSpaces(const QByteArray &text);
QByteArray AddBackslash(const QByteArray &folder);

// --- Field splitting ------------------------------------------------------------------
// Field from position (1-based) up to the next ";"; position moves past the ";".
QByteArray NextField(const QByteArray &text, int &position);

// --- Scanner (one program-wide state, used by the language module) --------------------
class TScanSeparators {
public:
  TScanSeparators() = default;
  TScanSeparators(std::initializer_list<char> chars);
  void Add(unsigned char c) { bits_[c >> 6] |= uint64_t(1) << (c & 63); }
  bool Has(unsigned char c) const { return (bits_[c >> 6] >> (c & 63)) & 1; }

private:
  uint64_t bits_[4] = {0, 0, 0, 0};
};
void StartScan(const QByteArray &text, const TScanSeparators &separators);
QByteArray NextToken();
QByteArray RestOfText();

// --- Files and platform -----------------------------------------------------------------
// 0 done, 1 source not readable, 2 target not creatable, 3 short write (or read failure
// in the middle of the copy), 4 source and target are the same path text.
int CopyFileKeepDate(const QString &source, const QString &target);
// Pixels per inch of the screen; the window layer sets it, the core defaults to 96.
void SetScreenDpi(int dpi);
int ScaleToScreen(int size);
