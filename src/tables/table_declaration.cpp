/*
 * Builds the fixed list of configuration tables that backup and restore work through. Each
 * declaration carries a name, title, file extension, default file and a flag. Its Create function
 * makes a fresh TTableDataOf holding the model's read, send, file-read and file-write functions.
 * The list is built once, and its order sets each table's initialize place: options 1, adjustments
 * 2, fuel 3, views 4, printer 5, online data set 6, analog outputs 7. The options have no table
 * file of their own, so this file supplies their file functions.
 */
#include "link/table_declaration.h"
#include "common/clock.h"
#include "link/command_set.h"
#include "tables/adjustments_model.h"
#include "tables/analog_outputs_model.h"
#include "tables/fuel_model.h"
#include "tables/online_data_set_model.h"
#include "tables/options_model.h"
#include "tables/options_protocol.h"
#include "tables/printer_model.h"
#include "tables/table_file.h"
#include "tables/view_model.h"

namespace {
// The four functions are captured by value, so every call of Create returns a new, separately
// owned TTableDataOf<M> holding its own copy of them.
template <class M> std::function<std::unique_ptr<TTableData>()> Maker(TTableFunctions<M> functions) {
  return [functions] { return std::unique_ptr<TTableData>(new TTableDataOf<M>(functions)); };
}

// The options have no table file of their own; a backup keeps them as two values: the
// serial number (number form) and the option fields as the instrument holds them.
bool WriteOptionsFile(const QString &path, const TOptions &options, QString *) {
  // The serial number comes first and the encoded fields second; ReadOptionsFile reads them back
  // in that order.
  return WriteTableValues(path, {options.SerialNumber, EncodeOptionFields(options)});
}

bool ReadOptionsFile(const QString &path, TOptions &options, TFileReport *) {
  TTableFileReader reader;
  if (!reader.Open(path)) return false;
  const QByteArray serial = reader.NextValue();
  const QByteArray fields = reader.NextValue();
  // Garbled only reflects the second NextValue. On any refusal, options is left untouched, because
  // it is only assigned after all checks pass.
  if (reader.Garbled() || !IsDigits(serial, OptionsWire::kSerialDigits) ||
      !IsHexDigits(fields, OptionsWire::kFieldDigits))
    return false;
  options.SerialNumber = serial;
  // The readable serial text is derived from the number form, so the two cannot disagree after a
  // read.
  options.SerialText = NumberToSerial(serial);
  DecodeOptionFields(fields, options);
  return true;
}

// The option fields and the closing write; the serial number is never written back.
TTransferResult SendOptionFields(TGlb &glb, const TOptions &options) {
  TTransferPlan plan;
  plan.Caption = "Options";
  // Two gauge steps, one for each block below.
  plan.GaugeSteps = 2;
  plan.Blocks << WriteBlock(Cmd::Write(OptionsWire::kFields, EncodeOptionFields(options)), true)
              << WriteBlock(Cmd::kCloseOptions, true);
  return RunPlan(glb, plan);
}

QList<TTableDeclaration> MakeDeclarations() {
  QList<TTableDeclaration> list;

  // Options go first, so InitializePlace gives them place 1. With no default file,
  // LoadDefaultTable does nothing for them.
  TTableDeclaration options {"options", "Options", ".txt", {}, true, {}};
  options.Create = Maker<TOptions>({ReadOptions, SendOptionFields, ReadOptionsFile, WriteOptionsFile});
  list << options;

  TTableDeclaration adjustments {
      "adjustments", "Adjustments", ".atb", "default\\default_adjustment.atb", false, {}};
  adjustments.Create = Maker<TAdjustments>({
      [](TGlb &glb, TAdjustments &a) {
        // The clock value read along with the adjustments is discarded.
        QDateTime clock;
        return ReadAdjustments(glb, a, clock);
      },
      [](TGlb &glb, const TAdjustments &a) { return RunPlanAllDecisive(glb, SendAdjustmentsPlan(a, Now())); },
      ReadAdjustmentsFile,
      WriteAdjustmentsFile,
  });
  list << adjustments;

  TTableDeclaration fuel {"fuel", "Fuel table", ".ftb", {}, false, {}};
  fuel.Create = Maker<TFuelTable>({
      [](TGlb &glb, TFuelTable &table) { return ReadFuelTable(glb, table); },
      [](TGlb &glb, const TFuelTable &table) { return SendFuelTable(glb, table); },
      ReadFuelFile,
      WriteFuelFile,
  });
  list << fuel;

  TTableDeclaration views {"views", "View tables", ".vtb", "default\\default_view.vtb", false, {}};
  views.Create = Maker<TViewTables>(
      {ReadByPlan(ReadViewTablesPlan), SendByPlan(SendViewTablesPlan), ReadViewFile, WriteViewFile});
  list << views;

  TTableDeclaration printer {"printer", "Printer tables", ".ptb", "default\\default_print.ptb", false, {}};
  printer.Create =
      Maker<TPrinterTables>({ReadByPlan(ReadPrinterTablesPlan), SendByPlan(SendPrinterTablesPlan),
                             ReadPrinterFile, WritePrinterFile});
  list << printer;

  TTableDeclaration online {"dataset", "Online data set", ".otb", "default\\default_onl.otb", false, {}};
  online.Create =
      Maker<TOnlinePositions>({ReadByPlan(ReadOnlineDataSetPlan), SendByPlan(SendOnlineDataSetPlan),
                               ReadOnlineDataSetFile, WriteOnlineDataSetFile});
  list << online;

  // The analog outputs use the same ".otb" extension as the online data set.
  TTableDeclaration aout {"aout", "Analog outputs", ".otb", "default\\default_aout.otb", false, {}};
  aout.Create = Maker<TAnalogOutputs>({ReadByPlan(ReadAnalogOutputsPlan), SendByPlan(SendAnalogOutputsPlan),
                                       ReadAnalogOutputsFile, WriteAnalogOutputsFile});
  list << aout;
  return list;
}
} // namespace

// A function-local static is built on the first call and lives until the program ends, so pointers
// from FindTableDeclaration stay valid.
const QList<TTableDeclaration> &TableDeclarations() {
  static const QList<TTableDeclaration> list = MakeDeclarations();
  return list;
}

const TTableDeclaration *FindTableDeclaration(const QString &name) {
  for (const TTableDeclaration &d : TableDeclarations())
    if (d.Name == name) return &d;
  return nullptr;
}

// Places count from 1 in list order: "printer" sits at index 4 and gets place 5. An unknown name
// gives 0.
int InitializePlace(const QString &name) {
  const QList<TTableDeclaration> &list = TableDeclarations();
  for (int i = 0; i < list.size(); ++i)
    if (list[i].Name == name) return i + 1;
  return 0;
}

// The plan is taken by value, so marking its blocks decisive does not change the caller's plan.
TTransferResult RunPlanAllDecisive(TGlb &glb, TTransferPlan plan) {
  for (TTransferBlock &block : plan.Blocks) block.Decisive = true;
  return RunPlan(glb, plan);
}
