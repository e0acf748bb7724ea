#include "common/text_helpers.h"

#include "common/program_error.h"

#include <QFile>
#include <algorithm>
#include <charconv>
#include <climits>
#include <cmath>
#include <cstdio>

namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

int32_t ParseHex(const QByteArray &fromDollar) {
  const QByteArray upper = UpperKeep(fromDollar);
  uint32_t value = 0;
  int digits = 0;
  for (qsizetype i = 1; i < upper.size(); ++i) {
    const int v = HexValue(upper[i]);
    if (v < 0) break;
    if (++digits > 8) return 0;
    value = (value << 4) | uint32_t(v);
  }
  return digits == 0 ? 0 : int32_t(value);
}

int32_t ParseDecimal(const QByteArray &text) {
  qsizetype i = 0;
  while (i < text.size() && text[i] != '-' && !IsDigit(text[i])) ++i;
  if (i == text.size()) return 0;
  const bool negative = text[i] == '-';
  if (negative) ++i;
  if (i == text.size() || !IsDigit(text[i])) return 0; // "-" alone
  const int64_t limit = negative ? int64_t(INT32_MAX) + 1 : INT32_MAX;
  int64_t magnitude = 0;
  for (; i < text.size() && IsDigit(text[i]); ++i) {
    magnitude = magnitude * 10 + (text[i] - '0');
    if (magnitude > limit) return 0;
  }
  return int32_t(negative ? -magnitude : magnitude);
}

// Exact rounding of num / den to the nearest integer, ties to even (banker's rounding,
// the screen-scaling rule of the program; den > 0).
int64_t RoundHalfEven(int64_t num, int64_t den) {
  int64_t q = num / den;
  int64_t r = num % den;
  if (r < 0) {
    r += den;
    --q;
  }
  if (2 * r > den || (2 * r == den && (q & 1))) ++q;
  return q;
}

// Pads on the left with blanks to width, then keeps at most the first 30 characters.
QByteArray PadLeftCut30(const QByteArray &text, int width) {
  constexpr qsizetype kMax = 30;
  const qsizetype pad = width > text.size() ? width - text.size() : 0;
  if (pad >= kMax) return QByteArray(kMax, ' ');
  return (QByteArray(pad, ' ') + text).left(kMax);
}

struct TScanState {
  QByteArray text;
  qsizetype pos = 0; // 0-based here
  TScanSeparators separators;
  void SkipSeparators() {
    while (pos < text.size() && separators.Has(uchar(text[pos]))) ++pos;
  }
};
TScanState gScan;

int gScreenDpi = 96;

} // namespace

// --- Number reading -------------------------------------------------------------

int32_t ParseInt(const QByteArray &text) {
  const qsizetype dollar = text.indexOf('$');
  return dollar < 0 ? ParseDecimal(text) : ParseHex(text.mid(dollar));
}

double ParseFloat(const QByteArray &text) {
  qsizetype i = 0;
  auto starts = [](char c) { return c == ',' || c == '-' || c == '.' || IsDigit(c); };
  while (i < text.size() && !starts(text[i])) ++i;
  if (i == text.size()) return 0;
  QByteArray taken;
  taken += text[i] == ',' ? '.' : text[i];
  for (++i; i < text.size(); ++i) {
    const char c = text[i];
    if (c == ',' || c == '.') taken += '.';
    else if (IsDigit(c)) taken += c;
    else break;
  }
  // Valid: optional "-", digits with at most one point, at least one digit ("5." and ".5"
  // are numbers; "-", "." and "1.2.3" are not).
  int digits = 0, points = 0;
  for (qsizetype k = taken.startsWith('-') ? 1 : 0; k < taken.size(); ++k)
    taken[k] == '.' ? ++points : ++digits;
  if (digits == 0 || points > 1) return 0;
  double value = 0;
  const auto [end, ec] = std::from_chars(taken.constData(), taken.constData() + taken.size(), value,
                                         std::chars_format::fixed);
  if (ec != std::errc() || end != taken.constData() + taken.size()) return 0; // overflow and the like
  return value;
}

