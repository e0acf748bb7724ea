#pragma once
// The building blocks of answer shapes: what a field of an answer may hold. Each table's
// protocol header puts them together into the shapes of its answers; the transfers check
// every answer against its shape before they use it, and the simulated instrument checks
// what it is sent with the same functions.
#include <QByteArray>
#include <QByteArrayView>

// Exactly count decimal digits.
inline bool IsDigits(QByteArrayView text, qsizetype count) {
  if (text.size() != count) return false;
  for (char c : text)
    if (c < '0' || c > '9') return false;
  return true;
}

// Exactly count hexadecimal digits (either letter case).
inline bool IsHexDigits(QByteArrayView text, qsizetype count) {
  if (text.size() != count) return false;
  for (char c : text)
    if (!((c >= '0' && c <= '9') || (c >= 'A' && c <= 'F') || (c >= 'a' && c <= 'f'))) return false;
  return true;
}

// One to maxDigits decimal digits (a number whose leading zeros may be left out).
inline bool IsNumberText(QByteArrayView text, qsizetype maxDigits) {
  return !text.isEmpty() && text.size() <= maxDigits && IsDigits(text, text.size());
}

// An integer, optionally signed, with blanks in front (a right-aligned field).
inline bool IsIntegerField(QByteArrayView field) {
  qsizetype i = 0;
  while (i < field.size() && field[i] == ' ') ++i;
  if (i < field.size() && (field[i] == '-' || field[i] == '+')) ++i;
  return i < field.size() && IsDigits(field.sliced(i), field.size() - i);
}

// A decimal number, optionally signed, with a decimal comma or point and blanks in front.
inline bool IsDecimalField(QByteArrayView field) {
  qsizetype i = 0;
  while (i < field.size() && field[i] == ' ') ++i;
  if (i < field.size() && (field[i] == '-' || field[i] == '+')) ++i;
  bool digits = false;
  bool mark = false;
  for (; i < field.size(); ++i) {
    const char c = field[i];
    if (c >= '0' && c <= '9')
      digits = true;
    else if ((c == ',' || c == '.') && !mark)
      mark = true;
    else
      return false;
  }
  return digits;
}

// count fields of width characters, each accepted by fieldShape.
template <class TFieldShape>
bool IsFixedFields(QByteArrayView answer, int count, int width, TFieldShape fieldShape) {
  if (answer.size() != qsizetype(count) * width) return false;
  for (int k = 0; k < count; ++k)
    if (!fieldShape(answer.sliced(qsizetype(k) * width, width))) return false;
  return true;
}

// Text as a person typed it: no control bytes (a CR, noise bytes of the line), at most
// maxLength characters.
inline bool IsPlainText(QByteArrayView text, qsizetype maxLength) {
  if (text.size() > maxLength) return false;
  for (char c : text)
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) return false;
  return true;
}

// The answer to a write the instrument took.
inline constexpr char kAcknowledgement[] = "OK";
inline bool IsAcknowledgement(QByteArrayView answer) { return answer == kAcknowledgement; }
