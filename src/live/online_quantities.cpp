/*
 * Holds one row per quantity code, indexed by the code itself, and looks a code up with a bounds
 * check so that a negative code or one past the table yields nullptr instead of a read past its
 * end.
 */
#include "live/online_quantities.h"

// Row k belongs to code k. Some names and units carry padding blanks, which the recorder and the
// online window strip with TrimSpaces before use.
const TOnlineQuantity OnlineQuantityTable[kOnlineQuantityCount] = {
    {"TAir",
     "\xB0"
     "C ",
     1},
    {"TGas",
     "\xB0"
     "C ",
     0},
    {"P", "hPa", 2},
    {"O2", "V% ", 1},
    {"CO", "ppm", 0},
    {"NO", "ppm", 0},
    {"SO2", "ppm", 0},
    {"NO2", "ppm", 0},
    {"H2S", "ppm", 0},
    {"HC", "V% ", 2},
    {"CO2", "V% ", 1},
    {"Qa", " % ", 1},
    {"Eta", " % ", 1},
    {"Lmbda", "    ", 2},
    {"NOx", "ppm", 0},
    {"TTau",
     "\xB0"
     "C ",
     1},
    {"CO", "mg ", 0},
    {"NO", "mg ", 0},
    {"SO2", "mg ", 0},
    {"NO2", "mg ", 0},
    {"H2S ", "mg ", 0},
    {"NOx", "mg ", 0},
    {"CO", "mg*", 0},
    {"NO", "mg*", 0},
    {"SO2", "mg*", 0},
    {"NO2 ", "mg*", 0},
    {"H2S", "mg*", 0},
    {"NOx", "mg*", 0},
    {"CO-0", "ppm", 0},
    {"NO-0", "ppm", 0},
    {"SO2-0", "ppm", 0},
    {"NO2-0", "ppm", 0},
    {"H2S-0", "ppm", 0},
    {"NOx-0", "ppm", 0},
};

const TOnlineQuantity *OnlineQuantity(int code) {
  return code >= 0 && code < kOnlineQuantityCount ? &OnlineQuantityTable[code] : nullptr;
}
