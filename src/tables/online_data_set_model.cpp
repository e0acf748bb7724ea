/*
 * Holds the online data set as a fixed array of quantity codes, one per position, with
 * kQuantityEmpty marking a free position. It converts that array to and from display rows, the
 * instrument's fixed-width layout, and a table file. DropQuantity, MovePosition and DropOnWasteBin
 * all edit the displayed rows and then rebuild the array through CollectCodes. Each of them
 * therefore returns Changed only when the codes actually differ. The read and send plans exchange
 * the layout with the instrument.
 */
#include "tables/online_data_set_model.h"
#include "common/regular_file.h"
#include "common/quantity_catalogue.h"
#include "common/text_helpers.h"
#include "link/command_set.h"
#include "tables/table_file.h"

using namespace OnlineDataSetWire;

namespace {
constexpr int kGaugeSteps = 15;
// Rows for labelled codes carry this prefix; kEmptyRow stands for a free position or for a code
// without a label.
const QByteArray kRowPrefix = "  ";
const QByteArray kEmptyRow = "    ---";

TTransferPlan OnlinePlan(const QByteArray &caption) {
  TTransferPlan plan;
  plan.Caption = caption;
  plan.GaugeSteps = kGaugeSteps;
  plan.EndExchange = true;
  return plan;
}

// Index of the row among the quantity rows, -1 when it is none of them.
int QuantityOfRow(const QByteArray &row) { return OnlineQuantityRows().indexOf(row); }

TDropResult Collected(TOnlinePositions &positions, const QByteArrayList &rows) {
  const TOnlinePositions before = positions;
  positions = CollectCodes(rows);
  // Rebuilding from the rows is what drops a row that was pushed past the last position.
  return positions == before ? TDropResult::Unchanged : TDropResult::Changed;
}
} // namespace

TOnlinePositions EmptyOnlinePositions() {
  TOnlinePositions positions;
  positions.fill(kQuantityEmpty);
  return positions;
}

QByteArray OnlineRowText(int code) {
  // A code without a label is shown as an empty row, so after any row-based edit it comes back as
  // kQuantityEmpty.
  if (QuantityLabels.Has(code)) return kRowPrefix + QuantityLabels.At(code);
  return kEmptyRow;
}

QByteArrayList OnlineQuantityRows() {
  // The list is built once; a row's index in it is its quantity code, since DropQuantity looks a
  // row up by its code.
  static const QByteArrayList rows = QuantityLabels.Rows(kRowPrefix, kQuantityCount);
  return rows;
}

QByteArrayList ShowDataSet(const TOnlinePositions &positions) {
  QByteArrayList rows;
  for (int code : positions) rows << OnlineRowText(code);
  return rows;
}

TOnlinePositions CollectCodes(const QByteArrayList &rows) {
  TOnlinePositions positions = EmptyOnlinePositions();
  // Rows beyond kPositionCount are ignored, and a row that is not a quantity row leaves its
  // position empty.
  for (int k = 0; k < kPositionCount && k < rows.size(); ++k) {
    const int code = QuantityOfRow(rows[k]);
    if (IsQuantityCode(code)) positions[size_t(k)] = code;
  }
  return positions;
}

bool IsQuantityRow(const QByteArray &row) { return QuantityOfRow(row) >= 0; }

TDropResult DropQuantity(TOnlinePositions &positions, int row, int code) {
  if (!IsQuantityCode(code)) return TDropResult::Unchanged;
  QByteArrayList rows = ShowDataSet(positions);
  // A drop below the last row becomes -1 and is refused with Only16Positions.
  if (row >= rows.size()) row = -1;
  if (row < 0) return TDropResult::Only16Positions;
  // The drop point moves up to the first free row at or above it, which keeps the codes packed:
  // with A and B filled and free rows below, a drop on row 5 inserts at row 2.
  for (int k = 0; k <= row; ++k)
    if (!IsQuantityRow(rows[k])) {
      row = k;
      break;
    }
  // The insert shifts later rows down; when every position was already filled, the last code falls
  // off in Collected.
  rows.insert(row, OnlineQuantityRows()[code]);
  return Collected(positions, rows);
}

