/*
 * The catalogue's texts live in fixed-size constexpr arrays of string_view, each wrapped by a
 * TTextTable that holds only a pointer and a count, so every table is built at compile time with
 * no heap use. At copies one entry into a QByteArray and gives an empty one for a code outside the
 * table; Rows prefixes the entries in code order for list boxes. Decimals per code sit in a
 * separate array read through QuantityDecimals, which checks the code first.
 */
#include "common/quantity_catalogue.h"

#include <algorithm>

namespace {

// Windows-1252 degree sign, kept as its own literal so no following letter can extend the escape.
#define VT_DEG "\xB0"

// The first 16 entries follow the basic quantities, so Lambda (code 13) has 2 and O2 (code 3) has
// 1, matching the "0.00" and "0.0" in the templates; every gas code from 16 on shows 0 decimals.
constexpr int kDecimals[kQuantityCount] = {
    1, 0, 2, 1, 0, 0, 0, 0, 0, 2, 1, 1, 1, 2, 0, 1, // TAir .. TTau
    0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
};

// Covers all 36 codes, so the printer-only codes 34 and 35 have labels too.
constexpr std::string_view kLabels[kQuantityLineCount] = {
    "TAir  " VT_DEG "C ", "TGas  " VT_DEG "C ", "P     hPa",   "O2    V% ",   "CO    ppm",
    "NO    ppm",          "SO2   ppm",          "NO2   ppm",   "H2S   ppm",   "HC    V% ",
    "CO2   V% ",          "Qa     % ",          "Eta    % ",   "Lambda   ",   "NOx   ppm",
    "TTau  " VT_DEG "C ", "CO    mg/m3",        "NO    mg/m3", "SO2   mg/m3", "NO2   mg/m3",
    "H2S   mg/m3",        "NOx   mg/m3",        "CO    mg*  ", "NO    mg*  ", "SO2   mg*  ",
    "NO2   mg*  ",        "H2S   mg*  ",        "NOx   mg*  ", "CO-0  ppm  ", "NO-0  ppm  ",
    "SO2-0 ppm  ",        "NO2-0 ppm  ",        "H2S-0 ppm  ", "NOx-0 ppm  ", "SPACE",
    "-----------",
};

// The instrument's display spells Lambda "Lmbda" here, one character wider than the rest.
constexpr std::string_view kShortTemplates[kQuantityCount] = {
    "TAir   0.0 " VT_DEG "C ", "TGas     0 " VT_DEG "C ", "P     0.00 hPa", "O2     0.0 V% ",
    "CO       0 ppm",          "NO       0 ppm",          "SO2      0 ppm", "NO2      0 ppm",
    "H2S      0 ppm",          "HC    0.00 V% ",          "CO2    0.0 V% ", "Qa     0.0  % ",
    "Eta    0.0  % ",          "Lmbda  0.00    ",         "NOx      0 ppm", "TTau   0.0 " VT_DEG "C ",
    "CO       0 mg ",          "NO       0 mg ",          "SO2      0 mg ", "NO2      0 mg ",
    "H2S      0 mg ",          "NOx      0 mg ",          "CO       0 mg*", "NO       0 mg*",
    "SO2      0 mg*",          "NO2      0 mg*",          "H2S      0 mg*", "NOx      0 mg*",
    "CO-0     0 ppm",          "NO-0     0 ppm",          "SO2-0    0 ppm", "NO2-0    0 ppm",
    "H2S-0    0 ppm",          "NOx-0    0 ppm",
};

// Also 36 entries: code 34 is all blanks and code 35 all dashes, each as wide as the later lines.
constexpr std::string_view kWideTemplates[kQuantityLineCount] = {
    "TAir          0.0 " VT_DEG "C ", "TGas            0 " VT_DEG "C ", "P            0.00 hPa",
    "O2            0.0 V% ",          "CO              0 ppm",          "NO              0 ppm",
    "SO2             0 ppm",          "NO2             0 ppm",          "H2S             0 ppm",
    "HC           0.00 V% ",          "CO2           0.0 V% ",          "Qa            0.0  % ",
    "Eta           0.0  % ",          "Lambda       0.00    ",          "NOx             0 ppm",
    "TTau          0.0 " VT_DEG "C ", "CO              0 mg/m3",        "NO              0 mg/m3",
    "SO2             0 mg/m3",        "NO2             0 mg/m3",        "H2S             0 mg/m3",
    "NOx             0 mg/m3",        "CO              0 mg*  ",        "NO              0 mg*  ",
    "SO2             0 mg*  ",        "NO2             0 mg*  ",        "H2S             0 mg*  ",
    "NOx             0 mg*  ",        "CO-0            0 ppm  ",        "NO-0            0 ppm  ",
    "SO2-0           0 ppm  ",        "NO2-0           0 ppm  ",        "H2S-0           0 ppm  ",
    "NOx-0           0 ppm  ",        "                       ",        "-----------------------",
};

// The instrument's own signal list: it differs from the labels in trailing blanks and reads
// "O2   mg* " at code 24. Kept as the instrument shows it.
constexpr std::string_view kAnalogSignalTexts[kQuantityCount] = {
    "TAir  " VT_DEG "C ", "TGas  " VT_DEG "C", "P     hPa",   "O2    V%",    "CO    ppm",
    "NO    ppm",          "SO2   ppm",         "NO2   ppm",   "H2S   ppm",   "HC    V% ",
    "CO2   V% ",          "Qa     % ",         "Eta    % ",   "Lambda   ",   "NOx   ppm",
    "TTau  " VT_DEG "C ", "CO    mg/m3",       "NO    mg/m3", "SO2   mg/m3", "NO2   mg/m3",
    "H2S   mg/m3",        "NOx   mg/m3",       "CO    mg* ",  "NO    mg*  ", "O2   mg* ",
    "NO2   mg*",          "H2S   mg*",         "NOx   mg*",   "CO-0  ppm ",  "NO-0  ppm",
    "SO2-0 ppm ",         "NO2-0 ppm",         "H2S-0 ppm",   "NOx-0 ppm",
};

// Indexed by gas row (0 CO .. 5 NOx) rather than by quantity code.
constexpr std::string_view kGasTripleLines[kGasCount] = {
    "CO         0    0    0 ", "NO         0    0    0 ", "SO2        0    0    0 ",
    "NO2        0    0    0 ", "H2S        0    0    0 ", "NOx        0    0    0 ",
};

// Same gas-row order as GasTripleLines, so one row index picks a line from both.
constexpr std::string_view kGasHeadings[kGasCount] = {
    "CO   ppm mg mg*", "NO   ppm mg mg*", "SO2  ppm mg mg*",
    "NO2  ppm mg mg*", "H2S  ppm mg mg*", "NOx  ppm mg mg*",
};

#undef VT_DEG

} // namespace