QDateTime ParseStamp(const QByteArray &text) {
  auto field = [&text](int from, int length, const char *name) {
    const int32_t value = ParseInt(text.mid(from - 1, length));
    if (value < 0 || value > 65535)
      throw ProgramError("Invalid date and time \"" + text + "\": the " + name + " " +
                         QByteArray::number(value) + " is not an unsigned 16-bit number");
    return int(value);
  };
  int year = field(1, 4, "year");
  int month = field(5, 2, "month");
  int day = field(7, 2, "day");
  const int hour = std::min(field(9, 2, "hour"), 23);
  const int minute = std::min(field(11, 2, "minute"), 59);
  const int second = std::min(field(13, 2, "second"), 59);
  if (year < 200) year += 1900;
  year = std::min(year, 2100);
  month = Clamp(month, 1, 12);
  day = Clamp(day, 1, 31);
  const QDate date(year, month, day);
  if (!date.isValid())
    throw ProgramError("Invalid date: " + IntToStrZero(year, 4) + "-" + IntToStrZero(month, 2) + "-" +
                       IntToStrZero(day, 2));
  // A wall-clock time inside a daylight-saving gap is a QDateTime that Qt 6.4 calls invalid;
  // its date() and time() still hold the fields, which is all StampText and the callers use.
  return QDateTime(date, QTime(hour, minute, second, 0), Qt::LocalTime);
}

int Clamp(int value, int min, int max) {
  if (value > max) value = max;
  if (value < min) value = min;
  return value;
}

// --- Number writing ---------------------------------------------------------------

QByteArray IntToStrWidth(int64_t value, int width) {
  return QByteArray::number(qlonglong(value)).rightJustified(std::max(width, 0), ' ');
}

QByteArray IntToStrZero(int64_t value, int width) {
  return IntToStrWidth(value, width).replace(' ', '0');
}

QByteArray FloatToStrFixed(double value, int width, int decimals) {
  if (std::isnan(value)) return PadLeftCut30("Nan", width);
  if (std::isinf(value)) return PadLeftCut30(value < 0 ? "-Inf" : "+Inf", width);
  // Beyond 400 decimals every digit of the 18-digit expansion is already placed and the
  // text is longer than the 30 characters kept, so more decimals change nothing visible.
  decimals = Clamp(decimals, 0, 400);

  // The 18 significant digits d0.d1...d17 and the exponent e: digit i has place 10^(e-i).
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, "%.17e", std::fabs(value));
  QByteArray digits;
  const char *p = buffer;
  for (; *p != 'e'; ++p)
    if (IsDigit(*p)) digits += *p;
  int exponent = std::atoi(p + 1);

  // Keep the digits down to the place 10^-decimals; the first dropped digit decides.
  const int keep = exponent + decimals + 1;
  if (keep < 0) {
    digits.clear(); // even the first dropped digit is a leading zero
  } else if (keep < digits.size()) {
    const bool up = digits[keep] >= '5';
    digits.truncate(keep);
    if (up) {
      qsizetype i = digits.size() - 1;
      for (; i >= 0 && digits[i] == '9'; --i) digits[i] = '0';
      if (i >= 0) {
        ++digits[i];
      } else {
        digits.prepend('1');
        ++exponent;
      }
    }
  }
  auto digitAt = [&](int place) { // digit with place value 10^place
    const qsizetype i = qsizetype(exponent) - place;
    return i >= 0 && i < digits.size() ? digits[i] : '0';
  };

  QByteArray text;
  for (int place = std::max(exponent, 0); place >= 0; --place) text += digitAt(place);
  if (decimals > 0) {
    text += '.';
    for (int place = -1; place >= -decimals; --place) text += digitAt(place);
  }
  // A negative value that rounds to nothing is written without sign, as "0,00".
  if (value < 0 && digits.count('0') != digits.size()) text.prepend('-');
  QByteArray result = PadLeftCut30(text, width);
  const qsizetype point = result.indexOf('.');
  if (point >= 0) result[point] = ',';
  return result;
}

QByteArray HexByte(unsigned value) {
  return QByteArray::number(value & 0xFFu, 16).toUpper().rightJustified(2, '0');
}

QByteArray HexWord(unsigned value) {
  return "$" + QByteArray::number(value & 0xFFFFu, 16).toUpper().rightJustified(4, '0');
}

QByteArray HexLong(int64_t value) {
  return "$" + QByteArray::number(uint32_t(uint64_t(value)), 16).toUpper().rightJustified(8, '0');
}

QByteArray StampText(const QDateTime &stamp) {
  const QDate d = stamp.date();
  const QTime t = stamp.time();
  return IntToStrZero(d.year(), 4) + "-" + IntToStrZero(d.month(), 2) + "-" + IntToStrZero(d.day(), 2) +
         " " + IntToStrZero(t.hour(), 2) + ":" + IntToStrZero(t.minute(), 2) + ":" +
         IntToStrZero(t.second(), 2);
}

// --- Text shaping -------------------------------------------------------------------

