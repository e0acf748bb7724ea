/*
 * Turns the lines of a linker map file into a memory usage listing. ReadMapFile reads the file
 * with a size cap and splits it into lines. BuildMemoryMap looks for the symbol table mark, then
 * reads each later line's address and name at fixed columns and widens the group whose prefix the
 * name starts with so that it covers that address. Warnings gathered on the way never stop the
 * listing: a group with no symbol lists a size of 0.
 */
#include "firmware/memory_map.h"
#include "common/regular_file.h"
#include "common/text_helpers.h"
#include "firmware/firmware_texts.h"
#include "firmware/hex_records.h"
#include <QFileInfo>

namespace {
// Fixed columns, counted from 1: address 22-27, name from 29 on.
constexpr int kAddressColumn = 22;
// Six characters, so the address field runs over columns 22 to 27.
constexpr int kAddressWidth = 6;
constexpr int kNameColumn = 29;
constexpr int kMaxWarningsListed = 10;

// Empty text fails, so a blank address field counts as bad instead of reading as 0.
bool IsHexText(const QByteArray &text) {
  if (text.isEmpty()) return false;
  for (char c : text)
    if (!((c >= '0' && c <= '9') || (c >= 'A' && c <= 'F') || (c >= 'a' && c <= 'f'))) return false;
  return true;
}

QByteArray GroupLine(const TMapGroup &g) {
  return PadRightCut(g.Prefix, 10) + HexLong(g.Lowest) + " - " + HexLong(g.Highest) + " " +
         IntToStrWidth(g.Size(), 6) + " Byte";
}

QByteArray SummaryLine(const QByteArray &label, qint64 bytes) {
  return PadRightCut(label, 32) + IntToStrWidth(bytes, 6) + " Byte";
}
} // namespace

TMemoryMap BuildMemoryMap(const QByteArrayList &lines, const QByteArray &fileName) {
  TMemoryMap map;
  for (const QByteArray &prefix : kMapGroups) map.Groups.append({prefix});

  // Only the first line with the mark counts. Without one, the loop below starts at lines.size()
  // and reads nothing, so every group stays empty.
  qsizetype start = -1;
  for (qsizetype i = 0; i < lines.size() && start < 0; ++i)
    if (lines[i].startsWith(kSymbolTableMark)) start = i;
  if (start < 0) map.Warnings << FirmwareText(kFwNoSymbolTable, {fileName});

  QByteArrayList badAddresses;
  int shortLines = 0;
  for (qsizetype i = start < 0 ? lines.size() : start; i < lines.size(); ++i) {
    const QByteArray &line = lines[i];
    // The mark line itself and blank lines are not counted; every other short line adds to one
    // warning.
    if (line.size() < kNameColumn) {
      if (i != start && HasText(line)) ++shortLines;
      continue;
    }
    const QByteArray name = line.mid(kNameColumn - 1);
    TMapGroup *group = nullptr;
    // Every group is tried and the last match wins, so a name matching two prefixes goes to the
    // one later in kMapGroups.
    for (TMapGroup &g : map.Groups)
      if (name.startsWith(g.Prefix)) group = &g;
    if (!group) continue;
    const QByteArray text = TrimSpaces(line.mid(kAddressColumn - 1, kAddressWidth));
    if (!IsHexText(text)) {
      // Read as 0 it would stretch the group down to address 0: leave the line out.
      badAddresses << FirmwareText(kFwMapAddress, {QByteArray::number(i + 1), text});
      continue;
    }
    const qint64 address = ParseInt("$" + text);
    // Highest < Lowest holds only for the starting pair 1/0; afterwards Lowest <= Highest always.
    // Symbols at 4096 and 4351 give Lowest 4096, Highest 4351 and Size 256.
    if (group->Highest < group->Lowest) { // the group's first symbol
      group->Lowest = group->Highest = address;
    } else {
      group->Lowest = std::min(group->Lowest, address);
      group->Highest = std::max(group->Highest, address);
    }
  }
  if (shortLines > 0) map.Warnings << FirmwareText(kFwMapShortLines, {QByteArray::number(shortLines)});
  // At most ten bad addresses are named. With 13 bad lines, ten are listed and one more line
  // reports the other 3.
  map.Warnings += badAddresses.mid(0, kMaxWarningsListed);
  if (badAddresses.size() > kMaxWarningsListed)
    map.Warnings << FirmwareText(kFwMapMore, {QByteArray::number(badAddresses.size() - kMaxWarningsListed)});

  qint64 area = 0, data = 0;
  for (const TMapGroup &g : map.Groups) {
    map.Listing << GroupLine(g);
    if (g.Prefix == "f_area") area = g.Size();
    if (g.Prefix == "f_data") data = g.Size();
  }
  // For example, f_area 2000 and f_data 3000 give a DataTotal of 5768 and a DataFree of 8192 -
  // 5768 = 2424.
  map.DataTotal = area + data + kStackBytes;
  map.DataFree = kDataMemoryBytes - map.DataTotal;
  map.Listing << SummaryLine("Stack", kStackBytes) << SummaryLine("Daten gesamt", map.DataTotal)
              << SummaryLine("Daten frei", map.DataFree);
  return map;
}

bool ReadMapFile(const QString &path, QByteArrayList &lines, QByteArray &error) {
  // Cleared first, so a failed read leaves no lines. The error names the size limit when the file
  // is too big, and otherwise carries the reason text.
  lines.clear();
  const QByteArray name = QFileInfo(path).fileName().toLocal8Bit();
  // Only regular files: opening a pipe or a device would wait for a writer. Only what the
  // file holds is allocated.
  QByteArray text;
  QString why;
  if (!ReadRegularFile(path, kMaxMapFileBytes, text, &why)) {
    error = IsTooLargeReason(why) ? FirmwareText(kFwFileTooBig, {name, QByteArray::number(kMaxMapFileBytes)})
                                  : FirmwareText(kFwFileUnreadable, {name, why.toLocal8Bit()});
    return false;
  }
  lines = SplitLines(text);
  return true;
}
