#include "app/openers_ui.h"
#include "app/file_menu_ui.h"
#include "app/main_window.h"
#include "app/paths_dialog.h"
#include "ui/window_registry.h"
#include "linkwindows/comport_dialog.h"
#include "linkwindows/diagnostic_window.h"
#include "link/glb.h"

// Every registered window's menu items and tool buttons, and the dialogs that belong to
// the main window itself. Items not connected here stay disabled.
void ConnectOpeners(TFormMain &main) {
  for (const TWindowEntry &entry : WindowRegistry())
    for (const QString &component : entry.Components) main.SetOpener(component, entry.Open);
  main.SetOpener("MnComport", [&main] { RunPortSelection(main.Glb(), PortSelectionWindow()); });
  main.SetOpener("Kommunikation1", [] { ShowDiagnosticWindow(); });
  main.SetOpener("Files1", [&main] { RunPathsDialog(main.Glb()); });
  main.SetOpener("AusDateiladen1", [&main] { AusDateiladen1Click(main); });
  main.SetOpener("InDateispeichern1", [&main] { InDateispeichern1Click(main); });
  main.SetOpener("BtAuto", [&main] { BtAutoClick(main); });
  main.SetOpener("Autoadjust1", [&main] { BtAutoClick(main); });
}
