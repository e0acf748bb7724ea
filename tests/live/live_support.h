#pragma once
// Shared by the live view tests: the speed the computer's port really runs at.
#include "link/glb.h"
#include <termios.h>

inline int PortSpeed(TGlb &glb) {
  termios tio {};
  if (!glb.Serial.IsOpen() || ::tcgetattr(glb.Serial.Handle(), &tio) != 0) return 0;
  switch (::cfgetospeed(&tio)) {
  case B9600: return 9600;
  case B115200: return 115200;
  default: return -1;
  }
}
