/*
 * Encodes values into, and decodes them from, the fixed-width byte slots of a dBase record.
 * Setters choose the encoding from the file column's family, not the declared one, and copy the
 * bytes into the table's append buffer through Store. Getters slice the current record through
 * Stored and parse the trimmed text. A number that does not fit its slot is encoded as stars, and
 * Store reports it to the table as an overflow.
 */
#include "data/dbase_field.h"
#include "common/program_error.h"
#include "data/dbase_table.h"
#include <QLocale>
#include <charconv>
#include <cmath>
#include <limits>

namespace {
QByteArray Stars(int width) { return QByteArray(width, '*'); }

// Trailing blanks are padding; a numeric text is read without its blanks.
QByteArray Trimmed(const QByteArray &bytes) { return bytes.trimmed(); }

// The number of decimals a display format asks for ("0.00" -> 2).
int FormatDecimals(const QByteArray &format) {
  const qsizetype point = format.indexOf('.');
  return point < 0 ? 0 : int(format.size() - point - 1);
}

QByteArray WithSeparator(QByteArray text, char separator) {
  if (separator != '.') text.replace('.', separator);
  return text;
}

// "." always; the user's locale separator as well, so typed numbers work everywhere.
bool ToNumber(const QByteArray &text, double &value) {
  bool ok = false;
  value = text.toDouble(&ok);
  if (ok && std::isfinite(value)) return true;
  const QString localeSeparator = QLocale().decimalPoint();
  if (localeSeparator.size() == 1 && localeSeparator != ".") {
    QByteArray swapped = text;
    swapped.replace(localeSeparator.toLatin1(), ".");
    value = swapped.toDouble(&ok);
    if (ok && std::isfinite(value)) return true;
  }
  return false;
}
} // namespace

TDbfFamily FamilyOf(const TDbfFileColumn &column) {
  if (column.Type == 'N' || column.Type == 'F')
    return column.Decimals > 0 ? TDbfFamily::Float : TDbfFamily::Integer;
  return TDbfFamily::Text;
}

QByteArray FamilyName(TDbfFamily family) {
  switch (family) {
  case TDbfFamily::Text: return "text";
  case TDbfFamily::Integer: return "integer";
  case TDbfFamily::Float: return "floating-point";
  }
  return {};
}

QByteArray EncodeDbfText(const QByteArray &text, int width) {
  // Longer text is cut to the width, and shorter text is blank padded: "ab" in width 4 gives "ab
  // ".
  return text.left(width).leftJustified(width, ' ');
}

QByteArray EncodeDbfInteger(int64_t value, int width) {
  // The minimum has no positive counterpart, so negating it below would overflow; it is stored as
  // stars instead.
  if (value == std::numeric_limits<int64_t>::min()) return Stars(width);
  char buffer[24];
  const auto end = std::to_chars(buffer, buffer + sizeof buffer, value < 0 ? -value : value).ptr;
  const QByteArray digits(buffer, end - buffer);
  // Zeros go after the sign: -42 in width 5 gives "-0042", and 42 gives "00042". Digits longer
  // than the width are not cut, so the result exceeds the width and becomes stars.
  const QByteArray text =
      value < 0 ? '-' + digits.rightJustified(width - 1, '0') : digits.rightJustified(width, '0');
  return text.size() > width ? Stars(width) : text;
}

QByteArray EncodeDbfFloat(double value, int width, int decimals) {
  if (!std::isfinite(value)) return Stars(width);
  // Correctly rounded like printf's "%.*f", without its cost.
  char buffer[400];
  const auto [end, ec] =
      std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, decimals);
  if (ec != std::errc()) return Stars(width);
  QByteArray text(buffer, end - buffer);
  // A negative value that rounds to zero is stored as zero.
  if (text.startsWith('-') && text.count('0') == text.size() - 1 - (decimals > 0 ? 1 : 0)) text.remove(0, 1);
  return text.size() > width ? Stars(width) : text.rightJustified(width, ' ');
}

QByteArray TDbfField::Stored() const { return table_->CurrentRecord().mid(file_.Offset, file_.Width); }

void TDbfField::Store(const QByteArray &bytes) {
  // EditRecord throws unless the table is appending, so a setter used while browsing fails before
  // any byte is copied.
  char *record = table_->EditRecord();
  // Every numeric encoder marks a too-wide value with leading "*", and a fitting number never
  // starts with one.
  if (FamilyOf(file_) != TDbfFamily::Text && bytes.startsWith('*')) table_->NoteOverflow(file_.Name);
  memcpy(record + file_.Offset, bytes.constData(), size_t(file_.Width));
}

