#pragma once
// Plain-text table files that hold one value per line (adjustments, online data set, view
// and printer tables). Reading is forgiving about layout and strict about numbers: blanks,
// tabs and empty lines are skipped, text after a value on its line is ignored, a missing
// trailing value reads as 0, and a word where a number belongs is a read error.
#include <QByteArray>
#include <QByteArrayList>
#include <QString>

class TTableFileReader {
public:
  // Larger files are not table files; they are refused before anything is allocated.
  static constexpr qint64 kMaxFileSize = 1 << 20;

  // False when the file is missing, unreadable or too large.
  bool Open(const QString &path);
  // The next value (at most 32 characters); the empty text at the end of the file.
  QByteArray NextValue();
  // The next line (at most maxChars characters; the rest of the line is skipped), the
  // empty text at the end of the file. Lines end with CR LF, CR or LF.
  QByteArray NextLine(int maxChars);
  bool AtEnd() const { return pos_ >= data_.size(); }
  // The last NextValue met a control byte where a value should start (a binary file).
  bool Garbled() const { return garbled_; }

  // Whole-value conversions; the empty text (a missing value) reads as 0.
  static bool ToInt(const QByteArray &value, int &out);
  // Decimal with "." as the decimal point ("1.00", "-0.5", "2").
  static bool ToReal(const QByteArray &value, double &out);

private:
  QByteArray data_;
  qsizetype pos_ = 0;
  bool garbled_ = false;
};

// The file can be read and holds at least one value (not empty, not only blanks or
// control bytes). The command line refuses to send a file that holds nothing.
bool TableFileHasValues(const QString &path);

// Writes one value per line, each ended by CR LF. The previous file survives a failed
// write untouched. False when the file cannot be written.
bool WriteTableValues(const QString &path, const QByteArrayList &values);
