// libFuzzer target: the answers of every table transfer and of the memory directory, fed
// through the real runner, TGlb and TSerial from the simulated instrument. The first byte
// picks the transfer; the rest, split at line feeds, replaces the instrument's answers one
// by one (the service login's first): each piece goes on the line followed by a CR (a CR
// inside it splits the answer, so its tail runs into the next one), a piece "~" is no
// answer at all, a piece "=" keeps the instrument's own answer, and once the pieces run out
// the instrument answers as it would. A send first reads its table with the instrument's own answers, so what it
// sends is real data.
//
// Whatever the answers, the runner must end its bracket, never apply an answer that fails
// its block's shape check, send exactly the commands of the blocks it ran (and "W904" only
// after a complete exchange that ends with it), and name the command a wrong answer ended.
#include "common/program_error.h"
#include "common/user_dialogs.h"
#include "data/memory_model.h"
#include "link/command_set.h"
#include "link/glb.h"
#include "sim/sim_instrument.h"
#include "tables/adjustments_model.h"
#include "tables/analog_outputs_model.h"
#include "tables/fuel_model.h"
#include "tables/online_data_set_model.h"
#include "tables/options_model.h"
#include "tables/printer_model.h"
#include "tables/view_model.h"
#include <QCoreApplication>
#include <QElapsedTimer>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>

