#pragma once
// The memory map listing: how much of the instrument's memory the firmware's code and
// data groups use, read from the linker map file by fixed columns. Pure functions.
#include <QByteArray>
#include <QByteArrayList>
#include <QString>

// Symbol groups by name prefix, in listing order.
inline const QByteArrayList kMapGroups = {"f_code", "io_", "inttbl", "f_area", "f_data"};
inline constexpr int kStackBytes = 768;
inline constexpr int kDataMemoryBytes = 8192;
// The line where the symbols start begins with this.
inline const QByteArray kSymbolTableMark = "  Symbol table ";
// Largest map file read.
inline constexpr qint64 kMaxMapFileBytes = 64 * 1024 * 1024;

struct TMapGroup {
  QByteArray Prefix;
  qint64 Lowest = 1; // 1 and 0 when no symbol matched
  qint64 Highest = 0;
  qint64 Size() const { return Highest >= Lowest ? Highest - Lowest + 1 : 0; }
};

struct TMemoryMap {
  QList<TMapGroup> Groups; // in the order of kMapGroups
  qint64 DataTotal = 0;    // f_area + f_data + stack
  qint64 DataFree = 0;     // may be negative
  QByteArrayList Listing;  // the eight lines
  QByteArrayList Warnings; // what was wrong with the file; the listing is made anyway
};

// Measures the groups in the lines of a map file and builds the listing.
TMemoryMap BuildMemoryMap(const QByteArrayList &lines, const QByteArray &fileName);

// Reads the map file; false with the message in error when it cannot be read.
bool ReadMapFile(const QString &path, QByteArrayList &lines, QByteArray &error);
