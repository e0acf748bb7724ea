#pragma once
// The printer tables: six head and foot lines of free text and three print tables of 24
// entries (table 0 "print once", table 1 "print continues", table 2 carried unchanged).
// Entries 0..15 are the printed lines (quantity codes 0..35, 34 a blank line, 35 a line of
// dashes), entries 16..21 the gas block (gas rows 0..5), 22 and 23 are kept as they are;
// 255 is an empty entry. Wire encoding and decoding, the printout preview's layout with its
// row map and section bounds, the drop and trash rules, the ".ptb" table file and the
// read, send and test-print plans.
#include "tables/table_file.h"
#include "tables/printer_protocol.h"
#include "link/transfer_plan.h"
#include <QByteArray>
#include <QList>
#include <QString>
#include <array>

using TPrintTable = std::array<int, PrinterWire::kEntryCount>;

struct TPrinterTables {
  static constexpr int kEmpty = 255;
  static constexpr int kLineEntries = 16; // entries 0..15: printed lines
  static constexpr int kGasFirst = 16;    // entries 16..21: gas block
  static constexpr int kGasEntries = 6;

  TPrinterTables() {
    for (TPrintTable &table : Tables) table.fill(kEmpty);
  }
  std::array<QByteArray, PrinterWire::kTextLineCount> Lines;
  std::array<TPrintTable, PrinterWire::kTableCount> Tables;

  bool operator==(const TPrinterTables &) const = default;
};

// A text line as it is stored: its first 24 characters; line ends become blanks (a stored
// line is one line of the table file).
QByteArray StoredTextLine(const QByteArray &text);

// --- Wire ------------------------------------------------------------------------------
// One 4-character field of an "R132" answer: read leniently; above 33, 253 is the separator
// line (35), 254 the blank line (34), 255 stays empty and anything else becomes a blank line.
int DecodePrintField(const QByteArray &field);
// Entries 8 * part .. 8 * part + 7 from an "R132" answer (a missing field reads as 0).
void DecodePrintPart(const QByteArray &answer, TPrintTable &table, int part);
// "W132" + table + part + the eight entries right-aligned in 4 characters, 34 and 35 as 254
// and 253. A value that does not fit in 4 characters goes out as an empty entry (255).
QByteArray PrintPartWriteCommand(int table, int part, const TPrintTable &entries);
QByteArray PrintPartReadCommand(int table, int part);
// The shape of an "R132" answer: one to eight whole fields of 4 characters, each a
// right-aligned integer.
bool IsPrintPartAnswer(const QByteArray &answer);

// --- Printout preview ----------------------------------------------------------------------
struct TPrintoutRow {
  enum TRule { NoRule, GreyRule, RedRule };
  int Y = 0;           // top of the 14-pixel row
  QByteArray Text;     // drawn 5 pixels from the left
  int MapValue = 0;    // what the row stands for (256 + line, 512 + entry, 768 + gas entry)
  TRule Rule = NoRule; // a rule on the row's last pixel row
};

struct TPrintoutLayout {
  static constexpr int kRowHeight = 14;
  static constexpr int kTop = 2;
  static constexpr int kTextX = 5;
  static constexpr int kWidth = 183;
  static constexpr int kHeight = 770;
  static constexpr int kMapRows = 101;
  static constexpr int kPressRowMax = 50;
  static constexpr int kTextLineValue = 256; // + line 0..5
  static constexpr int kQuantityValue = 512; // + entry 0..15
  static constexpr int kGasValue = 768;      // + gas entry 0..5

  QList<TPrintoutRow> Rows;
  std::array<int, kMapRows> RowMap {};
  int Q1 = 0, Q2 = 0, G1 = 0, G2 = 0; // drop areas: quantity lines, gas lines

  // The row map value under a press at y (row y / 14, limited to 0..50).
  int ValueAt(int y) const;
};

// The printout of one table as the instrument lays it out: head lines, date, fuel text,
// the quantity lines, the gas heading and lines, the foot lines.
TPrintoutLayout LayoutPrintout(const TPrinterTables &tables, int table);

// --- Edits of one print table ----------------------------------------------------------------
enum class TPrintDragSource { QuantityList, GasList, Preview };
// Whether a drag may be dropped at y: list rows and dragged lines only on their own part.
bool PrintoutAcceptsDrop(const TPrintoutLayout &layout, TPrintDragSource source, int dragValue, int y);
// Drops at y: a list row (dragValue = its index) is inserted at the entry under y, the later
// entries of the part moving down (the last one is lost); a dragged line (dragValue = its
// row map value) is moved there. A drop that would land outside its part (below the last
// entry) or outside the accepted area changes nothing. False when nothing changed.
bool PrintoutDrop(TPrintTable &table, const TPrintoutLayout &layout, TPrintDragSource source, int dragValue,
                  int y);
// A preview line dragged to the trash: a quantity or gas line is removed, the later ones
// move up and the part ends with an empty entry. Other rows remove nothing.
bool PrintoutTrash(TPrintTable &table, int dragValue);

// --- Table file ".ptb" ---------------------------------------------------------------------
// Six text lines (at most 24 characters each), then 72 entries (table 0, 1, 2) stored as
// they are read. False when the file cannot be read or an entry is no number; what was read
// before stays.
// *report (when given) says why it failed and how many entries (not text lines) it held.
bool ReadPrinterFile(const QString &path, TPrinterTables &tables, TFileReport *report = nullptr);
QByteArray PrinterFileText(const TPrinterTables &tables);
bool WritePrinterFile(const QString &path, const TPrinterTables &tables, QString *why = nullptr);

// --- Transfers -----------------------------------------------------------------------------
// Six text line reads, then nine table parts, each decisive, then "W904".
TTransferPlan ReadPrinterTablesPlan(TPrinterTables &tables);
// Six text line writes (decisive) each closed with "W1352951", then nine table parts each
// closed with "W1338764" (answers not examined), then "W904".
TTransferPlan SendPrinterTablesPlan(const TPrinterTables &tables);
// The test print: "W202", decisive; no "W904".
TTransferPlan PrinterCheckPlan();