namespace {
constexpr int kPort = 7;

class TSilentDialogs : public TUserDialogs {
public:
  void Error(const QByteArray &) override {}
  void Info(const QByteArray &) override {}
  bool YesNo(const QByteArray &) override { return false; }
};

// The models a transfer reads into or sends from.
struct TModels {
  TAdjustments Adjustments;
  QDateTime Clock;
  TOptions Options;
  TViewTables Views;
  TPrinterTables Printer;
  TAnalogOutputs AnalogOutputs;
  TOnlinePositions DataSet = EmptyOnlinePositions();
  TFuelTable Fuel;
};

// The answers the fuzzer gives, in order; "=" leaves the instrument's own.
class TAnswerScript {
public:
  explicit TAnswerScript(const QByteArray &bytes) {
    if (!bytes.isEmpty()) pieces_ = bytes.split('\n');
  }
  QByteArray Next(const QByteArray &own) {
    if (!active_ || next_ >= pieces_.size()) return own;
    const QByteArray &piece = pieces_[next_++];
    if (piece == "=") return own;
    if (piece == "~") return {};
    return piece + '\r';
  }
  void SetActive(bool active) { active_ = active; }

private:
  QByteArrayList pieces_;
  qsizetype next_ = 0;
  bool active_ = false;
};

[[noreturn]] void Fault() { __builtin_trap(); }

// Lets the simulated instrument (it runs in this thread) take in what was sent last: it
// reads whatever waits on the line at its next turn of the event loop.
void Settle(TGlb &glb, qint64 milliseconds = 3) {
  QElapsedTimer waited;
  waited.start();
  while (waited.elapsed() < milliseconds) glb.WaitPass();
}

void LetTheInstrumentCatchUp(TGlb &glb, TSimInstrument &sim, qsizetype commands) {
  QElapsedTimer waited;
  waited.start();
  while (sim.Commands().size() < commands && waited.elapsed() < 200) glb.WaitPass();
  Settle(glb); // anything sent after the expected commands arrives too
}

// Wraps every block (and every block a Follow adds) so that an Apply on an answer that came
// in time but failed the block's check is caught, and the blocks applied are counted.
void Watch(TTransferBlock &block, TGlb &glb, int &applied) {
  auto apply = block.Apply;
  auto check = block.Check;
  block.Apply = [apply, check, &glb, &applied](const QByteArray &answer) {
    if (check && !AnswerMissing(glb) && !check(answer)) Fault();
    ++applied;
    if (apply) apply(answer);
  };
  if (block.Follow) {
    auto follow = block.Follow;
    block.Follow = [follow, &glb, &applied](const QByteArray &answer, bool missing) {
      QList<TTransferBlock> more = follow(answer, missing);
      for (TTransferBlock &b : more) Watch(b, glb, applied);
      return more;
    };
  }
}

void RunChecked(TGlb &glb, TSimInstrument &sim, TTransferPlan plan) {
  int applied = 0;
  for (TTransferBlock &block : plan.Blocks) Watch(block, glb, applied);
  Settle(glb);
  sim.ClearTranscript();
  const TTransferResult result = RunPlan(glb, plan);
  if (glb.Busy) Fault();

  QByteArrayList expected {QByteArray(Cmd::kServiceLogin)};
  qsizetype ran = applied;
  switch (result.Outcome) {
  case TTransferOutcome::Done: break;
  case TTransferOutcome::LoginFailed: ran = 0; break;
  case TTransferOutcome::WrongAnswer:
    if (!glb.ErrorText.contains(result.Command)) Fault();
    [[fallthrough]];
  case TTransferOutcome::NoAnswer: ran = applied + 1; break;
  case TTransferOutcome::Stopped: Fault(); // nobody asked it to stop
  }
  if (ran > plan.Blocks.size()) Fault();
  for (qsizetype i = 0; i < ran; ++i) expected << plan.Blocks[i].Command;
  if (result.Outcome == TTransferOutcome::Done && plan.EndExchange) expected << Cmd::kEndExchange;
  if (result.Outcome != TTransferOutcome::Done && result.Command != expected.back()) Fault();
  LetTheInstrumentCatchUp(glb, sim, expected.size());
  if (sim.Commands() != expected) Fault();
}

// Runs a transfer that is not a plan of its own: it must end its bracket and return.
void RunOther(TGlb &glb, const std::function<void()> &transfer) {
  try {
    transfer();
  } catch (const ProgramError &) {
    // an impossible directory stamp is reported this way
  }
  if (glb.Busy) Fault();
}

struct TTransfer {
  // Reads the instrument's own answers into the model first (sends only).
  std::function<void(TGlb &, TModels &)> Prepare;
  std::function<void(TGlb &, TSimInstrument &, TModels &)> Run;
};

const QList<TTransfer> &Transfers() {
  using TMake = std::function<TTransferPlan(TGlb &, TModels &)>;
  using TRun = std::function<void(TGlb &, TSimInstrument &, TModels &)>;
  auto checked = [](TMake make) -> TRun {
    return [make](TGlb &glb, TSimInstrument &sim, TModels &m) { RunChecked(glb, sim, make(glb, m)); };
  };
  auto own = [](TMake make) {
    return [make](TGlb &glb, TModels &m) {
      TTransferPlan plan = make(glb, m);
      RunPlan(glb, plan);
    };
  };
  const TMake adjustments = [](TGlb &, TModels &m) { return ReadAdjustmentsPlan(m.Adjustments, m.Clock); };
  const TMake options = [](TGlb &, TModels &m) { return ReadOptionsPlan(m.Options); };
  const TMake views = [](TGlb &, TModels &m) { return ReadViewTablesPlan(m.Views); };
  const TMake printer = [](TGlb &, TModels &m) { return ReadPrinterTablesPlan(m.Printer); };
  const TMake aout = [](TGlb &, TModels &m) { return ReadAnalogOutputsPlan(m.AnalogOutputs); };
  const TMake dataSet = [](TGlb &, TModels &m) { return ReadOnlineDataSetPlan(m.DataSet); };
  const TMake fuel = [](TGlb &glb, TModels &m) { return ReadFuelPlan(glb, m.Fuel); };
  static const QList<TTransfer> transfers = {
      {{}, checked(adjustments)},
      {own(adjustments), checked([](TGlb &, TModels &m) { return SendAdjustmentsPlan(m.Adjustments, m.Clock); })},
      {{}, checked(options)},
      {own(options), checked([](TGlb &, TModels &m) { return SendOptionsPlan(m.Options); })},
      {{}, checked(views)},
      {own(views), checked([](TGlb &, TModels &m) { return SendViewTablesPlan(m.Views); })},
      {{}, checked(printer)},
      {own(printer), checked([](TGlb &, TModels &m) { return SendPrinterTablesPlan(m.Printer); })},
      {{}, checked([](TGlb &, TModels &) { return PrinterCheckPlan(); })},
      {{}, checked(aout)},
      {own(aout), checked([](TGlb &, TModels &m) { return SendAnalogOutputsPlan(m.AnalogOutputs); })},
      {{}, checked(dataSet)},
      {own(dataSet), checked([](TGlb &, TModels &m) { return SendOnlineDataSetPlan(m.DataSet); })},
      {{}, checked(fuel)},
      {own(fuel), [](TGlb &glb, TSimInstrument &, TModels &m) { RunOther(glb, [&] { SendFuelTable(glb, m.Fuel); }); }},
      {{},
       [](TGlb &glb, TSimInstrument &, TModels &) {
         RunOther(glb, [&] { ReadDirectory(glb, [](int) {}, [](int, const TDirEntry &) {}); });
       }},
  };
  return transfers;
}
} // namespace

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv) {
  new QCoreApplication(*argc, *argv); // lives for the whole run
  static TSilentDialogs dialogs;
  SetUserDialogs(&dialogs);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  if (size == 0 || size > 16384) return 0;
  const TTransfer &transfer = Transfers()[data[0] % Transfers().size()];
  TAnswerScript script(QByteArray(reinterpret_cast<const char *>(data + 1), qsizetype(size - 1)));

  TSimInstrument sim;
  if (!sim.IsValid()) return 0;
  sim.SetAnswerFilter([&script](const QByteArray &line) { return script.Next(line); });
  SetPortOverride(kPort, sim.DevicePath());
  auto glb = std::make_unique<TGlb>();
  glb->SetTickPeriod(1);
  glb->Settings.PortNumber = kPort;
  glb->OpenPort();
  if (!glb->Serial.IsOpen()) Fault();

  TModels models;
  if (transfer.Prepare) transfer.Prepare(*glb, models);
  glb->Drain();
  script.SetActive(true);
  transfer.Run(*glb, sim, models);
  glb.reset();
  SetPortOverride(kPort, {});
  return 0;
}
