// Options: serial number and option fields.
#include "sim/sim_instrument.h"

void RegisterOptionHandlers(TSimInstrument &) {}
