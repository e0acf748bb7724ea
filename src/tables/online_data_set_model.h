#pragma once
// The online data set: the up to sixteen measured quantities the instrument sends, in this
// order, in its online data lines. The list is edited by drag and drop; the rules of what
// a drop does are here as plain functions over the positions, so the window only shows the
// result (and the message a refused drop asks for).
//
// A position holds a quantity code (0..33), 255 when empty, or (after a read or a file)
// any other number: such a code is shown as an empty row and is kept until the next edit,
// which, like every edit, turns each row that shows no quantity into 255.
#include "tables/table_file.h"
#include "tables/online_data_set_protocol.h"
#include "link/transfer_plan.h"
#include <QByteArray>
#include <QByteArrayList>
#include <array>

using TOnlinePositions = std::array<int, OnlineDataSetWire::kPositionCount>;

// Sixteen empty positions.
TOnlinePositions EmptyOnlinePositions();

// The row a position shows: "  " + the quantity label for codes 0..35, "    ---" for 255
// and for every code the labels do not cover.
QByteArray OnlineRowText(int code);
// The 34 rows of the list of all quantities: "  " + label, row index = code.
QByteArrayList OnlineQuantityRows();
// ShowDataSet: the sixteen rows of the positions.
QByteArrayList ShowDataSet(const TOnlinePositions &positions);
// CollectCodes: the positions the first sixteen rows stand for; a row that is not one of
// the quantity rows (an empty row, "SPACE", the separator line, a missing row) is 255.
TOnlinePositions CollectCodes(const QByteArrayList &rows);
// The row shows a quantity (its text is one of the quantity rows).
bool IsQuantityRow(const QByteArray &row);

// What a drop did; the window shows the message of a refused drop.
enum class TDropResult {
  Changed,
  Unchanged,
  Only16Positions, // no row under the point: "only 16 positions allowed"
  NoEmptyField,    // the move would leave a gap or moves nothing: "Value does not permit here! ..."
};

// A quantity from the list of all quantities dropped on row `row` (-1: below the last
// row). It goes before a filled row, or to the first row without a quantity at or above
// the drop point; the sixteenth quantity falls away when all are filled.
TDropResult DropQuantity(TOnlinePositions &positions, int row, int code);
// Row `from` dragged onto row `to` (-1: no row under the point, taken as the last row).
// A quantity dropped on another quantity moves there; dropped on an empty row it goes to
// the end of the filled positions; dropped on itself, or an empty row dropped on a
// quantity, is refused. A drag that started on no row does nothing.
TDropResult MovePosition(TOnlinePositions &positions, int from, int to);
// Row `index` dragged into the waste bin: a position followed by a filled one is taken out
// (the rest move up); the last filled one is emptied. An index outside the rows does nothing.
TDropResult DropOnWasteBin(TOnlinePositions &positions, int index);

// The 64 characters of parameter 142: each code right-aligned in 4 characters. A code that
// does not fit in 4 characters goes as 255 (empty), so the other fields keep their places.
QByteArray EncodeOnlineDataSet(const TOnlinePositions &positions);
// Position k from characters 4k-3..4k of the answer, read leniently; a missing field is 0.
TOnlinePositions DecodeOnlineDataSet(const QByteArray &answer);

// The ".otb" file: 16 lines, one code each. The codes are taken without range check; a
// missing trailing value reads as 0. False on a file that cannot be read, holds no value at
// all, or has a value that is no integer or starts with a control byte; the positions read
// before it are kept.
// *report (when given) says why it failed and how many values the file held.
bool ReadOnlineDataSetFile(const QString &path, TOnlinePositions &positions, TFileReport *report = nullptr);
QByteArray OnlineDataSetFileText(const TOnlinePositions &positions);
bool WriteOnlineDataSetFile(const QString &path, const TOnlinePositions &positions, QString *why = nullptr);

// "R142" (decisive), then "W904".
TTransferPlan ReadOnlineDataSetPlan(TOnlinePositions &positions);
// "W142" + layout (decisive), the closing write "W1441921", then "W904".
TTransferPlan SendOnlineDataSetPlan(const TOnlinePositions &positions);
