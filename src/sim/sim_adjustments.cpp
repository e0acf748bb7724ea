// Adjustments: clock, backlight, flag word, NOx factor, mg unit, language.
#include "sim/sim_instrument.h"

void RegisterAdjustmentHandlers(TSimInstrument &) {}
