/*
 * Holds the rules behind the printer tables: wire encoding of entries and answers, the printout
 * preview's layout, the drag edits on one print table, the table file and the transfer plans.
 * LayoutPrintout gives each row a map value (256 + text line, 512 + quantity entry, 768 + gas
 * entry) and the drop areas Q1..Q2 and G1..G2. PrintoutAcceptsDrop and PrintoutDrop read those
 * bounds, so a drop must be checked against a layout of the same table it edits. The read plan
 * decodes straight into the tables it was given, by reference.
 */
#include "tables/printer_model.h"
#include "common/regular_file.h"
#include "common/messages.h"
#include "common/quantity_catalogue.h"
#include "common/text_helpers.h"
#include "link/command_set.h"
#include "tables/table_file.h"

using namespace PrinterWire;

namespace {
const QByteArray kCaption = "Printer";
constexpr int kGaugeSteps = 15;
const QByteArray kDateRow = "YYYY-MM-DD HH:MM";
const QByteArray kGasHeading = "         ppm   mg   mg*";
constexpr int kLastQuantityCode = kQuantitySeparatorLine; // 35: codes above take no row
constexpr int kLastGasRowValue = 40;                      // gas entries above take no row

QByteArray Index(int i) { return IntToStrZero(i, kIndexDigits); }

// A text of any length other than four means the value did not fit; for example 12345 gives five
// characters and the field goes out as 255 instead.
QByteArray Field(int value) {
  const QByteArray text = IntToStrWidth(value, kFieldWidth);
  return text.size() == kFieldWidth ? text : IntToStrWidth(TPrinterTables::kEmpty, kFieldWidth);
}

// Only the two internal line codes change, 34 to 254 and 35 to 253; 255 and the quantity codes
// pass unchanged, the reverse of DecodePrintField.
int WireValue(int code) {
  if (code == kQuantityBlankLine) return kWireBlankLine;
  if (code == kQuantitySeparatorLine) return kWireSeparatorLine;
  return code;
}

TTransferPlan PrinterPlan() {
  TTransferPlan plan;
  plan.Caption = kCaption;
  plan.GaugeSteps = kGaugeSteps;
  return plan;
}

// The n entries from first on: entry k gets value, k..last-1 move one place down (the
// last one is lost). k must lie inside the part.
void Insert(TPrintTable &table, int first, int count, int k, int value) {
  // Walks back from the part's last entry so each entry is copied before it is overwritten.
  // Example: the gas part (first 16, count 6) with k 2 copies 20 to 21, 19 to 20 and 18 to 19,
  // then puts value in 18; the old entry 21 is gone.
  for (int i = first + count - 1; i > first + k; --i) table[size_t(i)] = table[size_t(i - 1)];
  table[size_t(first + k)] = value;
}

// Entry m of the part goes; the later ones move up and the part ends with an empty entry.
void Remove(TPrintTable &table, int first, int count, int m) {
  // Example: the quantity part (first 0, count 16) with m 3 copies 4 to 3 and so on up to 15 to
  // 14, then sets entry 15 to 255.
  for (int i = first + m; i < first + count - 1; ++i) table[size_t(i)] = table[size_t(i + 1)];
  table[size_t(first + count - 1)] = TPrinterTables::kEmpty;
}

// First is the part's first table index, Count its number of entries and Top the y where its first
// row is drawn in the layout.
struct TPart {
  int First, Count, Top;
};
TPart QuantityPart(const TPrintoutLayout &layout) { return {0, TPrinterTables::kLineEntries, layout.Q1}; }
TPart GasPart(const TPrintoutLayout &layout) {
  return {TPrinterTables::kGasFirst, TPrinterTables::kGasEntries, layout.G1};
}

// Map values 512..527 are the rows of quantity entries 0..15; IsGasLine takes 768..773.
bool IsQuantityLine(int value) {
  return value >= TPrintoutLayout::kQuantityValue &&
         value < TPrintoutLayout::kQuantityValue + TPrinterTables::kLineEntries;
}
bool IsGasLine(int value) {
  return value >= TPrintoutLayout::kGasValue &&
         value < TPrintoutLayout::kGasValue + TPrinterTables::kGasEntries;
}
} // namespace

