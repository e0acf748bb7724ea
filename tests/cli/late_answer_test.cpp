// Every read command of vantorctl against a slow, late, split or noisy instrument: it gives
// exactly what a healthy line gives, or it fails (exit 1) and leaves the old file as it was.
// A late answer is never taken for a later command's answer.
#include "cli/cli.h"
#include "cli_capture.h"
#include "link/command_set.h"
#include "link/settings.h"
#include "sim/sim_instrument.h"
#include "sim/sim_memory.h"
#include <QDir>
#include <QFile>
#include <QImage>
#include <QSettings>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>

namespace {
// A loaded machine stretches the link's ticks (a tick that comes late is not made up), never
// the simulator's delays: ticks long enough for the stretch to stay small, and late answers
// late by a wide margin.
constexpr int kTickMs = 25;
constexpr int kTimeOutMs = 20 * kTickMs; // an answer line's 20 ticks
constexpr int kUnderMs = kTimeOutMs * 2 / 5;
constexpr int kOverMs = kTimeOutMs * 3;
const QByteArray kOld = "the file as it was\r\n";

enum class TFault { Under, Over, LateLogin, Split, Noise, CarriageReturn };

const char *Name(TFault fault) {
  switch (fault) {
  case TFault::Under: return "answers under the time-out";
  case TFault::Over: return "answers over the time-out";
  case TFault::LateLogin: return "a late login only";
  case TFault::Split: return "answers split at the time-out";
  case TFault::Noise: return "noise before answers";
  case TFault::CarriageReturn: return "a CR before answers";
  }
  return "";
}

void Apply(TFault fault, TSimInstrument &sim) {
  switch (fault) {
  case TFault::Under: sim.SetAnswerDelay(kUnderMs); break;
  case TFault::Over: sim.SetAnswerDelay(kOverMs); break;
  case TFault::LateLogin: sim.DelayCommand(Cmd::kServiceLogin, kOverMs); break;
  case TFault::Split: sim.SetSplitAnswers(kOverMs); break;
  case TFault::Noise: sim.SetNoise("#~"); break;
  case TFault::CarriageReturn: sim.SetNoise("\r"); break;
  }
}

// What a command gives: the file it writes, else what it prints, else what it did to the
// instrument.
enum class TProduct { File, Printed, TestPrints, MemoryEntries };

struct TCommand {
  QStringList Args; // "FILE" stands for the target
  TProduct Product;
  bool Memory; // its answers' shapes are not checked here (directory and record lines)
};

const TCommand kCommands[] = {
    {{"adjust", "read", "FILE"}, TProduct::File, false},
    {{"options", "read"}, TProduct::Printed, false},
    {{"dataset", "read", "FILE"}, TProduct::File, false},
    {{"views", "read", "FILE"}, TProduct::File, false},
    {{"printer", "read", "FILE"}, TProduct::File, false},
    {{"aout", "read", "FILE"}, TProduct::File, false},
    {{"fuel", "read", "FILE"}, TProduct::File, false},
    {{"printer", "test"}, TProduct::TestPrints, false},
    {{"screen", "FILE"}, TProduct::File, false},
    {{"memory", "list"}, TProduct::Printed, true},
    {{"memory", "download", "1", "FILE"}, TProduct::File, true},
    {{"memory", "clear", "--yes"}, TProduct::MemoryEntries, true},
};

struct TRun {
  int Code = -1;
  QByteArray Product;
  QByteArray Err;
  QByteArrayList Commands;
};

// The number of entries a new instrument's memory holds.
QByteArray FactoryEntries() {
  TSimInstrument sim;
  return QByteArray::number(SimMemory(sim).Entries.size());
}

class LateAnswerTest : public ::testing::Test {
protected:
  void SetUp() override {
    ASSERT_TRUE(dir.isValid());
    // A program folder of its own: the download's working tables and their templates.
    program = dir.filePath("prog/");
    ASSERT_TRUE(QDir().mkpath(program + "default"));
    for (const char *name : {"default/default_m.dbf", "default/default_F.dbf"})
      ASSERT_TRUE(QFile::copy(QString(VT_PROGRAM_DIR) + "/" + name, program + name)) << name;
  }
  void TearDown() override { QSettings(OpenSettingsStore()->fileName(), QSettings::IniFormat).clear(); }