QByteArray UpperFold(const QByteArray &text) {
  QByteArray out;
  out.reserve(text.size());
  for (const char ch : text) {
    const uchar c = uchar(ch);
    if (c >= 'a' && c <= 'z') out += char(c - 'a' + 'A');
    else if (c == 0xC4 || c == 0xE4) out += "AE";
    else if (c == 0xD6 || c == 0xF6) out += "OE";
    else if (c == 0xDC || c == 0xFC) out += "UE";
    else if (c == 0xDF) out += "SS";
    else out += ch;
  }
  return out;
}

QByteArray UpperKeep(const QByteArray &text) {
  QByteArray out = text;
  for (char &ch : out) {
    const uchar c = uchar(ch);
    if ((c >= 'a' && c <= 'z') || c == 0xE4 || c == 0xF6 || c == 0xFC) ch = char(c - 0x20);
  }
  return out;
}

bool HasText(const QByteArray &text) {
  for (const char c : text)
    if (c != ' ') return true;
  return false;
}

QByteArray PadRightCut(const QByteArray &text, int width) {
  if (width <= 0) return text;
  return text.leftJustified(width, ' ', true);
}

QByteArray TrimLeftSpaces(const QByteArray &text) {
  qsizetype i = 0;
  while (i < text.size() && text[i] == ' ') ++i;
  return text.mid(i);
}

QByteArray TrimSpaces(const QByteArray &text) {
  qsizetype end = text.size();
  while (end > 0 && text[end - 1] == ' ') --end;
  return TrimLeftSpaces(text.left(end));
}

QByteArray RemoveSpaces(const QByteArray &text) {
  QByteArray out = text;
  out.replace(" ", "");
  return out;
}

QByteArray AddBackslash(const QByteArray &folder) {
  if (folder.isEmpty() || folder.endsWith('\\')) return folder;
  return folder + '\\';
}

// --- Field splitting ------------------------------------------------------------------

QByteArray NextField(const QByteArray &text, int &position) {
  if (position < 1) position = 1; // positions count from 1; treat anything less as the start
  QByteArray field;
  while (position <= text.size() && text[position - 1] != ';') field += text[position++ - 1];
  if (position < INT_MAX) ++position;
  return field;
}

// --- Scanner ------------------------------------------------------------------------------

TScanSeparators::TScanSeparators(std::initializer_list<char> chars) {
  for (const char c : chars) Add(uchar(c));
}

void StartScan(const QByteArray &text, const TScanSeparators &separators) {
  gScan.text = text;
  gScan.pos = 0;
  gScan.separators = separators;
}

QByteArray NextToken() {
  gScan.SkipSeparators();
  const qsizetype start = gScan.pos;
  while (gScan.pos < gScan.text.size() && !gScan.separators.Has(uchar(gScan.text[gScan.pos]))) ++gScan.pos;
  return gScan.text.mid(start, gScan.pos - start);
}

QByteArray RestOfText() {
  gScan.SkipSeparators();
  const QByteArray rest = gScan.text.mid(gScan.pos);
  gScan.pos = gScan.text.size();
  return rest;
}

// --- Files and platform -----------------------------------------------------------------

int CopyFileKeepDate(const QString &source, const QString &target) {
  if (source == target) return 4;
  QFile in(source);
  if (!in.open(QIODevice::ReadOnly)) return 1;
  const QDateTime date = in.fileTime(QFileDevice::FileModificationTime);
  QFile out(target);
  // Unbuffered: a write returns what really reached the file, and nothing is left to be
  // flushed after the date is set.
  if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Unbuffered)) return 2;

  constexpr qint64 kBlock = 65520;
  QByteArray block(kBlock, Qt::Uninitialized);
  int result = 0;
  for (;;) {
    const qint64 got = in.read(block.data(), kBlock);
    // A read that fails in the middle of the copy leaves the target incomplete, which is
    // what result 3 reports; the date is still set below.
    if (got < 0) {
      result = 3;
      break;
    }
    if (got == 0) break;
    if (out.write(block.constData(), got) < got) {
      result = 3;
      break;
    }
  }
  out.setFileTime(date, QFileDevice::FileModificationTime);
  return result;
}

void SetScreenDpi(int dpi) { gScreenDpi = dpi > 0 ? dpi : 96; }

int ScaleToScreen(int size) {
  if (gScreenDpi == 96) return size;
  const int64_t factor = RoundHalfEven(int64_t(gScreenDpi) * 100, 96); // a whole percentage
  return int(RoundHalfEven(int64_t(size) * factor, 100));
}