QByteArray StoredTextLine(const QByteArray &text) {
  QByteArray line = text.left(kTextLineLength);
  line.replace('\r', ' ').replace('\n', ' ');
  return line;
}

// Any value up to kQuantityCount - 1 passes through as it is, negative ones included.
int DecodePrintField(const QByteArray &field) {
  const int v = ParseInt(field);
  if (v <= kQuantityCount - 1) return v;
  if (v == kWireSeparatorLine) return kQuantitySeparatorLine;
  if (v == kWireBlankLine) return kQuantityBlankLine;
  if (v == TPrinterTables::kEmpty) return TPrinterTables::kEmpty;
  return kQuantityBlankLine;
}

void DecodePrintPart(const QByteArray &answer, TPrintTable &table, int part) {
  for (int k = 0; k < kEntriesPerPart; ++k)
    table[size_t(part * kEntriesPerPart + k)] = DecodePrintField(answer.mid(k * kFieldWidth, kFieldWidth));
}

QByteArray PrintPartReadCommand(int table, int part) { return Cmd::Read(kTable, Index(table) + Index(part)); }

QByteArray PrintPartWriteCommand(int table, int part, const TPrintTable &entries) {
  QByteArray data = Index(table) + Index(part);
  for (int k = 0; k < kEntriesPerPart; ++k)
    data += Field(WireValue(entries[size_t(part * kEntriesPerPart + k)]));
  return Cmd::Write(kTable, data);
}

bool IsPrintPartAnswer(const QByteArray &answer) { return IsPartAnswer(answer); }

int TPrintoutLayout::ValueAt(int y) const { return RowMap[size_t(Clamp(y / kRowHeight, 0, kPressRowMax))]; }

// A table index outside 0..2 is clamped. Rows start at y 2 and are 14 apart, so row n lies at 2 +
// 14n and y / 14 is n: each row's map slot is its row number.
TPrintoutLayout LayoutPrintout(const TPrinterTables &tables, int table) {
  TPrintoutLayout layout;
  const TPrintTable &entries = tables.Tables[size_t(Clamp(table, 0, kTableCount - 1))];
  int y = TPrintoutLayout::kTop;
  const auto row = [&](const QByteArray &text, int value, TPrintoutRow::TRule rule) {
    layout.Rows.append({y, text, value, rule});
    layout.RowMap[size_t(y / TPrintoutLayout::kRowHeight)] = value;
    y += TPrintoutLayout::kRowHeight;
  };
  // Each text line is mapped to 256 + its index, so a press can find the line to edit.
  const auto textLines = [&](int first) {
    for (int i = first; i < first + 3; ++i)
      row(PadRightCut(tables.Lines[size_t(i)], kTextLineLength), TPrintoutLayout::kTextLineValue + i,
          TPrintoutRow::GreyRule);
  };
  textLines(0);
  row({}, 0, TPrintoutRow::RedRule);
  row(kDateRow, 0, TPrintoutRow::NoRule);
  row(StrTable(Label::FuelText), 0, TPrintoutRow::NoRule);
  // After the six rows above, Q1 is 86: head lines at 2, 16 and 30, the red rule row at 44, the
  // date at 58 and the fuel text at 72.
  layout.Q1 = y;
  // An entry the catalogue has no text for (below 0) still takes its row, shown empty, so
  // it can be moved or thrown away.
  for (int m = 0; m < TPrinterTables::kLineEntries; ++m)
    if (entries[size_t(m)] <= kLastQuantityCode)
      row(QuantityWideTemplates.At(entries[size_t(m)]), TPrintoutLayout::kQuantityValue + m,
          TPrintoutRow::NoRule);
  // Q2 is the bottom of the gas heading row, so a drop on the heading still counts as the quantity
  // area. With five quantity rows (86..142) the heading starts at 156 and Q2 is 170; a drop at 160
  // gives entry (160 - 86) / 14 = 5, just after the last line.
  layout.Q2 = y + TPrintoutLayout::kRowHeight;
  row(kGasHeading, 0, TPrintoutRow::NoRule);
  layout.G1 = y;
  for (int m = 0; m < TPrinterTables::kGasEntries; ++m) {
    const int gas = entries[size_t(TPrinterTables::kGasFirst + m)];
    if (gas <= kLastGasRowValue)
      row(GasTripleLines.At(gas), TPrintoutLayout::kGasValue + m, TPrintoutRow::NoRule);
  }
  layout.G2 = y + TPrintoutLayout::kRowHeight;
  row({}, 0, TPrintoutRow::RedRule);
  textLines(3);
  return layout;
}

