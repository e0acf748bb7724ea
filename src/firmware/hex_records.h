#pragma once
// The firmware's files: an Intel HEX file (the program) and a binary file beside it,
// merged into one list of Intel HEX record lines. Pure functions: bytes in, lines and
// messages out; nothing here touches the port.
#include <QByteArray>
#include <QByteArrayList>
#include <QString>
#include <cstdint>

// HEX name, HEX folder, BIN name and BIN path of a HEX path. The BIN name is the HEX
// name up to its first "." followed by ".BIN"; an existing file of that name in any
// letter case is found.
struct TFirmwareNames {
  QByteArray HexName;
  QString HexFolder; // with a trailing separator
  QByteArray BinName;
  QString BinPath;
};
TFirmwareNames FirmwareNames(const QString &hexPath);

// Largest HEX file read: 64 KiB of data in one-byte records is under 1 MiB of text.
inline constexpr qint64 kMaxHexFileBytes = 4 * 1024 * 1024;
// The instrument's memory: a larger BIN file would not fit.
inline constexpr qint64 kMaxBinFileBytes = 65536;

// Splits text into lines as a text editor does: CR LF, LF or CR end a line; the end of the
// last line adds no empty line after it.
QByteArrayList SplitLines(const QByteArray &text);

// Checks the lines of a HEX file before anything is sent: every line that is not blank
// must be one Intel HEX record (":", hex pairs, byte count matching the length, checksum,
// type 00 or 01, data inside 64 KiB), and the last line must be the end record with
// nothing after it. Address records as linkers write them are accepted where they change
// nothing: a base (types 02 and 04) of 0, a start address (types 03 and 05). Returns the empty text when all is well, else a message naming the
// file and the line.
QByteArray CheckHexLines(const QByteArrayList &lines, const QByteArray &fileName);

// The lines of a checked HEX file without its address records (types 02 to 05): the
// bootloader takes data and end records only.
QByteArrayList BootloaderLines(const QByteArrayList &lines);

// The two's complement of the low 8 bits of the sum of the bytes (the Intel HEX rule).
uint8_t IntelChecksum(const QByteArray &bytes);

// The records for a BIN image: one per 16 bytes at offsets 0, 16, 32 ... below the size,
// a short last block filled with 0xFF, blocks of sixteen 0xFF bytes left out. No end
// record.
QByteArrayList BinRecords(const QByteArray &image);

inline const QByteArray kEndRecordLine = ":00000001FF";

// What goes on the wire for one record line: ":" and one byte per pair of characters
// after it (a last single character forms a pair of its own).
QByteArray RecordWireBytes(const QByteArray &line);