void TDbfField::NotA(const QByteArray &text, const char *what) const {
  throw ProgramError("'" + text + "' is not a valid " + what + " value (column " + declared_.Name + ")");
}

void TDbfField::SetAsFloat(double value) {
  switch (FamilyOf(file_)) {
  // A number put into a text column keeps up to 15 significant digits and is then cut to the
  // width.
  case TDbfFamily::Text: Store(EncodeDbfText(QByteArray::number(value, 'g', 15), file_.Width)); break;
  case TDbfFamily::Integer:
    // Beyond about 9.2e18, llround's result would leave the int64 range, so such values are stored
    // as stars instead.
    if (!std::isfinite(value) || std::fabs(value) > 9.2e18)
      Store(Stars(file_.Width));
    else
      Store(EncodeDbfInteger(std::llround(value), file_.Width));
    break;
  case TDbfFamily::Float: Store(EncodeDbfFloat(value, file_.Width, file_.Decimals)); break;
  }
}

void TDbfField::SetAsInteger(int64_t value) {
  switch (FamilyOf(file_)) {
  case TDbfFamily::Text: Store(EncodeDbfText(QByteArray::number(value), file_.Width)); break;
  case TDbfFamily::Integer: Store(EncodeDbfInteger(value, file_.Width)); break;
  case TDbfFamily::Float: Store(EncodeDbfFloat(double(value), file_.Width, file_.Decimals)); break;
  }
}

void TDbfField::SetAsText(const QByteArray &text) {
  const TDbfFamily family = FamilyOf(file_);
  if (family == TDbfFamily::Text) {
    Store(EncodeDbfText(text, file_.Width));
    return;
  }
  const QByteArray trimmed = Trimmed(text);
  // Blank or whitespace-only input clears the slot, which then reads back as null.
  if (trimmed.isEmpty()) {
    Clear();
    return;
  }
  if (family == TDbfFamily::Integer) {
    bool ok = false;
    // toLongLong refuses "3.5", so an integer column rejects fractional text with ProgramError
    // instead of rounding it.
    const qlonglong value = trimmed.toLongLong(&ok);
    if (!ok) NotA(text, "integer");
    SetAsInteger(value);
    return;
  }
  double value = 0;
  if (!ToNumber(trimmed, value)) NotA(text, "floating point");
  SetAsFloat(value);
}

void TDbfField::Clear() { Store(QByteArray(file_.Width, ' ')); }

bool TDbfField::IsNull() const { return Trimmed(Stored()).isEmpty(); }

QByteArray TDbfField::AsText() const {
  const QByteArray stored = Stored();
  switch (FamilyOf(file_)) {
  case TDbfFamily::Text: {
    qsizetype end = stored.size();
    while (end > 0 && stored[end - 1] == ' ') --end;
    return stored.left(end);
  }
  case TDbfFamily::Integer: return IsNull() ? QByteArray() : QByteArray::number(qlonglong(AsInteger()));
  case TDbfFamily::Float:
    // Stored " 12.50" reads back as "12.5".
    return IsNull() ? QByteArray() : QByteArray::number(AsFloat(), 'f', QLocale::FloatingPointShortest);
  }
  return {};
}

int64_t TDbfField::AsInteger() const {
  const QByteArray text = Trimmed(Stored());
  bool ok = false;
  const qlonglong value = text.toLongLong(&ok);
  // Text that is not a plain integer, such as "12.6", falls back to double and is rounded to 13.
  // Stars or garbage read as 0.
  if (ok) return value;
  const double real = text.toDouble(&ok);
  if (!ok || !std::isfinite(real) || std::fabs(real) > 9.2e18) return 0;
  return std::llround(real);
}

double TDbfField::AsFloat() const {
  bool ok = false;
  const double value = Trimmed(Stored()).toDouble(&ok);
  // A slot of stars or unparsable text reads as 0, like a null.
  return ok && std::isfinite(value) ? value : 0;
}

QByteArray TDbfField::DisplayText(char decimalSeparator) const {
  if (FamilyOf(file_) != TDbfFamily::Float || IsNull()) return AsText();
  // Without a format, the shortest form is used. With a format, the value gets fixed decimals:
  // 12.5 with "0.00" and ',' gives "12,50".
  if (declared_.DisplayFormat.isEmpty()) return WithSeparator(AsText(), decimalSeparator);
  return WithSeparator(QByteArray::number(AsFloat(), 'f', FormatDecimals(declared_.DisplayFormat)),
                       decimalSeparator);
}
