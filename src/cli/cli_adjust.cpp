// vantorctl adjust read|send FILE.atb: the adjustments between the instrument and a table
// file. A read prints the instrument's clock; a send sets it to the computer's.
#include "cli/cli_table.h"
#include "common/clock.h"
#include "common/text_helpers.h"
#include "tables/adjustments_model.h"

namespace {
struct TAdjustCli {
  TAdjustments Adjustments;
  QDateTime Clock;
};

const TCliTable<TAdjustCli> kAdjust {
    .Name = "adjust",
    .Forms = "read|send FILE.atb",
    .Help = "reads the adjustments into the table file (prints the instrument's clock) or sends the file and "
            "sets the clock",
    .Read = [](TGlb &glb, TAdjustCli &m) { return CliRunPlan(glb, ReadAdjustmentsPlan(m.Adjustments, m.Clock), false); },
    // The clock is taken as the send begins.
    .Send = [](TGlb &glb, TAdjustCli &m) { return CliRunPlan(glb, SendAdjustmentsPlan(m.Adjustments, Now()), true); },
    .ReadFile = [](const QString &path, TAdjustCli &m,
                   TFileReport *report) { return ReadAdjustmentsFile(path, m.Adjustments, report); },
    .FileText = [](const TAdjustCli &m) { return AdjustmentsFileText(m.Adjustments); },
    .PrintRead = [](const TAdjustCli &m) { CliPrint(StampText(m.Clock)); },
};
TCliRegistration adjustCommand = CliRegisterTable(kAdjust);
} // namespace
