#pragma once
// The fuel table: the fuel record, its wire and file forms, the editing rules of the fuel
// window (drop, delete, move, new entry) as plain functions, the ".ftb" files, the fuel
// files of the program folder's "Default" folder and the transfers to and from the
// instrument.
#include "tables/table_file.h"
#include "link/transfer_plan.h"
#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <functional>

// One fuel. The eleven fields in this order are the fields of a wire record and of a line
// of a fuel table file.
struct TFuelRecord {
  int N = 0;              // place in the table, counted from 1 (16-bit)
  int ID = 0;             // kind of fuel, stored with every measurement (32-bit)
  QByteArray Description; // at most 30 characters, Windows-1252
  double Co2Max = 0;      // 1 decimal
  double A2 = 0;          // 2 decimals
  double B = 0;           // 3 decimals
  double RefO2 = 0;       // 1 decimal
  double Vatr = 0;        // 2 decimals
  double Vaf = 0;         // 2 decimals
  double HU = 0;          // 2 decimals
  int Special = 0;        // marker kept unchanged (16-bit)

  bool operator==(const TFuelRecord &) const = default;
};
using TFuelTable = QList<TFuelRecord>;

// --- Record forms ---------------------------------------------------------------------
// The eleven fields of a line (wire answer or file line) split at ";": numbers read
// leniently (a comma or a point as decimal mark, a missing field reads as 0), the
// description exactly as it stands, cut to 30 characters.
TFuelRecord DecodeFuelRecord(const QByteArray &line);
// Field k (1..11) as text: integers without padding, the floating fields with their
// decimals and a decimal comma.
QByteArray FuelFieldText(const TFuelRecord &fuel, int field);
// The line of a fuel table file: the eleven fields joined by ";" (no ";" at the end).
QByteArray FuelFileLine(const TFuelRecord &fuel);
// "W401" + position + ";" + fields 2 to 11, each followed by ";" (the row's N is not sent).
QByteArray FuelWriteCommand(int position, const TFuelRecord &fuel);
// "W402" + count + ";X;X;"
QByteArray FuelCountCommand(int count);
// "R401" + the fuel's number in two digits.
QByteArray FuelReadCommand(int number);

// The description as a table keeps it: its first 30 characters.
QByteArray CutDescription(const QByteArray &text);
// A description the editor accepts: at most 30 characters, no ";" (it would shift every
// later field when the table is read back) and no line break.
bool IsAcceptableDescription(const QByteArray &text);

// --- Editing rules of the fuel window (N stays equal to the places 1, 2, 3 ...) ----------
// Appends a copy of a predefined fuel with N := the last row's N + 1 (1 when empty);
// returns the new row.
int DropStandardFuel(TFuelTable &table, const TFuelRecord &fuel);
// Deletes the row (nothing when there is none) and numbers the rest 1, 2, 3 ...
void DeleteFuel(TFuelTable &table, int row);
void RenumberFuels(TFuelTable &table);
// Moves the row one place up (down) by exchanging numbers with its neighbour and ordering
// the table by N; nothing happens when the row's N is 1 or less (the number of rows or
// more). Returns the moved entry's row afterwards.
int MoveFuelUp(TFuelTable &table, int row);
int MoveFuelDown(TFuelTable &table, int row);
// Appends an entry made in the editor with N := number of rows + 1; returns its row.
int AddFuel(TFuelTable &table, TFuelRecord fuel);

// --- Files ------------------------------------------------------------------------------
// Larger files are no fuel tables; they are refused before anything is read.
inline constexpr qint64 kMaxFuelFileSize = 1 << 20;
inline constexpr int kMaxFuelFileRows = 10000;
// Fills the table from the text of a fuel file, one row per line (CR LF, LF or CR). The
// table is emptied first. False at the first line that holds a NUL or other control
// byte (binary data) or beyond kMaxFuelFileRows; the rows before it stay.
bool ParseFuelText(const QByteArray &bytes, TFuelTable &table);
// Loads a fuel file (a UTF-8 text is converted, see TableTextToCp1252). When it cannot be
// opened (missing, unreadable, too large, not a regular file) the table is left as it was;
// otherwise as ParseFuelText. False on any error; *report (when given) says why and counts
// the fuel records: lines whose number field is a whole number (prose is none).
bool ReadFuelFile(const QString &path, TFuelTable &table, TFileReport *report = nullptr);
// One line per row, CR LF after each, written in one piece (a failed write keeps the
// previous file, a target that is not a regular file is refused). False (*why says why)
// when the file cannot be written.
QByteArray FuelFileText(const TFuelTable &table);
bool WriteFuelFile(const QString &path, const TFuelTable &table, QString *why = nullptr);

// --- Fuel files of the program folder -------------------------------------------------
// The predefined fuels: "Default\default_fuel_Deu.ftb" when the language name folded to
// upper case is "GERMAN", else "Default\default_fuel.ftb" (below the program folder).
QString PredefinedFuelFile(const QByteArray &languageName);
// The default instrument table used when no country was chosen.
inline constexpr char kDefaultFuelName[] = "Default_fuel";
// The country tables of a folder: every "*.ftb" but "ALL_FUEL.FTB", "DEFAULT_FUEL.FTB" and
// "DEFAULT_FUEL_DEU.FTB" (letter case ignored), each name cut before its first ".", sorted
// without regard to letter case, each name once.
QStringList CountryTableNames(const QString &folder);
// The base name of the default table the country selection chose; empty until the first
// choice, then kept for the rest of the run.
QString &DefaultFuelName();

// --- Transfers --------------------------------------------------------------------------
// The read: "R402" decides (a count beyond what two digits can address is a wrong
// answer), then one "R401" + kk per fuel, appended once the count is known. An "R401"
// that goes unanswered ends the reading: the fuels read so far stay, onRecordMissing
// runs (still inside the exchange) and the exchange ends with "W904" all the same; the
// command is listed in the result's Missing. The table is emptied first.
TTransferPlan ReadFuelPlan(TGlb &glb, TFuelTable &table, std::function<void()> onRecordMissing = {});
TTransferResult ReadFuelTable(TGlb &glb, TFuelTable &table, std::function<void()> onRecordMissing = {});
// The write: "W401" for the first 30 rows under their positions (rows beyond advance the
// gauge only), "W402" with the number written, "W904". An unanswered "W401" ends the
// records, and "W402" follows with that fuel's number; nothing is shown. Unanswered
// commands are listed in the result's Missing ("W401" + position for a record).
TTransferPlan SendFuelPlan(const TFuelTable &table);
TTransferResult SendFuelTable(TGlb &glb, const TFuelTable &table);
