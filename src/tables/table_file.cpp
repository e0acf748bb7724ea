#include "tables/table_file.h"
#include <QFile>
#include <QSaveFile>

namespace {
bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }
bool EndsValue(char c) { return c == ' ' || (unsigned char)c < 0x20 || c == 0x7F; }
} // namespace

bool TTableFileReader::Open(const QString &path) {
  data_.clear();
  pos_ = 0;
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) return false;
  if (file.size() > kMaxFileSize) return false;
  data_ = file.read(kMaxFileSize + 1);
  return data_.size() <= kMaxFileSize && file.error() == QFileDevice::NoError;
}

QByteArray TTableFileReader::NextValue() {
  while (pos_ < data_.size() && IsBlank(data_[pos_])) ++pos_;
  QByteArray value;
  garbled_ = pos_ < data_.size() && EndsValue(data_[pos_]);
  while (pos_ < data_.size() && !EndsValue(data_[pos_]) && value.size() < 32) value += data_[pos_++];
  // The rest of the line belongs to nobody.
  while (pos_ < data_.size() && data_[pos_] != '\n' && data_[pos_] != '\r') ++pos_;
  return value;
}

QByteArray TTableFileReader::NextLine(int maxChars) {
  const qsizetype start = pos_;
  while (pos_ < data_.size() && data_[pos_] != '\n' && data_[pos_] != '\r') ++pos_;
  const QByteArray line = data_.mid(start, qMin<qsizetype>(pos_ - start, qMax(maxChars, 0)));
  if (pos_ < data_.size() && data_[pos_] == '\r') ++pos_;
  if (pos_ < data_.size() && data_[pos_] == '\n') ++pos_;
  return line;
}

bool TTableFileReader::ToInt(const QByteArray &value, int &out) {
  if (value.isEmpty()) {
    out = 0;
    return true;
  }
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

bool WriteTableValues(const QString &path, const QByteArrayList &values) {
  QSaveFile file(path);
  if (!file.open(QIODevice::WriteOnly)) return false;
  for (const QByteArray &v : values) file.write(v + "\r\n");
  return file.commit();
}

bool TableFileHasValues(const QString &path) {
  TTableFileReader reader;
  if (!reader.Open(path)) return false;
  while (!reader.AtEnd())
    if (!reader.NextValue().isEmpty()) return true;
  return false;
}
