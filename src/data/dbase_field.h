#pragma once
// One declared column of a dBase table, bound to the column of the same name in the open
// file. It reads and writes the table's current record in the column's stored encoding:
// text left-aligned and blank padded, integers zero padded after an optional "-",
// floating-point numbers as fixed-point text with "." and exactly the column's decimals,
// right-aligned; a numeric column of blanks holds no value.
#include <QByteArray>
#include <QString>
#include <cstdint>

class TDbfTable;

// The value family a column belongs to: "C" is text, "N"/"F" without decimals integer,
// with decimals floating-point.
enum class TDbfFamily { Text, Integer, Float };

// A column as its user declares it.
struct TDbfColumn {
  QByteArray Name;
  TDbfFamily Family = TDbfFamily::Float;
  QByteArray DisplayFormat; // "0.0", "0.00", "0.000"; empty: the shortest decimal form
};

// A column as a file describes it.
struct TDbfFileColumn {
  QByteArray Name; // upper case as stored, without the padding
  char Type = 'C';
  int Width = 0;
  int Decimals = 0;
  int Offset = 0; // from the start of the record (the status byte is at 0)
};

TDbfFamily FamilyOf(const TDbfFileColumn &column);
QByteArray FamilyName(TDbfFamily family);

// The stored forms; a number wider than its column fills it with "*".
QByteArray EncodeDbfText(const QByteArray &text, int width);
QByteArray EncodeDbfInteger(int64_t value, int width);
QByteArray EncodeDbfFloat(double value, int width, int decimals);

class TDbfField {
public:
  TDbfField(TDbfTable *table, TDbfColumn declared, TDbfFileColumn file)
      : table_(table), declared_(std::move(declared)), file_(std::move(file)) {}

  const QByteArray &FieldName() const { return declared_.Name; }
  TDbfFamily Family() const { return declared_.Family; }
  const QByteArray &DisplayFormat() const { return declared_.DisplayFormat; }
  const TDbfFileColumn &FileColumn() const { return file_; }

  // Writing (the table must be appending).
  void SetAsFloat(double value);
  void SetAsInteger(int64_t value);
  // Text columns: the text. Numeric columns: empty text stores no value; other text must
  // be a number written with "." or the locale's decimal separator, or ProgramError.
  void SetAsText(const QByteArray &text);
  void Clear();

  // Reading the current record; a null reads as empty text or 0.
  bool IsNull() const;
  QByteArray AsText() const;
  int64_t AsInteger() const;
  double AsFloat() const;
  // The value in the column's display format, with this decimal separator.
  QByteArray DisplayText(char decimalSeparator = '.') const;

private:
  QByteArray Stored() const;
  void Store(const QByteArray &bytes);
  [[noreturn]] void NotA(const QByteArray &text, const char *what) const;

  TDbfTable *table_;
  TDbfColumn declared_;
  TDbfFileColumn file_;
};
