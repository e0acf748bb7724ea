// vantorctl scan: looks for the instrument on every port, one line per port as it is done.
#include "cli/cli.h"
#include "link/port_scan.h"

namespace {
int Scan(TCliContext &c) {
  if (!c.Args.isEmpty()) return CliUsageError(c);
  bool found = false;
  ScanPorts(c.Glb, [&found](const TPortScanResult &result) {
    CliPrint(result.Line());
    found = found || result.State == TPortScanState::Found;
  });
  return found ? CliSuccess : CliFailure;
}

TCliRegistration
    scanCommand({"scan", "probes every port for an accepted instrument; exits 0 when one answered", Scan});
} // namespace
