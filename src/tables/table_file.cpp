/*
 * Reads and writes the plain-text table files. Open loads the whole file under a size cap and
 * turns UTF-8 text into Windows-1252. NextValue and NextLine then move one shared position
 * forward, so values must be read in file order, and Garbled and NotANumber describe the last
 * NextValue. ToInt and ToReal check a value's form before converting it. Writing puts one value
 * per line, each ended by CR LF.
 */
#include "tables/table_file.h"
#include "common/regular_file.h"
#include "common/win1252.h"
#include <QStringDecoder>
#include <algorithm>

namespace {
bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }
// A value stops at a space, a tab, a line end, any other control byte or DEL; NUL and other
// control bytes therefore never appear inside a value.
bool EndsValue(char c) { return c == ' ' || (unsigned char)c < 0x20 || c == 0x7F; }

// Line number (from 1) of the byte at pos; lines end with CR LF, CR or LF.
int LineAt(const QByteArray &data, qsizetype pos) {
  int line = 1;
  for (qsizetype i = 0; i < pos && i < data.size(); ++i)
    if (data[i] == '\n' || (data[i] == '\r' && (i + 1 >= data.size() || data[i + 1] != '\n'))) ++line;
  return line;
}
} // namespace

bool TableTextToCp1252(QByteArray &bytes, QString *why) {
  const bool multibyte = std::any_of(bytes.begin(), bytes.end(), [](char c) { return uchar(c) >= 0x80; });
  // Text with no byte of 0x80 or above is left as it is.
  if (!multibyte) return true;
  QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
  QString text = decoder.decode(bytes);
  if (decoder.hasError()) return true; // not UTF-8: the file is Windows-1252 already
  if (text.startsWith(QChar(0xFEFF))) text.remove(0, 1);
  QByteArray converted = ToCp1252(text);
  // ToCp1252 writes "?" for what it lacks: a "?" more than the text had marks the line.
  if (converted.count('?') != text.count('?')) {
    // Walks the text and the converted bytes in step; a surrogate pair is one UTF-16 pair but one
    // "?" byte, so i skips its high half. For "a" followed by a Greek alpha, converted is "a?",
    // and j = 1 is the first "?" the text lacks.
    for (qsizetype i = 0, j = 0; i < text.size(); ++i, ++j) {
      if (text[i].isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate()) ++i;
      if (converted[j] == '?' && text[i] != '?') {
        if (why)
          *why = QString("line %1: the character \"%2\" is not in the Windows-1252 character set")
                     .arg(LineAt(converted, j))
                     .arg(text.mid(text[i].isLowSurrogate() ? i - 1 : i, text[i].isLowSurrogate() ? 2 : 1));
        return false;
      }
    }
  }
  bytes = converted;
  return true;
}

bool TTableFileReader::Open(const QString &path) {
  data_.clear();
  pos_ = 0;
  error_.clear();
  found_ = 0;
  if (!ReadRegularFile(path, kMaxFileSize, data_, &error_)) {
    if (IsTooLargeReason(error_)) error_ = "larger than a table file can be";
    return false;
  }
  if (!TableTextToCp1252(data_, &error_)) {
    // The data is cleared on failure, so a reader whose Open failed returns only empty values.
    data_.clear();
    return false;
  }
  return true;
}

QString TTableFileReader::NotANumber(const QByteArray &value) const {
  return QString("line %1: \"%2\" is not a number")
      .arg(LineAt(data_, valueStart_))
      .arg(QString::fromLatin1(value));
}

// An empty file also counts as holding no value.
bool TTableFileReader::HoldsNoValue() const {
  for (const char c : data_)
    if (!EndsValue(c)) return false;
  return true;
}

QByteArray TTableFileReader::NextValue() {
  while (pos_ < data_.size() && IsBlank(data_[pos_])) ++pos_;
  QByteArray value;
  valueStart_ = pos_;
  // A control byte where a value should start marks the file as garbled and gives the empty value.
  garbled_ = pos_ < data_.size() && EndsValue(data_[pos_]);
  while (pos_ < data_.size() && !EndsValue(data_[pos_]) && value.size() < 32) value += data_[pos_++];
  if (!value.isEmpty()) ++found_;
  // The rest of the line belongs to nobody.
  while (pos_ < data_.size() && data_[pos_] != '\n' && data_[pos_] != '\r') ++pos_;
  return value;
}

QByteArray TTableFileReader::NextLine(int maxChars) {
  const qsizetype start = pos_;
  while (pos_ < data_.size() && data_[pos_] != '\n' && data_[pos_] != '\r') ++pos_;
  // A negative maxChars gives an empty line, but the whole line is still consumed.
  const QByteArray line = data_.mid(start, qMin<qsizetype>(pos_ - start, qMax(maxChars, 0)));
  // CR and then LF are each consumed once, so CR LF, CR or LF each end exactly one line.
  if (pos_ < data_.size() && data_[pos_] == '\r') ++pos_;
  if (pos_ < data_.size() && data_[pos_] == '\n') ++pos_;
  return line;
}

bool TTableFileReader::ToInt(const QByteArray &value, int &out) {
  if (value.isEmpty()) {
    out = 0;
    return true;
  }
  // Only digits with an optional leading minus are accepted: "-" and "+5" are refused, and an
  // out-of-range number fails toInt and leaves out unchanged.
  qsizetype i = value.startsWith('-') ? 1 : 0;
  if (i == value.size()) return false;
  for (qsizetype k = i; k < value.size(); ++k)
    if (value[k] < '0' || value[k] > '9') return false;
  bool ok = false;
  const int v = value.toInt(&ok);
  if (ok) out = v;
  return ok;
}

bool TTableFileReader::ToReal(const QByteArray &value, double &out) {
  if (value.isEmpty()) {
    out = 0;
    return true;
  }
  // Requires at least one digit, at most one point, and a minus only in the first place: "-0.5"
  // passes and "1.2.3" is refused.
  int digits = 0, points = 0;
  for (qsizetype k = 0; k < value.size(); ++k) {
    const char c = value[k];
    if (c >= '0' && c <= '9')
      ++digits;
    else if (c == '.')
      ++points;
    else if (!(c == '-' && k == 0))
      return false;
  }
  if (digits == 0 || points > 1) return false;
  bool ok = false;
  const double v = value.toDouble(&ok);
  if (ok) out = v;
  return ok;
}

QByteArray TableValuesText(const QByteArrayList &values) {
  QByteArray text;
  for (const QByteArray &v : values) text += v + "\r\n";
  return text;
}

bool WriteTableValues(const QString &path, const QByteArrayList &values, QString *why) {
  return WriteWholeFile(path, TableValuesText(values), why);
}

// An empty result means the file can be sent: it opened and holds at least one value.
QString TableFileProblem(const QString &path) {
  TTableFileReader reader;
  if (!reader.Open(path)) return reader.ErrorString();
  if (reader.HoldsNoValue()) return "the file holds no value";
  return {};
}

bool TableFileHasValues(const QString &path) { return TableFileProblem(path).isEmpty(); }
