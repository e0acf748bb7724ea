// vantorctl fuel read|send FILE.ftb: the fuel table between the instrument and a fuel
// table file.
#include "cli/cli.h"
#include "common/messages.h"
#include "common/text_helpers.h"
#include "tables/fuel_model.h"
#include "tables/fuel_protocol.h"
#include "tables/table_file.h"
#include <algorithm>

namespace {
QByteArray InFile(int item, const QString &path) {
  return TrimSpaces(StrError(item)) + " " + path.toLocal8Bit();
}

// The file is written only when every fuel the instrument reported came.
int Read(TGlb &glb, const QString &path) {
  if (!CliOpenPort(glb)) return 1;
  TFuelTable table;
  const TTransferResult result = ReadFuelTable(glb, table);
  if (!result.Complete()) return CliFail(result.Problem(glb));
  if (!WriteFuelFile(path, table)) return CliFail(InFile(Err::WriteErrorInFile, path));
  CliPrint(QByteArray::number(table.size()) + " fuels read");
  return 0;
}

// A file that cannot be read, or holds nothing, is refused before the instrument is
// touched: sending it would empty the instrument's table. Every write must be answered.
int Send(TGlb &glb, const QString &path) {
  TFuelTable table;
  if (!TableFileHasValues(path) || !ReadFuelFile(path, table))
    return CliFail(InFile(Err::ReadErrorInFile, path));
  if (!CliOpenPort(glb)) return 1;
  const TTransferResult result = SendFuelTable(glb, table);
  if (!result.Complete()) return CliFail(result.Problem(glb));
  CliPrint(QByteArray::number(std::min<qsizetype>(table.size(), FuelWire::kMaxSent)) + " fuels sent");
  return 0;
}

int Fuel(TCliContext &c) {
  if (c.Args.size() != 2 || (c.Args[0] != "read" && c.Args[0] != "send"))
    return CliFail("usage: vantorctl fuel read|send FILE.ftb");
  return c.Args[0] == "read" ? Read(c.Glb, c.Args[1]) : Send(c.Glb, c.Args[1]);
}

TCliRegistration fuelCommand({"fuel",
                              "read|send FILE.ftb  reads the instrument's fuel table into the file or sends "
                              "the file's first 30 fuels",
                              Fuel});
} // namespace
