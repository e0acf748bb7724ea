// vantorctl upload and map as a user runs them, against the in-process simulated
// instrument: the log lines on stdout, the exit code, the message on stderr.
#include "firmware_samples.h"
#include "link_fixture.h"
#include "sim/sim_firmware.h"
#include <QProcess>
#include <QTemporaryDir>

using namespace fwtest;

namespace {
// Result of one vantorctl run; exitCode stays -1 unless the process was started and ended.
struct TRun {
  int exitCode = -1;
  QByteArray out, err;
};

class Vantorctl : public LinkFixture {
protected:
  void SetUp() override {
    LinkFixture::SetUp();
    // Closing the fixture's port leaves the simulated device free for vantorctl to open through
    // the --device path.
    glb->ClosePort(); // the port belongs to vantorctl
    ASSERT_TRUE(WriteFile(dir.path() + "/fw.h20", ProgramLines().join("\r\n") + "\r\n"));
    ASSERT_TRUE(WriteFile(dir.path() + "/fw.BIN", SmallBin()));
  }
  // Runs vantorctl while the event loop keeps the simulated instrument answering.
  TRun Run(const QStringList &args) {
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("XDG_CONFIG_HOME", dir.path() + "/config"); // never the user's settings
    p.setProcessEnvironment(env);
    // VT_PROGRAM_DIR is a build-time path to the built programs. The simulator's device path is
    // passed so vantorctl talks to the in-process instrument.
    p.start(QString(VT_PROGRAM_DIR) + "/vantorctl", QStringList {"--device", sim->DevicePath()} + args);
    EXPECT_TRUE(p.waitForStarted());
    // A minute expressed in fixture ticks. WaitFor keeps the event loop turning, which the
    // simulated instrument needs in order to answer while the child runs.
    EXPECT_TRUE(WaitFor([&] { return p.state() == QProcess::NotRunning; }, 60000 / kTickMs));
    return {p.exitCode(), p.readAllStandardOutput(), p.readAllStandardError()};
  }
  QTemporaryDir dir;
};
} // namespace

TEST_F(Vantorctl, UploadPrintsTheLogAndSucceedsOnlyWhenTheInstrumentIsReady) {
  TRun r = Run({"upload", dir.path() + "/fw.h20"});
  EXPECT_EQ(r.exitCode, 0) << r.err.constData();
  EXPECT_EQ(r.out,
            "fw.h20 : 4 lines loaded\nfw.BIN : 3 lines loaded\nInit bootloader : OK\n"
            "Memory cleared, upload operates ...\n6 lines send\nReady, press key \"F\" on the instrument\n");
  // Without --bootstrap the upload sends the two line-protocol commands before the handshake.
  EXPECT_TRUE(sim->Received().startsWith("HFAYNUZ795\rW901\rZ\x06"));
  EXPECT_EQ(SimBootloader(*sim).GoodRecords, 6);

  sim->ClearTranscript();
  // The fault takes effect in the next run, which uses --bootstrap on the bootloader the first
  // upload left entered.
  SimBootloader(*sim).Fault = TSimBootloader::TFault::SilentPart2;
  r = Run({"upload", dir.path() + "/fw.h20", "--bootstrap"});
  EXPECT_EQ(r.exitCode, 1);
  EXPECT_EQ(r.err, "Error 5 (checksum part 2 different)\n");
  // The success-path log still reaches stdout up to "6 lines send", and the failure message
  // appears only on stderr.
  EXPECT_TRUE(r.out.endsWith("6 lines send\n")) << "the failure is printed once, on stderr: " << r.out.constData();
  EXPECT_TRUE(sim->Received().startsWith("Z\x06")) << "no \"W901\" for a bootstrap";
}

TEST_F(Vantorctl, ABadFileIsRefusedBeforeThePortIsUsed) {
  // An empty binary is refused during the file checks, so nothing reaches stdout or the device.
  ASSERT_TRUE(WriteFile(dir.path() + "/fw.BIN", QByteArray()));
  const TRun r = Run({"upload", dir.path() + "/fw.h20"});
  EXPECT_EQ(r.exitCode, 1);
  EXPECT_EQ(r.err, "fw.BIN: the file is empty\n");
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(sim->Received(), "");
  // No file argument exits with 2, which is apart from the 1 used for failed uploads and bad
  // files.
  EXPECT_EQ(Run({"upload"}).exitCode, 2);
}

TEST_F(Vantorctl, MapPrintsTheEightLines) {
  TRun r = Run({"map", QString(VT_PROGRAM_DIR) + "/prog/zeduduze.map"});
  EXPECT_EQ(r.exitCode, 0) << r.err.constData();
  // One line for each of the eight entries in the shipped map file.
  EXPECT_EQ(r.out.count('\n'), 8);
  EXPECT_TRUE(r.out.startsWith("f_code    $00000000 - $000001FF    512 Byte\n"));
  r = Run({"map", dir.path() + "/none.map"});
  EXPECT_EQ(r.exitCode, 1);
  EXPECT_EQ(r.out, "");
  // A missing map file exits with 1, and stderr begins with its path.
  EXPECT_TRUE(r.err.startsWith("file " + (dir.path() + "/none.map").toLocal8Bit() + " not found"));
}