// A quantity-list row or a dragged quantity line tests the quantity area; every other drag,
// including gas rows and other preview rows, tests the gas area.
bool PrintoutAcceptsDrop(const TPrintoutLayout &layout, TPrintDragSource source, int dragValue, int y) {
  const bool quantities = source == TPrintDragSource::QuantityList ||
                          (source == TPrintDragSource::Preview && IsQuantityLine(dragValue));
  return quantities ? layout.Q1 <= y && y <= layout.Q2 : layout.G1 <= y && y <= layout.G2;
}

bool PrintoutDrop(TPrintTable &table, const TPrintoutLayout &layout, TPrintDragSource source, int dragValue,
                  int y) {
  if (!PrintoutAcceptsDrop(layout, source, dragValue, y)) return false;
  TPart part {};
  int value = 0;
  int removed = -1;
  switch (source) {
  case TPrintDragSource::QuantityList:
  case TPrintDragSource::GasList:
    if (dragValue < 0) return false; // no list row selected
    part = source == TPrintDragSource::QuantityList ? QuantityPart(layout) : GasPart(layout);
    value = dragValue;
    break;
  case TPrintDragSource::Preview:
    if (IsQuantityLine(dragValue)) {
      part = QuantityPart(layout);
      removed = dragValue - TPrintoutLayout::kQuantityValue;
    } else if (IsGasLine(dragValue)) {
      part = GasPart(layout);
      removed = dragValue - TPrintoutLayout::kGasValue;
    } else {
      return false;
    }
    value = table[size_t(part.First + removed)];
    break;
  }
  // The position within the part is counted from the part's top: Q1 86 and y 130 give k 3.
  const int k = (y - part.Top) / TPrintoutLayout::kRowHeight;
  // Below the part's last entry lies the next part (or entries 22 and 23): refused.
  if (k < 0 || k >= part.Count) return false;
  // Removal comes first, so k counts entries after the dragged one has left, and the empty entry
  // Remove puts at the end is the one Insert pushes out; a move loses no entry. Moving entry 1 to
  // k 3 leaves it just after the old entry 3.
  if (removed >= 0) Remove(table, part.First, part.Count, removed);
  Insert(table, part.First, part.Count, k, value);
  return true;
}

// No layout is needed here, because the map value itself holds the entry index as 512 + m or 768 +
// m.
bool PrintoutTrash(TPrintTable &table, int dragValue) {
  if (IsQuantityLine(dragValue))
    Remove(table, 0, TPrinterTables::kLineEntries, dragValue - TPrintoutLayout::kQuantityValue);
  else if (IsGasLine(dragValue))
    Remove(table, TPrinterTables::kGasFirst, TPrinterTables::kGasEntries,
           dragValue - TPrintoutLayout::kGasValue);
  else
    return false;
  return true;
}