  // Runs the command against a fresh instrument with the fault (none when not given); the
  // target holds kOld before.
  TRun Run(const TCommand &command, const TFault *fault) {
    TSimInstrument sim;
    if (fault) Apply(*fault, sim);
    const QString target = dir.filePath(command.Args.contains("screen")   ? "target.png"
                                         : command.Args.contains("memory") ? "target.dbf"
                                                                          : "target.tb");
    QFile::remove(target);
    QFile old(target);
    if (!old.open(QIODevice::WriteOnly) || old.write(kOld) != kOld.size()) return {};
    old.close();
    QStringList args = {"--device", sim.DevicePath()};
    for (const QString &arg : command.Args) args << (arg == "FILE" ? target : arg);

    TCliCapture capture;
    TRun run;
    run.Code = CliMain(args, [this](TGlb &glb) {
      glb.SetTickPeriod(kTickMs);
      glb.Settings.ProgramFolder = program;
    });
    run.Err = capture.Err();
    run.Commands = sim.Commands();
    switch (command.Product) {
    case TProduct::File: {
      QFile file(target);
      if (file.open(QIODevice::ReadOnly)) run.Product = file.readAll();
      break;
    }
    case TProduct::Printed: run.Product = capture.Out(); break;
    case TProduct::TestPrints: run.Product = QByteArray::number(sim.State.TestPrints); break;
    case TProduct::MemoryEntries: run.Product = QByteArray::number(SimMemory(sim).Entries.size()); break;
    }
    return run;
  }

  QTemporaryDir dir;
  QString program;
};

TEST_F(LateAnswerTest, EveryReadGivesTheHealthyResultOrFailsAndKeepsTheOldFile) {
  const TFault faults[] = {TFault::Under, TFault::Over,  TFault::LateLogin,
                           TFault::Split, TFault::Noise, TFault::CarriageReturn};
  for (const TCommand &command : kCommands) {
    const std::string name = command.Args.join(' ').toStdString();
    const TRun healthy = Run(command, nullptr);
    ASSERT_EQ(healthy.Code, 0) << name << ": " << healthy.Err.constData();
    ASSERT_NE(healthy.Product, kOld) << name;
    // What an unfinished command leaves: the old file, nothing printed, nothing done.
    const QByteArray untouched = command.Product == TProduct::File         ? kOld
                                 : command.Product == TProduct::Printed    ? QByteArray()
                                 : command.Product == TProduct::TestPrints ? QByteArray("0")
                                                                           : FactoryEntries();
    for (const TFault fault : faults) {
      // Garbled directory and record lines are left to the memory's own record checks.
      if (command.Memory && (fault == TFault::Noise || fault == TFault::CarriageReturn)) continue;
      SCOPED_TRACE(name + ", " + Name(fault));
      const TRun run = Run(command, &fault);
      // No padding blanks (a quoted answer shows as it came).
      const qsizetype quote = run.Err.indexOf('"');
      EXPECT_FALSE((quote < 0 ? run.Err : run.Err.first(quote)).contains("  ")) << run.Err.constData();
      if (fault == TFault::Under) {
        EXPECT_EQ(run.Code, 0) << run.Err.constData();
        // The display shows the time: a picture is compared by its size only.
        if (command.Args.contains("screen")) {
          EXPECT_EQ(QImage::fromData(run.Product).size(), QSize(240, 64));
        } else {
          EXPECT_EQ(run.Product, healthy.Product);
        }
        continue;
      }
      EXPECT_EQ(run.Code, 1);
      if (fault == TFault::Noise || fault == TFault::CarriageReturn) {
        if (command.Product == TProduct::File || command.Product == TProduct::Printed) {
          EXPECT_EQ(run.Product, untouched);
        }
        continue;
      }
      // A login that did not answer in time ends the command before anything else is sent.
      EXPECT_EQ(run.Err, "No answer from Instrument (HFAYNUZ795)\n");
      EXPECT_EQ(run.Commands, QByteArrayList {Cmd::kServiceLogin});
      EXPECT_EQ(run.Product, untouched);
    }
  }
}
} // namespace
