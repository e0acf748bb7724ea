/*
 * Converts the six display pages held in TViewTables to and from the instrument's page commands,
 * the preview's pixel positions and the text table file. Each page is one array of kSlotCount
 * codes, and kEmpty marks a free place. Drops and trash edits check the page and place first, then
 * change a single entry. The read and send plans each start from ViewPlan and add one block per
 * page. Read blocks decode each answer straight into the caller's tables, so those tables must
 * stay alive while the plan runs.
 */
#include "tables/view_model.h"
#include "common/regular_file.h"
#include "common/text_helpers.h"
#include "link/command_set.h"
#include "tables/table_file.h"

using namespace ViewWire;

namespace {
const QByteArray kCaption = "View";
constexpr int kGaugeSteps = 7;

// Preview rows: 18 pixels apart from y = 5 (single values) or y = 23 (gas rows).
constexpr int kRowPitch = 18;
constexpr int kValueTop = 5;
constexpr int kGasTop = 23;
constexpr int kRightColumnX = 141;
constexpr int kFreeGasRow = 3;

QByteArray PageIndex(int page) { return IntToStrZero(page, kPageDigits); }

QByteArray Field(int value) {
  const QByteArray text = IntToStrWidth(value, kFieldWidth);
  // A value too wide for the field would shift every later field. It goes out as kEmpty instead:
  // 12345 gives five characters, so that field carries 255.
  return text.size() == kFieldWidth ? text : IntToStrWidth(TViewTables::kEmpty, kFieldWidth);
}

TTransferPlan ViewPlan() {
  TTransferPlan plan;
  plan.Caption = kCaption;
  plan.GaugeSteps = kGaugeSteps;
  plan.EndExchange = true;
  return plan;
}
} // namespace

QByteArray ViewReadCommand(int page) { return Cmd::Read(kPage, PageIndex(page)); }

QByteArray ViewWriteCommand(int page, const TViewPage &places) {
  QByteArray data = PageIndex(page);
  for (int value : places) data += Field(value);
  return Cmd::Write(kPage, data);
}

TViewPage DecodeViewPage(const QByteArray &answer) {
  TViewPage page;
  // Field k starts at character k*kFieldWidth, so place 2 comes from characters 8..11. In a
  // shorter answer, QByteArray::mid returns an empty piece for the places past its end.
  for (int k = 0; k < kSlotCount; ++k) page[size_t(k)] = ParseInt(answer.mid(k * kFieldWidth, kFieldWidth));
  return page;
}

bool IsViewPageAnswer(const QByteArray &answer) { return IsPageAnswer(answer); }

std::optional<int> ViewSlotUnderPoint(int page, int x, int y) {
  if (!TViewTables::IsGasPage(page))
    return Clamp((y - kValueTop) / kRowPitch + (x >= kRightColumnX ? 4 : 0), 0, kSlotCount - 1);
  // Gas rows start at y = 23, and band 3 (y 77..94) is the free row. For example, y = 95 gives
  // (95-23)/18 = 4, which is gas row 3. A point above the table can give -1 (y = 0 gives -23/18 =
  // -1), and a point below can give 6 or more. Callers must handle both.
  const int r = (y - kGasTop) / kRowPitch;
  if (r == kFreeGasRow) return std::nullopt;
  return r < kFreeGasRow ? r : r - 1;
}

bool ViewDrop(TViewTables &tables, int page, int x, int y, int listRow) {
  // A negative listRow means no list row is known, for example the window's initial dragIndex_ of
  // -1.
  if (page < 0 || page >= kPageCount || listRow < 0) return false;
  std::optional<int> slot = ViewSlotUnderPoint(page, x, y);
  if (!slot) return false;
  // A gas point above or below the table can map outside rows 0..5. Clamping sends it to the
  // nearest shown row.
  if (TViewTables::IsGasPage(page)) slot = Clamp(*slot, 0, TViewTables::kGasRows - 1);
  tables.Pages[size_t(page)][size_t(*slot)] = listRow;
  return true;
}

bool ViewTrash(TViewTables &tables, int page, int dragSlot) {
  if (page < 0 || page >= kPageCount) return false;
  // On gas pages, places 6 and 7 are beyond the limit, so a stray drag slot can never empty them.
  const int limit = TViewTables::IsGasPage(page) ? TViewTables::kGasRows : kSlotCount;
  if (dragSlot < 0 || dragSlot >= limit) return false;
  tables.Pages[size_t(page)][size_t(dragSlot)] = TViewTables::kEmpty;
  return true;
}

bool ReadViewFile(const QString &path, TViewTables &tables, TFileReport *report) {
  TFileReport ignored;
  // When the caller passes no report, results go to a local dummy, so the code below can write r
  // unconditionally.
  TFileReport &r = report ? *report : ignored;
  r = {};
  TTableFileReader reader;
  if (!reader.Open(path)) {
    r.Error = reader.ErrorString();
    return false;
  }
  // Values fill the pages in place, in page-major order. On failure, the places already read keep
  // their new values and the rest keep their old ones.
  for (TViewPage &page : tables.Pages)
    for (int &slot : page) {
      int value = 0;
      const QByteArray text = reader.NextValue();
      // Garbled is checked after every value, so control characters stop the read even when the
      // text still converts to a number.
      if (!TTableFileReader::ToInt(text, value) || reader.Garbled()) {
        r.Error = reader.Garbled() ? QString("not a table file (control characters)") : reader.NotANumber(text);
        return false;
      }
      slot = value;
    }
  r.Records = reader.ValuesFound();
  return true;
}

QByteArray ViewFileText(const TViewTables &tables) {
  QByteArrayList values;
  // The order here is the same page-major order that ReadViewFile uses, so writing a file and
  // reading it back restores the same tables.
  for (const TViewPage &page : tables.Pages)
    for (int slot : page) values << QByteArray::number(slot);
  return TableValuesText(values);
}

bool WriteViewFile(const QString &path, const TViewTables &tables, QString *why) {
  return WriteWholeFile(path, ViewFileText(tables), why);
}

TTransferPlan ReadViewTablesPlan(TViewTables &tables) {
  TTransferPlan plan = ViewPlan();
  for (int p = 0; p < kPageCount; ++p) {
    // The block captures tables by reference and overwrites one page when its answer arrives.
    // Pages whose answers never come keep their previous contents.
    TTransferBlock block = ReadBlock(ViewReadCommand(p), [&tables, p](const QByteArray &answer) {
      tables.Pages[size_t(p)] = DecodeViewPage(answer);
    });
    block.Check = IsViewPageAnswer;
    plan.Blocks << block;
  }
  return plan;
}

TTransferPlan SendViewTablesPlan(const TViewTables &tables) {
  TTransferPlan plan = ViewPlan();
  for (int p = 0; p < kPageCount; ++p) {
    plan.Blocks << WriteBlock(ViewWriteCommand(p, tables.Pages[size_t(p)]), true);
    // Each page write is followed by its own closing write of Cmd::kCloseViewPage.
    TTransferBlock closing = WriteBlock(Cmd::kCloseViewPage);
    closing.Step = false;
    plan.Blocks << closing;
  }
  return plan;
}
