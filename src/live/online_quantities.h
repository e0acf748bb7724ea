#pragma once
// The online display's own table of quantities (codes 0 to 33): the short name, the unit
// and the number of decimals shown. Texts are Windows-1252 ("\xB0" is the degree sign),
// blanks included.
#include "common/quantity_catalogue.h"
#include <QByteArray>

struct TOnlineQuantity {
  const char *Name;
  const char *Unit;
  int Decimals;
};

inline constexpr int kOnlineQuantityCount = kQuantityCount;
extern const TOnlineQuantity OnlineQuantityTable[kOnlineQuantityCount];

// The row for a code, or nullptr for a code the table has no row for (34 to 255).
const TOnlineQuantity *OnlineQuantity(int code);
