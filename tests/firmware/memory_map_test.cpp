// The memory map listing: groups by fixed columns and name prefix, the three summary lines,
// and what a damaged map file gives.
#include "firmware/memory_map.h"
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <sys/stat.h>

namespace {
// A symbol line: address in columns 22-27, name from column 29.
QByteArray Symbol(const QByteArray &address, const QByteArray &name) {
  // 21 blanks, then the address right-justified in 6 columns, then a blank, so the name starts in
  // column 29.
  return QByteArray(21, ' ') + address.rightJustified(6, ' ') + " " + name;
}

// The symbol-like line before the "  Symbol table" header must be ignored by the builder.
QByteArrayList MapWith(const QByteArrayList &symbols) {
  QByteArrayList lines = {"Linker map", Symbol("0100", "f_data_before_table"), "",
                          "  Symbol table of zeduduze"};
  return lines + symbols;
}
} // namespace

// The groups are found by name prefix. f_code spans 0..7FFF, which is 32768 bytes, and f_codex
// joins that group. f_area spans 1000..13E7, which is 1000 bytes, and f_data spans 400..4FF, which
// is 256 bytes. The data total is 1000 + 256 + 768 stack = 2024, and the free figure is 8192 -
// 2024 = 6168. The symbol "other" is in no group.
TEST(MemoryMap, GroupsAndTotals) {
  const TMemoryMap map = BuildMemoryMap(
      MapWith({Symbol("0400", "f_data_start"), Symbol("04FF", "f_data_end"), Symbol("1000", "f_area_a"),
               Symbol("13E7", "f_area_b"), Symbol("  0020", "io_port"), Symbol("0000", "f_codex"),
               Symbol("7FFF", "f_code_end"), Symbol("0003", "inttbl"), Symbol("ABCD", "other")}),
      "m.map");
  EXPECT_TRUE(map.Warnings.isEmpty()) << map.Warnings.join('\n').constData();
  EXPECT_EQ(map.Listing, (QByteArrayList {
                             "f_code    $00000000 - $00007FFF  32768 Byte",
                             "io_       $00000020 - $00000020      1 Byte",
                             "inttbl    $00000003 - $00000003      1 Byte",
                             "f_area    $00001000 - $000013E7   1000 Byte",
                             "f_data    $00000400 - $000004FF    256 Byte",
                             "Stack                              768 Byte",
                             "Daten gesamt                      2024 Byte",
                             "Daten frei                        6168 Byte",
                         }));
  EXPECT_EQ(map.DataFree, 6168);
}

TEST(MemoryMap, DataAboveTheMemoryGivesNegativeFree) {
  const TMemoryMap map =
      BuildMemoryMap(MapWith({Symbol("0000", "f_area"), Symbol("1FFF", "f_area_end")}), "m");
  // The total is 8192 + 768 stack against 8192 bytes of memory, so the free figure comes out as
  // -768.
  EXPECT_EQ(map.DataTotal, 8192 + 768);
  EXPECT_EQ(map.Listing.back(), "Daten frei                        -768 Byte");
}

TEST(MemoryMap, DamagedFilesGiveAListingAndSayWhatIsWrong) {
  // No symbol table: every group is empty.
  TMemoryMap map = BuildMemoryMap({"just text", Symbol("0400", "f_data")}, "m.map");
  EXPECT_EQ(map.Warnings, QByteArrayList {"m.map: no line starts with \"  Symbol table \""});
  EXPECT_EQ(map.Listing[4], "f_data    $00000001 - $00000000      0 Byte");
  EXPECT_EQ(map.Listing[6], "Daten gesamt                       768 Byte");

  // Non-hex addresses are left out (read as 0 they would stretch the group to address 0);
  // short lines cannot hold a symbol.
  map = BuildMemoryMap(MapWith({Symbol("0400", "f_data"), Symbol("04GG", "f_data_x"), Symbol("", "f_data_y"),
                                "short", Symbol("04FF", "f_data_z")}),
                       "m.map");
  // With the bad lines skipped, f_data still spans 0400 to 04FF.
  EXPECT_EQ(map.Listing[4], "f_data    $00000400 - $000004FF    256 Byte");
  EXPECT_EQ(map.Warnings,
            (QByteArrayList {"1 lines after the symbol table are too short to hold a symbol",
                             "line 6: the address \"04GG\" is not hexadecimal; the line is left out",
                             "line 7: the address \"\" is not hexadecimal; the line is left out"}));
  // Lines before the symbol table never count.
  EXPECT_EQ(map.Listing[4].left(10), "f_data    ");
}

TEST(MemoryMap, EveryLineEndsInTheSameColumn) {
  // FFFFFF is the widest 6-digit address, and even then every listing line is 43 characters.
  const TMemoryMap map = BuildMemoryMap(MapWith({Symbol("FFFFFF", "f_code")}), "m");
  for (const QByteArray &line : map.Listing) EXPECT_EQ(line.size(), 43) << line.constData();
}

TEST(MemoryMap, OnlyRegularFilesAreRead) {
  QTemporaryDir dir;
  const QString pipe = dir.path() + "/p.map";
  ASSERT_EQ(::mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
  QByteArrayList lines;
  QByteArray error;
  // A pipe is refused with a reason, and a missing file gives an error that starts with its name.
  EXPECT_FALSE(ReadMapFile(pipe, lines, error)); // and does not wait for a writer
  EXPECT_EQ(error, "p.map: is not a regular file (a pipe)");
  EXPECT_FALSE(ReadMapFile(dir.path() + "/none.map", lines, error));
  EXPECT_TRUE(error.startsWith("none.map: "));
}
