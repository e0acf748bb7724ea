#pragma once
// Plain-text table files that hold one value per line (adjustments, online data set, view
// and printer tables). Reading is forgiving about layout and strict about numbers: blanks,
// tabs and empty lines are skipped, text after a value on its line is ignored, a missing
// trailing value reads as 0, and a word where a number belongs is a read error.
#include <QByteArray>
#include <QByteArrayList>
#include <QString>

// What a table file reader reports besides success: why it failed (for the user, naming
// the line where one is at fault) and how many records the file really held (a value
// that was there, not one read as missing). The command line refuses a file without any.
struct TFileReport {
  QString Error;
  int Records = 0;
};

// Table and fuel files are Windows-1252. Today's editors save them as UTF-8: a text that is
// valid UTF-8 and holds multibyte sequences is converted (a leading byte order mark is
// dropped). False, with *why naming the line, when it holds a character Windows-1252
// lacks. Any other text is left as it is.
bool TableTextToCp1252(QByteArray &bytes, QString *why = nullptr);

class TTableFileReader {
public:
  // Larger files are not table files; they are refused before anything is allocated.
  static constexpr qint64 kMaxFileSize = 1 << 20;

  // False when the file is missing, unreadable, too large or not a regular file (a FIFO,
  // directory or device is refused instead of blocking), or holds a character the
  // instruments' character set lacks; ErrorString() then says why.
  bool Open(const QString &path);
  QString ErrorString() const { return error_; }
  // True when the file holds no value at all (empty, or only blanks, NUL and other control
  // bytes): every value would read as a missing one. The command line refuses such a file.
  bool HoldsNoValue() const;
  // The next value (at most 32 characters); the empty text at the end of the file.
  QByteArray NextValue();
  // The next line (at most maxChars characters; the rest of the line is skipped), the
  // empty text at the end of the file. Lines end with CR LF, CR or LF.
  QByteArray NextLine(int maxChars);
  bool AtEnd() const { return pos_ >= data_.size(); }
  // The last NextValue met a control byte where a value should start (a binary file).
  bool Garbled() const { return garbled_; }
  // Values NextValue found (missing ones not counted).
  int ValuesFound() const { return found_; }
  // "line 4: "abc" is not a number" for the value NextValue returned last.
  QString NotANumber(const QByteArray &value) const;

  // Whole-value conversions; the empty text (a missing value) reads as 0.
  static bool ToInt(const QByteArray &value, int &out);
  // Decimal with "." as the decimal point ("1.00", "-0.5", "2").
  static bool ToReal(const QByteArray &value, double &out);

private:
  QByteArray data_;
  qsizetype pos_ = 0;
  qsizetype valueStart_ = 0;
  int found_ = 0;
  QString error_;
  bool garbled_ = false;
};

// The file can be read and holds at least one value (not empty, not only blanks or
// control bytes). The command line refuses to send a file that holds nothing.
bool TableFileHasValues(const QString &path);
// Why a file cannot be sent as a table (cannot be read, not a regular file, holds no value);
// empty when it can.
QString TableFileProblem(const QString &path);

// One value per line, each ended by CR LF.
QByteArray TableValuesText(const QByteArrayList &values);
// Writes one value per line, each ended by CR LF. The previous file survives a failed
// write untouched, and a target that is not a regular file is refused. False (and *why
// says why) when the file cannot be written.
bool WriteTableValues(const QString &path, const QByteArrayList &values, QString *why = nullptr);
