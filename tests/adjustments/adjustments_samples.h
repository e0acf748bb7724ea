#pragma once
// A set of adjustments that differs from every default in each field.
#include "tables/adjustments_model.h"

inline TAdjustments SampleAdjustments() {
  TAdjustments a;
  a.Backlight = 5;
  a.Standby = a.KeyBeep = a.PumpAuto = a.Condensing = true;
  a.MgUnit = 2;
  a.NoxFactor = 1.37;
  a.PDamping = 1;
  a.Language = 1;
  return a;
}