TDropResult MovePosition(TOnlinePositions &positions, int from, int to) {
  QByteArrayList rows = ShowDataSet(positions);
  if (from < 0 || from >= rows.size()) return TDropResult::Unchanged;
  // A drop outside the rows targets the last position.
  if (to < 0 || to >= rows.size()) to = kPositionCount - 1;
  const bool fromQuantity = IsQuantityRow(rows[from]);
  const bool toQuantity = IsQuantityRow(rows[to]);
  // A free row cannot be moved; dropping one onto a filled row is reported as NoEmptyField.
  if (!fromQuantity) return toQuantity ? TDropResult::NoEmptyField : TDropResult::Unchanged;
  if (to == from) return TDropResult::NoEmptyField;
  if (!toQuantity) {
    // To the end of the filled positions: just before the first empty one at or above the
    // drop point (the drop row itself when it holds some other code, the top at the least).
    int first = to;
    for (int k = 0; k <= to; ++k)
      if (positions[size_t(k)] == kQuantityEmpty) {
        first = k;
        break;
      }
    // Example: with A, B, C followed by free rows, moving A onto free row 6 finds first = 3, so to
    // becomes 2 and the result is B, C, A.
    to = qMax(first - 1, 0);
  }
  rows.move(from, to);
  return Collected(positions, rows);
}

TDropResult DropOnWasteBin(TOnlinePositions &positions, int index) {
  if (index < 0 || index >= kPositionCount) return TDropResult::Unchanged;
  // When a filled position follows, the row is removed and a free row appended, so later codes
  // move up: A, B, C with index 1 becomes A, C and then free rows.
  if (index < kPositionCount - 1 && positions[size_t(index) + 1] != kQuantityEmpty) {
    QByteArrayList rows = ShowDataSet(positions);
    rows.removeAt(index);
    rows << kEmptyRow;
    return Collected(positions, rows);
  }
  // At the last position, or before a free one, the code is simply cleared; clearing an already
  // free position returns Unchanged.
  if (positions[size_t(index)] == kQuantityEmpty) return TDropResult::Unchanged;
  positions[size_t(index)] = kQuantityEmpty;
  return TDropResult::Changed;
}

QByteArray EncodeOnlineDataSet(const TOnlinePositions &positions) {
  QByteArray layout;
  for (int code : positions) {
    const QByteArray field = IntToStrWidth(code, kFieldWidth);
    // A code whose text does not come out at exactly kFieldWidth is sent as kQuantityEmpty, so
    // every position takes kFieldWidth characters.
    layout += field.size() == kFieldWidth ? field : IntToStrWidth(kQuantityEmpty, kFieldWidth);
  }
  return layout;
}

TOnlinePositions DecodeOnlineDataSet(const QByteArray &answer) {
  TOnlinePositions positions;
  for (int k = 0; k < kPositionCount; ++k)
    positions[size_t(k)] = ParseInt(answer.mid(k * kFieldWidth, kFieldWidth));
  return positions;
}

bool ReadOnlineDataSetFile(const QString &path, TOnlinePositions &positions, TFileReport *report) {
  TFileReport ignored;
  // report is optional; a local stands in when it is null, and the report is reset either way.
  TFileReport &r = report ? *report : ignored;
  r = {};
  TTableFileReader reader;
  if (!reader.Open(path)) {
    r.Error = reader.ErrorString();
    return false;
  }
  // A file without a single value (empty, or binary) is no table file.
  if (reader.HoldsNoValue()) {
    r.Error = "the file holds no value";
    return false;
  }
  // The file gives one value per position, in order; the first garbled or non-numeric value fails
  // the read and leaves positions partly overwritten.
  for (int &code : positions) {
    const QByteArray value = reader.NextValue();
    if (reader.Garbled() || !TTableFileReader::ToInt(value, code)) {
      r.Error = reader.Garbled() ? QString("not a table file (control characters)") : reader.NotANumber(value);
      return false;
    }
  }
  r.Records = reader.ValuesFound();
  return true;
}

QByteArray OnlineDataSetFileText(const TOnlinePositions &positions) {
  QByteArrayList values;
  for (int code : positions) values << QByteArray::number(code);
  return TableValuesText(values);
}

bool WriteOnlineDataSetFile(const QString &path, const TOnlinePositions &positions, QString *why) {
  return WriteWholeFile(path, OnlineDataSetFileText(positions), why);
}

TTransferPlan ReadOnlineDataSetPlan(TOnlinePositions &positions) {
  TTransferPlan plan = OnlinePlan("Online");
  // positions is captured by reference, so it must outlive the run of the plan.
  TTransferBlock block = ReadBlock(Cmd::Read(kPositions), [&positions](const QByteArray &answer) {
    positions = DecodeOnlineDataSet(answer);
  });
  block.Check = [](const QByteArray &answer) { return IsLayout(answer); };
  plan.Blocks << block;
  return plan;
}

TTransferPlan SendOnlineDataSetPlan(const TOnlinePositions &positions) {
  TTransferPlan plan = OnlinePlan("O.Data");
  plan.Blocks << WriteBlock(Cmd::Write(kPositions, EncodeOnlineDataSet(positions)), true)
              << WriteBlock(Cmd::kCloseOnlineDataSet);
  return plan;
}