bool ReadPrinterFile(const QString &path, TPrinterTables &tables, TFileReport *report) {
  TFileReport ignored;
  TFileReport &r = report ? *report : ignored;
  // The report is cleared before anything is read, so a given report never carries an earlier
  // error or count.
  r = {};
  TTableFileReader reader;
  if (!reader.Open(path)) {
    r.Error = reader.ErrorString();
    return false;
  }
  for (QByteArray &line : tables.Lines) line = StoredTextLine(reader.NextLine(kTextLineLength));
  for (TPrintTable &table : tables.Tables)
    for (int &entry : table) {
      int value = 0;
      const QByteArray text = reader.NextValue();
      // The reader is checked for control characters after each value, so a garbled file stops at
      // the first entry that shows it; entries taken before then keep their new values.
      if (!TTableFileReader::ToInt(text, value) || reader.Garbled()) {
        r.Error = reader.Garbled() ? QString("not a table file (control characters)") : reader.NotANumber(text);
        return false;
      }
      entry = value;
    }
  r.Records = reader.ValuesFound(); // the text lines are no entries
  return true;
}

// Uses the same order ReadPrinterFile reads: six text lines, then the 72 entries of tables 0, 1
// and 2 as decimal numbers, empty entries as 255.
QByteArray PrinterFileText(const TPrinterTables &tables) {
  QByteArrayList values;
  for (const QByteArray &line : tables.Lines) values << StoredTextLine(line);
  for (const TPrintTable &table : tables.Tables)
    for (int entry : table) values << QByteArray::number(entry);
  return TableValuesText(values);
}

bool WritePrinterFile(const QString &path, const TPrinterTables &tables, QString *why) {
  return WriteWholeFile(path, PrinterFileText(tables), why);
}

// The blocks' decoders hold a reference to tables, which must outlive the plan's run. Six
// text-line blocks and nine part blocks make up the 15 gauge steps.
TTransferPlan ReadPrinterTablesPlan(TPrinterTables &tables) {
  TTransferPlan plan = PrinterPlan();
  plan.EndExchange = true;
  for (int i = 0; i < kTextLineCount; ++i)
  {
    TTransferBlock block = ReadBlock(Cmd::Read(kTextLine, Index(i)), [&tables, i](const QByteArray &answer) {
      tables.Lines[size_t(i)] = StoredTextLine(answer);
    });
    block.Check = [](const QByteArray &answer) { return IsTextLineAnswer(answer); };
    plan.Blocks << block;
  }
  for (int t = 0; t < kTableCount; ++t)
    for (int p = 0; p < kPartCount; ++p) {
      TTransferBlock block = ReadBlock(PrintPartReadCommand(t, p), [&tables, t, p](const QByteArray &answer) {
        DecodePrintPart(answer, tables.Tables[size_t(t)], p);
      });
      block.Check = IsPrintPartAnswer;
      plan.Blocks << block;
    }
  return plan;
}

// Each write is followed by its closing block with Step off, so the gauge still counts 15 steps
// across the 30 blocks. The commands are built here from the tables' content at this moment.
TTransferPlan SendPrinterTablesPlan(const TPrinterTables &tables) {
  TTransferPlan plan = PrinterPlan();
  plan.EndExchange = true;
  const auto closing = [&plan](const char *command) {
    TTransferBlock block = WriteBlock(command);
    block.Step = false;
    plan.Blocks << block;
  };
  for (int i = 0; i < kTextLineCount; ++i) {
    plan.Blocks << WriteBlock(Cmd::Write(kTextLine, Index(i) + StoredTextLine(tables.Lines[size_t(i)])),
                              true);
    closing(Cmd::kClosePrinterLine);
  }
  for (int t = 0; t < kTableCount; ++t)
    for (int p = 0; p < kPartCount; ++p) {
      plan.Blocks << WriteBlock(PrintPartWriteCommand(t, p, tables.Tables[size_t(t)]));
      closing(Cmd::kClosePrintTable);
    }
  return plan;
}

// This plan has a single block and leaves EndExchange unset, unlike the read and send plans.
TTransferPlan PrinterCheckPlan() {
  TTransferPlan plan = PrinterPlan();
  plan.Blocks << WriteBlock(Cmd::kTestPrint, true);
  return plan;
}
