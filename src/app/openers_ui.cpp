#include "app/openers_ui.h"
#include "app/main_window.h"

// One block per window: the component names of its menu items and tool buttons, and its
// opener. Items not connected here stay disabled.
void ConnectOpeners(TFormMain &main) {
  (void)main;
}