// constinit demands constant initialisation, so other statics may read these tables during
// start-up whatever the order of initialisation across files.
constinit const TTextTable QuantityLabels {kLabels};
constinit const TTextTable QuantityShortTemplates {kShortTemplates};
constinit const TTextTable QuantityWideTemplates {kWideTemplates};
constinit const TTextTable AnalogSignalTexts {kAnalogSignalTexts};
constinit const TTextTable GasTripleLines {kGasTripleLines};
constinit const TTextTable GasHeadings {kGasHeadings};

// For example, code 13 gives 2, while 34 (blank line) or 255 (empty position) gives 0 without
// touching the array.
int QuantityDecimals(int code) { return IsQuantityCode(code) ? kDecimals[code] : 0; }

QByteArray TTextTable::At(int code) const {
  // Codes outside 0..count-1, such as 255 for an empty position, give an empty text.
  if (!Has(code)) return QByteArray();
  const std::string_view item = items_[code];
  return QByteArray(item.data(), qsizetype(item.size()));
}

QList<QByteArray> TTextTable::Rows(const QByteArray &prefix, int count) const {
  QList<QByteArray> rows;
  // Clamping keeps the loop inside the table: Rows(prefix, 40) on the 36 labels gives 36 rows, and
  // a negative count gives none.
  const int n = std::clamp(count, 0, count_);
  rows.reserve(n);
  for (int code = 0; code < n; ++code) rows.append(prefix + At(code));
  return rows;
}
