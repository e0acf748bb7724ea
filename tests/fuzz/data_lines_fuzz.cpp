// libFuzzer target: measurement record lines and flow lines as the instrument's memory holds
// them, downloaded by the real download (TGlb, TSerial, the dBase component) from the
// simulated instrument. The first byte picks a continuous (even) or a flow (odd) entry; the
// rest, split at line feeds, are the entry's lines (a flow entry: the header line, then the
// value lines). Whatever the lines, the download ends its bracket and either stops with a
// message or stores them all: a continuous download that is done holds one record per
// line, a flow download one record, and the working file reads back with its records.
#include "common/program_error.h"
#include "common/user_dialogs.h"
#include "data/data_schemas.h"
#include "data/memory_model.h"
#include "data/memory_protocol.h"
#include "link/glb.h"
#include "sim/sim_instrument.h"
#include "sim/sim_memory.h"
#include <QCoreApplication>
#include <QDir>
#include <QTemporaryDir>
#include <cstddef>
#include <cstdint>
#include <memory>

namespace {
constexpr int kPort = 7;
QTemporaryDir *gDir = nullptr;

class TSilentDialogs : public TUserDialogs {
public:
  void Error(const QByteArray &) override {}
  void Info(const QByteArray &) override {}
  bool YesNo(const QByteArray &) override { return false; }
};
} // namespace

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv) {
  new QCoreApplication(*argc, *argv); // lives for the whole run
  static TSilentDialogs dialogs;
  SetUserDialogs(&dialogs);
  gDir = new QTemporaryDir; // the program folder with its templates and working tables
  QDir().mkpath(gDir->filePath("default"));
  WriteDataTemplates(gDir->filePath("default"));
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  if (size == 0 || size > 16384) return 0;
  const bool flow = data[0] % 2 == 1;
  const QByteArray text(reinterpret_cast<const char *>(data + 1), qsizetype(size - 1));
  QByteArrayList lines = text.split('\n');
  if (lines.size() > 200) return 0; // many records add nothing a few do not

  TSimInstrument sim;
  if (!sim.IsValid()) return 0;
  TSimEntry entry;
  entry.Kind = flow ? MemoryProtocol::kKindFlow : MemoryProtocol::kKindContinuous;
  entry.Stamp = "240315143000";
  entry.Lines = lines;
  SimMemory(sim).Entries = {entry};
  SetPortOverride(kPort, sim.DevicePath());
  auto glb = std::make_unique<TGlb>();
  glb->SetTickPeriod(1);
  glb->Settings.PortNumber = kPort;
  glb->OpenPort();
  if (!glb->Serial.IsOpen()) __builtin_trap();

  TDataTables tables;
  TDownloadOptions options;
  options.ProgramFolder = gDir->path() + "/";
  try {
    const TDownloadResult result = DownloadEntry(*glb, tables, 0, options);
    if (glb->Busy) __builtin_trap();
    if (result.Outcome == TDownloadOutcome::Done) {
      TDbfTable &table = flow ? tables.Flow : tables.Measurement;
      const int records = flow ? 1 : int(lines.size());
      if (!flow && result.Records != records) __builtin_trap();
      if (table.RecordCount() != records) __builtin_trap();
      table.Close();
      table.Open();
      if (table.RecordCount() != records) __builtin_trap();
    } else if (result.Outcome != TDownloadOutcome::Stopped && result.Message.isEmpty() &&
               result.Outcome != TDownloadOutcome::UnknownKind) {
      __builtin_trap(); // a download that ends early says why
    }
  } catch (const ProgramError &) {
    // a value that cannot be converted ends the download with its message
    if (glb->Busy) __builtin_trap();
  }
  tables.CloseAll();
  glb.reset();
  SetPortOverride(kPort, {});
  return 0;
}
