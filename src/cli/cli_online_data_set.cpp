// vantorctl dataset read|send FILE.otb: the online data set between the instrument and a
// table file.
#include "cli/cli_table.h"
#include "tables/online_data_set_model.h"

namespace {
const TCliTable<TOnlinePositions> kDataset {
    .Name = "dataset",
    .Forms = "read|send FILE.otb",
    .Help = "reads the online data set into the table file or sends the file",
    .Make = EmptyOnlinePositions,
    .Read = PlanRead(ReadOnlineDataSetPlan),
    .Send = PlanSend<TOnlinePositions>(SendOnlineDataSetPlan),
    .ReadFile = [](const QString &path, TOnlinePositions &m,
                   TFileReport *report) { return ReadOnlineDataSetFile(path, m, report); },
    .FileText = OnlineDataSetFileText,
};
TCliRegistration datasetCommand = CliRegisterTable(kDataset);
} // namespace
