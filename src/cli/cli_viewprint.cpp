// vantorctl views read|send FILE.vtb, vantorctl printer read|send FILE.ptb and
// vantorctl printer test: the view and printer tables between the instrument and their
// table files, and the instrument's test print.
#include "cli/cli_table.h"
#include "tables/printer_model.h"
#include "tables/view_model.h"

namespace {
const TCliTable<TViewTables> kViews {
    .Name = "views",
    .Forms = "read|send FILE.vtb",
    .Help = "reads the six display pages into the table file or sends it",
    .Read = PlanRead(ReadViewTablesPlan),
    .Send = PlanSend<TViewTables>(SendViewTablesPlan),
    .ReadFile = [](const QString &path, TViewTables &m, TFileReport *report) { return ReadViewFile(path, m, report); },
    .FileText = ViewFileText,
};

const TCliTable<TPrinterTables> kPrinter {
    .Name = "printer",
    .Forms = "read|send FILE.ptb | test",
    .Help = "reads the printer tables into the table file, sends it, or makes the instrument print a test",
    .Read = PlanRead(ReadPrinterTablesPlan),
    .Send = PlanSend<TPrinterTables>(SendPrinterTablesPlan),
    .ReadFile = [](const QString &path, TPrinterTables &m,
                   TFileReport *report) { return ReadPrinterFile(path, m, report); },
    .FileText = PrinterFileText,
    .Actions = {{"test", PrinterCheckPlan}},
};

TCliRegistration viewsCommand = CliRegisterTable(kViews);
TCliRegistration printerCommand = CliRegisterTable(kPrinter);
} // namespace
