#pragma once
// The view tables: which measured quantity the instrument shows at which place of its six
// display pages. Pages 1 to 4 hold quantity codes in eight places; pages 5 and 6 hold the
// six rows of a gas table (gas rows 0..5) in places 1 to 6, places 7 and 8 are kept but not
// shown. Wire encoding, the places under a point of the preview, the drop rules, the ".vtb"
// table file and the read and send plans.
#include "tables/table_file.h"
#include "link/transfer_plan.h"
#include "tables/view_protocol.h"
#include <QByteArray>
#include <QByteArrayList>
#include <QString>
#include <array>
#include <optional>

using TViewPage = std::array<int, ViewWire::kSlotCount>;

struct TViewTables {
  static constexpr int kEmpty = 255;
  static constexpr int kGasPageFirst = 4; // pages 5 and 6 (index 4, 5) show gas tables
  static constexpr int kGasRows = 6;

  TViewTables() {
    for (TViewPage &page : Pages) page.fill(kEmpty);
  }
  std::array<TViewPage, ViewWire::kPageCount> Pages;

  static bool IsGasPage(int page) { return page >= kGasPageFirst; }
  bool operator==(const TViewTables &) const = default;
};

// --- Wire ------------------------------------------------------------------------------
// "R130" + page in two digits.
QByteArray ViewReadCommand(int page);
// "W130" + page in two digits + the eight places right-aligned in 4 characters. A value
// that does not fit in 4 characters goes out as an empty place (255), so the fields stay
// where the instrument expects them.
QByteArray ViewWriteCommand(int page, const TViewPage &places);
// Place k from answer characters 4k+1..4k+4, read leniently; a missing field reads as 0.
TViewPage DecodeViewPage(const QByteArray &answer);
// The shape of a page answer: one to eight whole fields of 4 characters, each a
// right-aligned integer.
bool IsViewPageAnswer(const QByteArray &answer);

// --- Preview geometry (pixels of the 279 x 186 preview) ----------------------------------
// The place under a point of the preview. Pages 1 to 4: column by x (x >= 141 is the right
// one), row by y, limited to 0..7. Pages 5 and 6: the gas row by y (not limited), none on
// the free row between rows 3 and 4.
std::optional<int> ViewSlotUnderPoint(int page, int x, int y);

// --- Edits ---------------------------------------------------------------------------
// A list row dropped on the preview: the place under the point gets the row index (on the
// gas pages limited to rows 0..5; the free row takes nothing). False when nothing changed.
bool ViewDrop(TViewTables &tables, int page, int x, int y, int listRow);
// A place of the preview dragged to the waste bin is emptied. On the gas pages only the
// six shown rows can be emptied: a drag from below the table never clears the hidden
// places 7 and 8. False when nothing changed.
bool ViewTrash(TViewTables &tables, int page, int dragSlot);

// --- Table file ".vtb" -------------------------------------------------------------------
// The 48 values (page 1 places 1..8, page 2, ...) in file order, as they stand. False when
// the file cannot be read or a value is no number; the values before it stay.
// *report (when given) says why it failed and how many values the file held.
bool ReadViewFile(const QString &path, TViewTables &tables, TFileReport *report = nullptr);
QByteArray ViewFileText(const TViewTables &tables);
bool WriteViewFile(const QString &path, const TViewTables &tables, QString *why = nullptr);

// --- Transfers -----------------------------------------------------------------------
// Six page reads, each decisive, then "W904". A page is taken as soon as its answer came.
TTransferPlan ReadViewTablesPlan(TViewTables &tables);
// Six page writes, each decisive and closed with "W1319875" (not examined), then "W904".
TTransferPlan SendViewTablesPlan(const TViewTables &tables);
