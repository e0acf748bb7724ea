#pragma once
// The measured quantity catalogue: the codes the instrument's configurable lists use for
// measured values (online data set, view and printer tables, analog outputs, online display)
// and the constant text tables that show a code as the instrument would. Texts are 8-bit
// Windows-1252 ("°" is byte 0xB0); the zero digits in the templates are placeholders that the
// previews draw unchanged.
#include <QByteArray>
#include <QList>
#include <string_view>

// --- Codes -------------------------------------------------------------------------------
// 0..15 basic quantities (TAir, TGas, P, O2, CO, NO, SO2, NO2, H2S, HC, CO2, Qa, Eta, Lambda,
// NOx, TTau); 16..21 the six gases in mg/m3; 22..27 in mg*; 28..33 the "-0" values in ppm.
constexpr int kQuantityCount = 34;         // codes 0..33 are measured quantities
constexpr int kQuantityBlankLine = 34;     // printer tables only: a blank line ("SPACE")
constexpr int kQuantitySeparatorLine = 35; // printer tables only: a line of "-"
constexpr int kQuantityLineCount = 36;     // codes 0..35
constexpr int kQuantityEmpty = 255;        // an empty position in every list

// The six gases in the order CO, NO, SO2, NO2, H2S, NOx; the row index of the gas tables.
constexpr int kGasCount = 6;

inline bool IsQuantityCode(int code) { return code >= 0 && code < kQuantityCount; }

// Decimals the instrument shows for a quantity (and that its templates show); 0 for a code
// outside 0..33.
int QuantityDecimals(int code);

// --- Text tables -----------------------------------------------------------------------
// A read-only list of texts indexed by code (or gas row). Lookups never leave the table: a
// code outside it gives an empty text, and the caller decides what to show instead.
class TTextTable {
public:
  template <int N> constexpr TTextTable(const std::string_view (&items)[N]) : items_(items), count_(N) {}

  constexpr int Count() const { return count_; }
  constexpr bool Has(int code) const { return code >= 0 && code < count_; }
  QByteArray At(int code) const;
  QByteArray operator[](int code) const { return At(code); }
  // prefix + entry for codes 0 .. count - 1 (count limited to the table): the rows of a list
  // box whose row index is the code.
  QList<QByteArray> Rows(const QByteArray &prefix, int count) const;

private:
  const std::string_view *items_;
  int count_;
};

// Name and unit for list boxes; codes 0..35 (9 characters for 0..15, 11 for 16..35 except
// "SPACE" at 34).
extern const TTextTable QuantityLabels;
// Narrow preview line of the view tables; codes 0..33, 14 characters (15 for Lambda).
extern const TTextTable QuantityShortTemplates;
// Printout preview line of the printer tables; codes 0..35, 21 characters for 0..15, 23 after.
extern const TTextTable QuantityWideTemplates;
// Signal list of the analog outputs; codes 0..33 (the list index is the code).
extern const TTextTable AnalogSignalTexts;

// Gas name with zero placeholders in the columns ppm, mg and mg*; gas rows 0..5, 23 characters.
extern const TTextTable GasTripleLines;
// The list entry standing for a gas row; gas rows 0..5, 15 characters.
extern const TTextTable GasHeadings;
