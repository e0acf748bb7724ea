#include "app/openers_ui.h"
#include "app/main_window.h"
#include "app/paths_dialog.h"
#include "data/files_window.h"
#include "tables/adjustments_window.h"
#include "tables/options_window.h"
#include "link/comport_dialog.h"
#include "link/diagnostic_window.h"
#include "link/terminal_window.h"

// One block per window: the component names of its menu items and tool buttons, and its
// opener. Items not connected here stay disabled.
void ConnectOpeners(TFormMain &main) {
  (void)main;
  main.SetOpener("MnComport", [&main] { RunPortSelection(main.Glb(), PortSelectionWindow()); });
  main.SetOpener("MnTerminal", [] { OpenTerminalWindow(); });
  main.SetOpener("Kommunikation1", [] { ShowDiagnosticWindow(); });
  main.SetOpener("Files1", [&main] { RunPathsDialog(main.Glb()); });
  main.SetOpener("Adjustments1", [] { OpenAdjustmentsWindow(false); });
  main.SetOpener("options1", [] { OpenOptionsWindow(false); });
  main.SetOpener("BtOptions", [] { OpenOptionsWindow(false); });
  main.SetOpener("BtData", [] { OpenFilesWindow(); });
  main.SetOpener("MeasuredData1", [] { OpenFilesWindow(); });
}
