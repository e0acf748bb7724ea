// The constant text tables of the measured quantity catalogue: exact bytes, the instrument's odd
// entries, agreement between the tables, and lookups outside the tables.
#include "common/quantity_catalogue.h"
#include "common/text_helpers.h"

#include <gtest/gtest.h>

#include <climits>

namespace {

// Length of every entry, by code, as the instrument shows it.
TEST(QuantityCatalogueTest, EntryLengths) {
  // Each row pairs a table with its expected entry count and a function giving the byte length of
  // each code's entry. The name only labels the failure output.
  const struct {
    const char *name;
    const TTextTable &table;
    int count;
    int (*length)(int code);
  } tables[] = {
      {"QuantityLabels", QuantityLabels, 36, [](int c) { return c == 34  ? 5
                                                                : c < 16 ? 9
                                                                         : 11; }},
      {"QuantityShortTemplates", QuantityShortTemplates, 34, [](int c) { return c == 13 ? 15 : 14; }},
      {"QuantityWideTemplates", QuantityWideTemplates, 36, [](int c) { return c < 16 ? 21 : 23; }},
      {"AnalogSignalTexts", AnalogSignalTexts, 34,
       [](int c) {
         // The analog texts mostly keep the label lengths, but the codes they spell differently
         // have their own lengths. These match the texts in the analog signal test: code 1, "TGas
         // °C", is 8 bytes because the degree sign is one byte, and code 22, "CO    mg* ", is 10.
         switch (c) {
         case 1:
         case 3: return 8;
         case 22:
         case 28:
         case 30: return 10;
         case 23: return 11;
         case 24:
         case 25:
         case 26:
         case 27:
         case 29:
         case 31:
         case 32:
         case 33: return 9;
         // Every other code has the label's length: 9 bytes for codes below 16 and 11 bytes from
         // 16 up.
         default: return c < 16 ? 9 : 11;
         }
       }},
      {"GasTripleLines", GasTripleLines, 6, [](int) { return 23; }},
      {"GasHeadings", GasHeadings, 6, [](int) { return 15; }},
  };
  // The count is an ASSERT, so a table of the wrong size ends the whole test before its per-code
  // lengths are checked against a count it does not have.
  for (const auto &t : tables) {
    ASSERT_EQ(t.table.Count(), t.count) << t.name;
    // Codes run from 0 to count - 1. The name and the code in the message identify the failing
    // entry.
    for (int code = 0; code < t.count; ++code)
      EXPECT_EQ(t.table.At(code).size(), t.length(code)) << t.name << " code " << code;
  }
}

// Entries that do not follow the pattern of their neighbours, byte for byte.
TEST(QuantityCatalogueTest, OddEntries) {
  // Each case is one table entry and its exact bytes, with trailing blanks and padding.
  const struct {
    const TTextTable &table;
    int code;
    QByteArray text;
  } cases[] = {
      {QuantityShortTemplates, 13, "Lmbda  0.00    "},
      {QuantityLabels, 13, "Lambda   "},
      {QuantityWideTemplates, 13, "Lambda       0.00    "},
      {QuantityLabels, 34, "SPACE"},
      {QuantityLabels, 35, "-----------"},
      {QuantityWideTemplates, 34, QByteArray(23, ' ')},
      {QuantityWideTemplates, 35, QByteArray(23, '-')},
      {QuantityShortTemplates, 16, "CO       0 mg "},
      {QuantityShortTemplates, 22, "CO       0 mg*"},
      {QuantityWideTemplates, 28, "CO-0            0 ppm  "},
      {GasTripleLines, 2, "SO2        0    0    0 "},
      {GasHeadings, 5, "NOx  ppm mg mg*"},
  };
  // QByteArray equality compares bytes, so a missing trailing blank or one wrong padding byte
  // fails the case.
  for (const auto &c : cases) EXPECT_EQ(c.table.At(c.code), c.text) << "code " << c.code;
}

// The analog signal list is the label list except for the instrument's own spellings.
TEST(QuantityCatalogueTest, AnalogSignalTextsDifferFromLabelsOnlyWhereTheInstrumentDoes) {
  // Only these codes differ from the labels. For each one, this text replaces the label as the
  // expected analog text.
  const struct {
    int code;
    QByteArray text;
  } differing[] = {
      {1, "TGas  \xB0"
          "C"},
      {3, "O2    V%"},
      {22, "CO    mg* "},
      {24, "O2   mg* "},
      {25, "NO2   mg*"},
      {26, "H2S   mg*"},
      {27, "NOx   mg*"},
      {28, "CO-0  ppm "},
      {29, "NO-0  ppm"},
      {30, "SO2-0 ppm "},
      {31, "NO2-0 ppm"},
      {32, "H2S-0 ppm"},
      {33, "NOx-0 ppm"},
  };
  // The expected text starts as the label and is swapped when the code appears in differing. Any
  // other code must equal its label byte for byte.
  for (int code = 0; code < kQuantityCount; ++code) {
    QByteArray expected = QuantityLabels.At(code);
    for (const auto &d : differing)
      if (d.code == code) expected = d.text;
    EXPECT_EQ(AnalogSignalTexts.At(code), expected) << "code " << code;
  }
}

// "°" is the single byte 0xB0 and appears only in the temperature entries; nothing else in any
// table is outside printable ASCII.
TEST(QuantityCatalogueTest, DegreeSignIsOneWindows1252Byte) {
  const TTextTable *tables[] = {&QuantityLabels,    &QuantityShortTemplates, &QuantityWideTemplates,
                                &AnalogSignalTexts, &GasTripleLines,         &GasHeadings};
  for (const TTextTable *table : tables) {
    for (int code = 0; code < table->Count(); ++code) {
      const QByteArray text = table->At(code);
      // Only the tables with at least kQuantityCount entries are indexed by quantity code, and
      // codes 0, 1 and 15 are the temperature entries there. The six-row gas tables therefore
      // never expect the degree byte.
      const bool temperature = table->Count() >= kQuantityCount && (code == 0 || code == 1 || code == 15);
      // Temperature entries hold the 0xB0 byte exactly once, and every other entry holds none.
      EXPECT_EQ(text.count('\xB0'), temperature ? 1 : 0) << text.constData();
      // If char is signed, a byte of 0x80 or above is negative and fails the lower bound. The
      // range check therefore rejects high bytes under either signedness.
      for (char ch : text) {
        if (ch != '\xB0') {
          EXPECT_TRUE(ch >= 0x20 && ch < 0x7F) << "code " << code;
        }
      }
      // The literal is split so that the C after \xB0 is not read as more hex digits of the
      // escape.
      const QByteArray degreeC("\xB0"
                               "C");
      // The degree byte followed by C must appear in exactly the temperature entries.
      EXPECT_EQ(text.contains(degreeC), temperature) << "code " << code;
    }
  }
  // Code 15's wide template spelled out: the name column, 0.0 right-aligned in 11 columns, a
  // blank, and the unit with its padding.
  EXPECT_EQ(QuantityWideTemplates.At(15), QByteArray("TTau          0.0 \xB0"
                                                     "C "));
}

// The zero placeholder in each template shows the quantity's decimals, and a wide template is
// the label's name column, the zero right-aligned in 11 characters, a blank and the label's unit.
TEST(QuantityCatalogueTest, TemplatesAgreeWithLabelsAndDecimals) {
  // The 16 initialisers cover codes 0 to 15. Any later code takes the array's zero fill, so it
  // expects no decimals.
  const int decimals[kQuantityCount] = {1, 0, 2, 1, 0, 0, 0, 0, 0, 2, 1, 1, 1, 2, 0, 1};
  for (int code = 0; code < kQuantityCount; ++code) {
    ASSERT_EQ(QuantityDecimals(code), decimals[code]) << "code " << code;
    // Any comma in the formatted zero becomes a dot, the separator the tables use. For example, 2
    // decimals give "0.00".
    const QByteArray zero = FloatToStrFixed(0, 0, decimals[code]).replace(',', '.');
    const QByteArray label = QuantityLabels.At(code);
    // Worked case, code 13: label "Lambda   " gives "Lambda", then 11 - 4 = 7 blanks, "0.00", a
    // blank and "   ". That is "Lambda       0.00    ", 21 bytes.
    EXPECT_EQ(QuantityWideTemplates.At(code),
              label.left(6) + QByteArray(11 - zero.size(), ' ') + zero + ' ' + label.mid(6))
        << "code " << code;
    // simplified trims the ends and collapses the blank runs, so "Lmbda  0.00    " splits into
    // "Lmbda" and "0.00". The second word is the placeholder.
    const QList<QByteArray> words = QuantityShortTemplates.At(code).simplified().split(' ');
    // The ASSERT keeps words[1] from being read when the template has no second word.
    ASSERT_GE(words.size(), 2) << "code " << code;
    EXPECT_EQ(words[1], zero) << "code " << code;
  }
}

// The gas tables name the six gases in the order of the gas codes 4..8, 14 and 16..21.
TEST(QuantityCatalogueTest, GasRowsFollowTheGasCodes) {
  // Row r of both gas tables belongs to the ppm code ppmCodes[r]. The same gas name must also
  // appear at codes 16 + r, 22 + r and 28 + r.
  const int ppmCodes[kGasCount] = {4, 5, 6, 7, 8, 14};
  for (int row = 0; row < kGasCount; ++row) {
    // The gas name is the label's 6-byte name column without its blanks, for example "SO2".
    const QByteArray name = QuantityLabels.At(ppmCodes[row]).left(6).trimmed();
    // The headings give the name 5 columns and the triple lines give it 6. Row 5's heading is "NOx
    // " + "ppm mg mg*", 15 bytes.
    EXPECT_EQ(GasHeadings.At(row), PadRightCut(name, 5) + "ppm mg mg*");
    EXPECT_EQ(GasTripleLines.At(row), PadRightCut(name, 6) + "     0    0    0 ");
    EXPECT_EQ(QuantityLabels.At(16 + row).left(6).trimmed(), name);
    EXPECT_EQ(QuantityLabels.At(22 + row).left(6).trimmed(), name);
    // The third block of gas codes carries the same name with "-0" appended.
    EXPECT_EQ(QuantityLabels.At(28 + row).left(6).trimmed(), name + "-0");
  }
}

// Codes just past either end of each table, the int limits and kQuantityEmpty must all give Has
// false. Both At and operator[] must return an empty array for them.
TEST(QuantityCatalogueTest, LookupsOutsideATableAreEmpty) {
  const struct {
    const TTextTable &table;
    int code;
  } cases[] = {
      {QuantityLabels, -1},         {QuantityLabels, 36},        {QuantityLabels, kQuantityEmpty},
      {QuantityShortTemplates, 34}, {QuantityWideTemplates, 36}, {AnalogSignalTexts, 34},
      {AnalogSignalTexts, INT_MIN}, {GasTripleLines, 6},         {GasHeadings, -1},
      {GasHeadings, INT_MAX},
  };
  for (const auto &c : cases) {
    EXPECT_FALSE(c.table.Has(c.code)) << c.code;
    EXPECT_TRUE(c.table.At(c.code).isEmpty()) << c.code;
    EXPECT_TRUE(c.table[c.code].isEmpty()) << c.code;
  }
  // QuantityDecimals answers 0 for codes it does not know.
  EXPECT_EQ(QuantityDecimals(-1), 0);
  EXPECT_EQ(QuantityDecimals(kQuantityEmpty), 0);
}

TEST(QuantityCatalogueTest, RowsBuildListEntriesIndexedByCode) {
  // Rows puts the prefix in front of each entry, starting at code 0 and taking as many entries as
  // the count asks for.
  const QList<QByteArray> rows = QuantityLabels.Rows("  ", kQuantityCount);
  ASSERT_EQ(rows.size(), 34);
  // Row 0 is the prefix followed by the label "TAir  °C " as it stands, with its trailing blank.
  EXPECT_EQ(rows[0], QByteArray("  TAir  \xB0"
                                "C "));
  EXPECT_EQ(rows[33], QByteArray("  NOx-0 ppm  "));
  // A count beyond the table stops at its end, so 99 yields all 36 rows, the last of them the dash
  // entry.
  EXPECT_EQ(QuantityLabels.Rows("  ", 99).size(), 36);
  EXPECT_EQ(QuantityLabels.Rows("  ", 99).last(), QByteArray("  -----------"));
  // A negative count yields no rows at all.
  EXPECT_TRUE(GasHeadings.Rows("   ", -5).isEmpty());
  EXPECT_EQ(GasHeadings.Rows("   ", kGasCount)[3], QByteArray("   NO2  ppm mg mg*"));
}

} // namespace
