// vantorctl screen and online as a user runs them, against the in-process simulated
// instrument: exit codes, the picture and the CSV file, and no file after a failure.
#include "link_fixture.h"
#include "sim/sim_live.h"
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QTemporaryDir>

namespace {
// Every test gets its own simulated instrument from the fixture, and vantorctl runs as a separate
// process on that instrument's device.
class Vantorctl : public LinkFixture {
protected:
  void SetUp() override {
    LinkFixture::SetUp();
    // Closing the link's port leaves the device free for the child process; glb stays in use only
    // to turn the event loop in Run.
    glb->ClosePort(); // the port belongs to vantorctl now
    TSimLive::Of(*sim)->SetOnlinePeriod(5);
    // The temporary home directory is both HOME and XDG_CONFIG_HOME for the child, so vantorctl
    // starts with no stored settings, and the files it writes go away with the fixture.
    ASSERT_TRUE(home.isValid());
  }
  // Runs vantorctl on the simulator's device; the simulator answers from this event loop.
  int Run(const QStringList &args) {
    QProcess process;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("XDG_CONFIG_HOME", home.path());
    env.insert("HOME", home.path());
    process.setProcessEnvironment(env);
    process.start(QString(VT_PROGRAM_DIR) + "/vantorctl", QStringList {"--device", sim->DevicePath()} + args);
    // A process that never starts gives -1, which no vantorctl exit code uses.
    if (!process.waitForStarted()) return -1;
    QElapsedTimer t;
    t.start();
    while (process.state() != QProcess::NotRunning && t.elapsed() < 20000) glb->WaitPass();
    out = process.readAllStandardOutput();
    err = process.readAllStandardError();
    // A crash gives -2, so it cannot be mistaken for exit code 1 (no answer, no data) or 2
    // (usage).
    return process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -2;
  }
  QTemporaryDir home;
  QByteArray out, err;
};
} // namespace

TEST_F(Vantorctl, ScreenWritesTheDisplayOnePixelPerDot) {
  // A frozen display sets only the high bit of the first byte and the low bit of the last byte;
  // dot (1, 0) and dot (238, 63) stay white, so each bit maps to one pixel and a set bit is black.
  QByteArray bytes(Screen::kBytes, '\0');
  bytes[0] = char(0x80);                  // (0, 0)
  bytes[Screen::kBytes - 1] = char(0x01); // (239, 63)
  TSimLive::Of(*sim)->FreezeDisplay(bytes);
  const QString path = home.filePath("screen.png");
  ASSERT_EQ(Run({"screen", path}), 0) << err.constData();
  QImage image(path);
  ASSERT_EQ(image.size(), QSize(240, 64));
  EXPECT_EQ(image.pixel(0, 0), qRgb(0, 0, 0));
  EXPECT_EQ(image.pixel(1, 0), qRgb(255, 255, 255));
  EXPECT_EQ(image.pixel(239, 63), qRgb(0, 0, 0));
  EXPECT_EQ(image.pixel(238, 63), qRgb(255, 255, 255));
}

TEST_F(Vantorctl, ScreenFailureLeavesNoFileAndSaysWhy) {
  // With R95130 silenced the screen run ends with exit code 1 and writes no file; the check after
  // the run makes sure no partial picture is left behind.
  sim->SilenceCommand("R95130");
  const QString path = home.filePath("screen.png");
  EXPECT_EQ(Run({"screen", path}), 1);
  EXPECT_EQ(err.trimmed(), "No answer from Instrument");
  EXPECT_FALSE(QFile::exists(path));
  // Without a path the run is a usage error, exit code 2.
  EXPECT_EQ(Run({"screen"}), 2);
  EXPECT_TRUE(err.startsWith("usage:"));
}

TEST_F(Vantorctl, OnlinePrintsNLinesAndRecordsThem) {
  const QString csv = home.filePath("online.csv");
  ASSERT_EQ(Run({"online", "--lines", "3", "--csv", csv}), 0) << err.constData();
  const QByteArrayList lines = out.trimmed().split('\n');
  ASSERT_EQ(lines.size(), 3);
  EXPECT_TRUE(lines[0].startsWith("TAir=")) << lines[0].constData();
  EXPECT_TRUE(lines[0].contains(QString::fromUtf8(" °C, TGas=").toUtf8())) << lines[0].constData();
  EXPECT_TRUE(lines[0].contains(", Lmbda=")) << lines[0].constData();
  QFile file(csv);
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  // The CSV lines end in CRLF: one header line plus the three printed lines makes 4.
  EXPECT_EQ(file.readAll().count("\r\n"), 4); // header and three lines
}

TEST_F(Vantorctl, OnlineFailsOnSilenceAndOnBadArguments) {
  sim->SetSilent(true);
  // A silent instrument with a very long online period sends nothing within the run, so online
  // reports "No data" and prints no line.
  TSimLive::Of(*sim)->SetOnlinePeriod(1000000);
  EXPECT_EQ(Run({"online", "--lines", "1"}), 1);
  EXPECT_EQ(err.trimmed(), "No data");
  EXPECT_TRUE(out.isEmpty());
  // A zero line count, an unknown positional argument and a count that is not a number are each a
  // usage error with exit code 2.
  for (const QStringList &args : {QStringList {"online", "--lines", "0"}, QStringList {"online", "x"},
                                  QStringList {"online", "--lines", "many"}}) {
    EXPECT_EQ(Run(args), 2);
    EXPECT_TRUE(err.contains("usage: vantorctl online")) << err.constData();
  }
}
