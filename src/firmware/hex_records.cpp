#include "firmware/hex_records.h"
#include "common/text_helpers.h"
#include "firmware/bootloader_protocol.h"
#include "firmware/firmware_texts.h"
#include "link/settings.h"
#include <QFileInfo>

namespace {
int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

QByteArray Hex2(unsigned v) { return HexByte(v & 0xFF); }

// Record types beyond data and end that common linkers write. The bootloader takes none of
// them; they are accepted only where they change nothing for a 64 KiB program.
constexpr int kSegmentBase = 0x02; // extended segment address: base = value * 16
constexpr int kSegmentStart = 0x03; // start segment address (CS:IP)
constexpr int kLinearBase = 0x04;   // extended linear address: base = value * 65536
constexpr int kLinearStart = 0x05;  // start linear address (EIP)

// Data bytes a record of the type carries, -1 for a type not accepted at all.
int TypeByteCount(int type) {
  switch (type) {
  case kSegmentBase:
  case kLinearBase: return 2;
  case kSegmentStart:
  case kLinearStart: return 4;
  default: return -1;
  }
}

// Why a non-blank line is not a good record (empty when it is one). Fills the record's
// type and address range.
QByteArray RecordProblem(const QByteArray &line, int &type, int &first, int &length) {
  if (!line.startsWith(':')) return FirmwareText(kFwNoColon);
  for (qsizetype i = 1; i < line.size(); ++i)
    if (HexDigit(line[i]) < 0) {
      const char c = line[i];
      const QByteArray shown = uchar(c) < 32 ? "\\x" + Hex2(uchar(c)) : QByteArray(1, c);
      return FirmwareText(kFwNotHex, {shown, QByteArray::number(i + 1)});
    }
  // ":" + count, address (2 bytes), type, checksum: 11 characters at least.
  if (line.size() < 11) return FirmwareText(kFwTooShort);
  QByteArray bytes;
  for (qsizetype i = 1; i + 1 < line.size(); i += 2)
    bytes += char(HexDigit(line[i]) * 16 + HexDigit(line[i + 1]));
  const int count = uchar(bytes[0]);
  if (line.size() != 11 + 2 * count) return FirmwareText(kFwLength, {Hex2(count)});
  const uint8_t expected = IntelChecksum(bytes.left(bytes.size() - 1));
  if (uchar(bytes.back()) != expected)
    return FirmwareText(kFwChecksum, {Hex2(uchar(bytes.back())), Hex2(expected)});
  type = uchar(bytes[3]);
  first = uchar(bytes[1]) * 256 + uchar(bytes[2]);
  length = count;
  if (type == Boot::kEndRecord && count != 0) return FirmwareText(kFwEndData);
  if (type != Boot::kDataRecord && type != Boot::kEndRecord) {
    const int expectedCount = TypeByteCount(type);
    if (expectedCount < 0) return FirmwareText(kFwType, {Hex2(type)});
    if (count != expectedCount)
      return FirmwareText(kFwTypeLength, {Hex2(type), Hex2(count), Hex2(expectedCount)});
    // A base other than 0 puts the following data past the instrument's 64 KiB. A start
    // address means nothing to the bootloader.
    const int base = uchar(bytes[4]) * 256 + uchar(bytes[5]);
    if ((type == kSegmentBase || type == kLinearBase) && base != 0)
      return FirmwareText(kFwBase, {Hex2(type), Hex2(base >> 8) + Hex2(base)});
    return {};
  }
  if (type == Boot::kDataRecord && first + count > Boot::kMemorySize)
    return FirmwareText(kFwAddress, {QByteArray::number(first, 16).toUpper().rightJustified(4, '0'),
                                     QByteArray::number(first + count - 1, 16).toUpper()});
  return {};
}
} // namespace

TFirmwareNames FirmwareNames(const QString &hexPath) {
  TFirmwareNames n;
  const QFileInfo info(hexPath);
  n.HexName = info.fileName().toLocal8Bit();
  QString folder = hexPath.left(hexPath.size() - info.fileName().size());
  if (!folder.isEmpty() && !folder.endsWith('/')) folder += '/';
  n.HexFolder = folder;
  const qsizetype dot = n.HexName.indexOf('.');
  n.BinName = (dot < 0 ? n.HexName : n.HexName.left(dot)) + ".BIN";
  n.BinPath = ResolvePathCase(folder + QString::fromLocal8Bit(n.BinName));
  return n;
}

QByteArrayList SplitLines(const QByteArray &text) {
  QByteArrayList lines;
  qsizetype start = 0;
  for (qsizetype i = 0; i < text.size(); ++i) {
    if (text[i] != '\r' && text[i] != '\n') continue;
    lines << text.mid(start, i - start);
    if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
    start = i + 1;
  }
  if (start < text.size()) lines << text.mid(start);
  return lines;
}

uint8_t IntelChecksum(const QByteArray &bytes) {
  unsigned sum = 0;
  for (char c : bytes) sum += uchar(c);
  return uint8_t((0x100 - (sum & 0xFF)) & 0xFF);
}

QByteArray CheckHexLines(const QByteArrayList &lines, const QByteArray &fileName) {
  auto problem = [&fileName](qsizetype index, const QByteArray &what) {
    return FirmwareText(kFwLineProblem, {fileName, QByteArray::number(index + 1), what});
  };
  if (lines.isEmpty()) return FirmwareText(kFwFileEmpty, {fileName});
  qsizetype endAt = -1;
  for (qsizetype i = 0; i < lines.size(); ++i) {
    const QByteArray &line = lines[i];
    if (!HasText(line)) continue; // blank lines are never sent
    if (endAt >= 0) return problem(i, FirmwareText(kFwAfterEnd));
    int type = -1, first = 0, length = 0;
    const QByteArray what = RecordProblem(line, type, first, length);
    if (!what.isEmpty()) return problem(i, what);
    if (type == Boot::kEndRecord) endAt = i;
  }
  // The merge replaces the last line with the BIN records: it must be the end record.
  if (endAt != lines.size() - 1) return problem(lines.size() - 1, FirmwareText(kFwNoEnd));
  return {};
}

QByteArrayList BootloaderLines(const QByteArrayList &lines) {
  QByteArrayList kept;
  for (const QByteArray &line : lines) {
    // Checked lines: ":" count(2) address(4) type(2) ...; blank lines stay as they are.
    const int type = line.size() >= 9 ? HexDigit(line[7]) * 16 + HexDigit(line[8]) : -1;
    if (TypeByteCount(type) < 0) kept << line;
  }
  return kept;
}

QByteArrayList BinRecords(const QByteArray &image) {
  QByteArrayList records;
  for (qsizetype offset = 0; offset < image.size() && offset < Boot::kMemorySize; offset += 16) {
    QByteArray block = image.mid(offset, 16);
    block.append(QByteArray(16 - block.size(), char(0xFF)));
    if (block.count(char(0xFF)) == 16) continue;
    QByteArray bytes;
    bytes += char(0x10);
    bytes += char(offset >> 8);
    bytes += char(offset & 0xFF);
    bytes += char(Boot::kDataRecord);
    bytes += block;
    bytes += char(IntelChecksum(bytes));
    records << ":" + bytes.toHex().toUpper();
  }
  return records;
}

QByteArray RecordWireBytes(const QByteArray &line) {
  QByteArray wire(1, char(Boot::kRecordMark));
  for (qsizetype i = 1; i < line.size(); i += 2) wire += char(uint8_t(ParseInt("$" + line.mid(i, 2))));
  return wire;
}
