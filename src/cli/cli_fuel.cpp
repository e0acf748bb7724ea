// vantorctl fuel read|send FILE.ftb: the fuel table between the instrument and a fuel
// table file.
#include "cli/cli_table.h"
#include "tables/fuel_model.h"
#include "tables/fuel_protocol.h"
#include <algorithm>

namespace {
// A file that holds no fuel record is refused (as every table): sending it would empty the
// instrument's table.
const TCliTable<TFuelTable> kFuel {
    .Name = "fuel",
    .Forms = "read|send FILE.ftb",
    .Help = "reads the instrument's fuel table into the file or sends the file's first 30 fuels",
    .Read = [](TGlb &glb, TFuelTable &table) { return ReadFuelTable(glb, table); },
    .Send = [](TGlb &glb, TFuelTable &table) { return SendFuelTable(glb, table); },
    .ReadFile = [](const QString &path, TFuelTable &m, TFileReport *report) { return ReadFuelFile(path, m, report); },
    .FileText = FuelFileText,
    .PrintRead = [](const TFuelTable &table) { CliPrint(QByteArray::number(table.size()) + " fuels read"); },
    .PrintSent =
        [](const TFuelTable &table) {
          CliPrint(QByteArray::number(std::min<qsizetype>(table.size(), FuelWire::kMaxSent)) + " fuels sent");
        },
};
TCliRegistration fuelCommand = CliRegisterTable(kFuel);
} // namespace
