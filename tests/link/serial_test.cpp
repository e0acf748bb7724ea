// TSerial on pseudo-terminals: exclusive use, ports that cannot be opened, a closed port,
// a line that hangs up, speed and modem lines; and the mapping of port numbers to devices.
#include "link/glb.h"
#include "link/serial.h"
#include "link/settings.h"
#include "sim/sim_instrument.h"
#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QFile>
#include <QSettings>
#include <QTemporaryDir>
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <memory>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

namespace {

constexpr int kPort = 9;

// The terminal's exclusive mark as a new opener finds it: 0 clear, 1 set (root may open a
// marked terminal), -1 the open was refused.
int ExclusiveMark(const QString &device) {
  const int fd = ::open(QFile::encodeName(device).constData(), O_RDWR | O_NOCTTY | O_NONBLOCK);
  if (fd < 0) return -1;
  int mark = -1;
  ::ioctl(fd, TIOCGEXCL, &mark);
  ::close(fd);
  return mark;
}

class SerialTest : public ::testing::Test {
protected:
  void SetUp() override {
    sim = std::make_unique<TSimInstrument>();
    ASSERT_TRUE(sim->IsValid());
    SetPortOverride(kPort, sim->DevicePath());
  }
  void TearDown() override { SetPortOverride(kPort, {}); }

  // The opening sequence of the link object: Open, Configure when the device is a port.
  static void OpenPort(TSerial &serial, int port = kPort) {
    serial.Port = port;
    serial.Open();
    if (serial.PortConfigExists()) serial.Configure();
  }

  // Runs the event loop until the simulated instrument has received the text.
  bool SimReceives(const QByteArray &text) {
    for (int pass = 0; pass < 1000 && !sim->Received().endsWith(text); ++pass)
      QCoreApplication::processEvents(QEventLoop::AllEvents);
    return sim->Received().endsWith(text);
  }

  // Reads everything up to the next CR that the port receives.
  QByteArray ReadLine(TSerial &serial) {
    QByteArray line;
    for (int pass = 0; pass < 100000; ++pass) {
      QCoreApplication::processEvents(QEventLoop::AllEvents);
      while (serial.DataAvailable()) {
        const uint8_t c = serial.ReadChar();
        if (c == '\r') return line;
        line.append(char(c));
      }
    }
    return line + "<no CR>";
  }

  std::unique_ptr<TSimInstrument> sim;
};

TEST_F(SerialTest, OpenConfigureAndExchangeBytes) {
  TSerial serial;
  serial.Port = kPort;
  EXPECT_TRUE(serial.PortExists());
  EXPECT_TRUE(serial.PortConfigExists());
  OpenPort(serial);
  ASSERT_TRUE(serial.IsOpen());
  EXPECT_GT(serial.Handle(), 0);
  serial.WriteText("R001\r");
  EXPECT_TRUE(SimReceives("R001\r"));
  EXPECT_EQ(ReadLine(serial), sim->State.Identity);
  EXPECT_EQ(serial.OutQueueCount(), 0);
  EXPECT_FALSE(serial.DataAvailable());
}

TEST_F(SerialTest, APortIsUsedByOneOpenerAtATime) {
  TSerial first, second;
  OpenPort(first);
  ASSERT_TRUE(first.IsOpen());
  second.Port = kPort;
  EXPECT_FALSE(second.PortExists()); // held by another opener
  EXPECT_FALSE(first.PortExists());  // and by the program itself
  OpenPort(second);
  EXPECT_FALSE(second.IsOpen());
  EXPECT_EQ(second.Handle(), 0);
  EXPECT_EQ(second.LastOpenError(), EBUSY);
  EXPECT_FALSE(second.DataAvailable());

  first.Close();
  // The device stays open elsewhere (the simulator keeps its side): closing must also clear
  // the exclusive mark, or every later open by a normal user fails with EBUSY.
  EXPECT_EQ(ExclusiveMark(sim->DevicePath()), 0);
  EXPECT_TRUE(second.PortExists());
  EXPECT_EQ(ExclusiveMark(sim->DevicePath()), 0);
  OpenPort(second);
  EXPECT_TRUE(second.IsOpen());
  second.Close();
  EXPECT_EQ(ExclusiveMark(sim->DevicePath()), 0);

  // A port opened but never configured still holds the lock, and Close releases it.
  first.Port = kPort;
  first.Open();
  ASSERT_FALSE(first.IsOpen());
  ASSERT_GT(first.Handle(), 0);
  EXPECT_FALSE(second.PortExists());
  first.Close();
  EXPECT_EQ(first.Handle(), 0);
  EXPECT_TRUE(second.PortExists());
}

TEST_F(SerialTest, DevicesThatCannotBeOpenedOrConfiguredLeaveThePortClosed) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const QString plainFile = dir.filePath("not-a-tty");
  {
    QFile f(plainFile);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  }
  const struct {
    QString device;
    bool opens; // the device opens (and is held) but takes no line settings
    int error;
  } cases[] = {{dir.filePath("ttyMissing"), false, ENOENT}, {plainFile, true, 0}};
  for (const auto &c : cases) {
    SetPortOverride(kPort, c.device);
    TSerial serial;
    serial.Port = kPort;
    EXPECT_FALSE(serial.PortConfigExists()) << c.device.toStdString();
    serial.Open();
    serial.Configure(); // even when asked to, a device that is no terminal is refused
    EXPECT_FALSE(serial.IsOpen()) << c.device.toStdString();
    EXPECT_EQ(serial.Handle() > 0, c.opens);
    EXPECT_EQ(serial.LastOpenError(), c.error);
    EXPECT_FALSE(serial.DataAvailable());
    EXPECT_EQ(serial.ReadChar(), 0);
    char buffer[8];
    EXPECT_EQ(serial.ReadBuffer(buffer, sizeof buffer), 0);
    EXPECT_EQ(serial.InQueueCount(), 0);
    EXPECT_EQ(serial.OutQueueCount(), 0);
    serial.WriteText("R001\r"); // silently nothing
    serial.Close();
    EXPECT_EQ(serial.Handle(), 0);
  }
  EXPECT_EQ(QFile(plainFile).size(), 0); // nothing was written into the plain file
  SetPortOverride(kPort, dir.filePath("ttyMissing"));
  TSerial missing;
  missing.Port = kPort;
  EXPECT_FALSE(missing.PortExists());
}

TEST_F(SerialTest, OpenTwiceKeepsTheFirstHandle) {
  TSerial serial;
  OpenPort(serial);
  ASSERT_TRUE(serial.IsOpen());
  const int handle = serial.Handle();
  serial.Open();
  EXPECT_EQ(serial.Handle(), handle);
  EXPECT_TRUE(serial.IsOpen());
  serial.WriteText("R001\r");
  EXPECT_EQ(ReadLine(serial), sim->State.Identity);
}

TEST_F(SerialTest, AClosedPortIsSilent) {
  TSerial never;
  never.Port = kPort;
  TSerial closed;
  OpenPort(closed);
  ASSERT_TRUE(closed.IsOpen());
  sim->Inject("waiting\r"); // bytes waiting at close time are gone with the port
  closed.Close();
  closed.Close(); // a second Close does nothing
  for (TSerial *serial : {&never, &closed}) {
    EXPECT_FALSE(serial->IsOpen());
    EXPECT_EQ(serial->Handle(), 0);
    EXPECT_FALSE(serial->DataAvailable());
    EXPECT_EQ(serial->ReadChar(), 0);
    EXPECT_EQ(serial->InQueueCount(), 0);
    EXPECT_EQ(serial->OutQueueCount(), 0);
    serial->WriteText("R001\r");
    serial->WriteChar('\r');
    serial->SetDtr(true);
    serial->SetRts(true);
    EXPECT_FALSE(serial->Dtr());
    EXPECT_FALSE(serial->Rts());
  }
  for (int pass = 0; pass < 20; ++pass) QCoreApplication::processEvents(QEventLoop::AllEvents);
  EXPECT_EQ(sim->Received(), "");
  EXPECT_TRUE(never.PortExists()); // closing released the port
}

TEST_F(SerialTest, AHungUpLineIsLostNotBusy) {
  // Found either by a read or by a write; afterwards nothing arrives and nothing is sent.
  for (const bool byWrite : {false, true}) {
    if (byWrite) {
      sim = std::make_unique<TSimInstrument>();
      SetPortOverride(kPort, sim->DevicePath());
    }
    TSerial serial;
    OpenPort(serial);
    ASSERT_TRUE(serial.IsOpen());
    sim->HangUp();
    if (byWrite)
      serial.WriteText("R001\r");
    else
      EXPECT_FALSE(serial.DataAvailable());
    EXPECT_TRUE(serial.LineLost()) << "byWrite " << byWrite;
    EXPECT_TRUE(serial.IsOpen()); // still the program's port until it is closed
    EXPECT_FALSE(serial.DataAvailable());
    EXPECT_EQ(serial.ReadChar(), 0);
    EXPECT_EQ(serial.InQueueCount(), 0);
    EXPECT_EQ(serial.OutQueueCount(), 0);
    serial.WriteText("R001\r");
    serial.Close();
    EXPECT_FALSE(serial.LineLost());
  }
}

TEST_F(SerialTest, WaitsOnAHungUpLineSleepUntilTheTick) {
  // poll reports a hung-up line as ready forever: a wait that listened to it would turn
  // into a loop that never sleeps. Count how often the event loop wakes during 10 ticks.
  TGlb glb;
  glb.SetTickPeriod(5);
  glb.Settings.PortNumber = kPort;
  glb.OpenPort();
  ASSERT_TRUE(glb.Serial.IsOpen());
  sim->HangUp();
  EXPECT_FALSE(glb.WaitByte(10)); // notices the hang-up and fails at once
  EXPECT_TRUE(glb.Serial.LineLost());
  int wakeUps = 0;
  QObject::connect(QAbstractEventDispatcher::instance(), &QAbstractEventDispatcher::awake, &glb,
                   [&wakeUps] { ++wakeUps; });
  // A window that waits on the port itself.
  for (glb.TickCounter = 10; glb.TickCounter > 0;) glb.WaitPass();
  EXPECT_LT(wakeUps, 100); // a tick or two per pass; a spinning wait wakes thousands of times
}

// --- Lock files ---------------------------------------------------------------------------

class SerialLockTest : public SerialTest {
protected:
  void SetUp() override {
    SerialTest::SetUp();
    ASSERT_TRUE(lockDir.isValid());
    SetLockFolderOverride(lockDir.path());
  }
  void TearDown() override {
    SetLockFolderOverride(testLockFolder);
    SerialTest::TearDown();
  }
  QString LockFile() const { return LockFilePath(sim->DevicePath()); }
  void WriteLock(const QByteArray &content) {
    QFile file(LockFile());
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(content);
  }
  static QByteArray PidText(qint64 pid) { return QByteArray::number(pid).rightJustified(10, ' ') + '\n'; }
  static QByteArray Content(const QString &path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<none>");
  }

  QTemporaryDir lockDir;
  const QString testLockFolder = LockFilePath("/dev/x").section('/', 0, -2);
};

TEST_F(SerialLockTest, AFreePortGetsOurLockFileUntilItCloses) {
  // pts/N: the name below /dev with "/" turned into "_".
  EXPECT_EQ(LockFile(), lockDir.path() + "/LCK.." + sim->DevicePath().mid(5).replace('/', '_'));
  TSerial serial;
  OpenPort(serial);
  ASSERT_TRUE(serial.IsOpen());
  EXPECT_EQ(Content(LockFile()), PidText(::getpid()));
  EXPECT_TRUE(serial.LockNote().isEmpty());
  serial.Close();
  EXPECT_FALSE(QFile::exists(LockFile()));
  EXPECT_TRUE(serial.PortExists()); // the port list's check leaves no lock file behind
  EXPECT_FALSE(QFile::exists(LockFile()));
}

TEST_F(SerialLockTest, AStaleLockIsRemovedALiveOneRefusesWithItsHolder) {
  // A process that has ended: its PID names nobody.
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) ::_exit(0);
  ASSERT_EQ(::waitpid(child, nullptr, 0), child);
  // A process killed and not yet reaped by its parent (a zombie) holds nothing either.
  const pid_t zombie = ::fork();
  ASSERT_GE(zombie, 0);
  if (zombie == 0) ::pause();
  ASSERT_EQ(::kill(zombie, SIGKILL), 0);
  siginfo_t info {};
  ASSERT_EQ(::waitid(P_PID, id_t(zombie), &info, WEXITED | WNOWAIT), 0); // ended, left unreaped
  for (const QByteArray &stale : {PidText(child), PidText(zombie), QByteArray("garbage\n"), QByteArray()}) {
    WriteLock(stale);
    EXPECT_EQ(PortLockHolder(sim->DevicePath()), 0) << stale.constData();
    TSerial serial;
    OpenPort(serial);
    EXPECT_TRUE(serial.IsOpen()) << stale.constData();
    EXPECT_EQ(Content(LockFile()), PidText(::getpid()));
    serial.Close();
  }
  ASSERT_EQ(::waitpid(zombie, nullptr, 0), zombie);

  // A live holder (this very process, as another program would be).
  WriteLock(PidText(::getpid()));
  TSerial serial;
  serial.Port = kPort;
  EXPECT_FALSE(serial.PortExists()); // left out of the port list
  OpenPort(serial);
  EXPECT_FALSE(serial.IsOpen());
  EXPECT_EQ(serial.LastOpenError(), EBUSY);
  EXPECT_EQ(serial.LockHolder(), ::getpid());
  EXPECT_EQ(PortLockHolder(sim->DevicePath()), ::getpid());
  EXPECT_TRUE(serial.OpenErrorText().contains("in use by process " + QByteArray::number(::getpid())))
      << serial.OpenErrorText().constData();
  EXPECT_EQ(Content(LockFile()), PidText(::getpid())); // the holder's file stays
}

TEST_F(SerialLockTest, WithoutAWritableLockFolderThePortStillOpensAndTheLogSaysSo) {
  SetLockFolderOverride("/proc"); // no file can be made there, not even by root
  TGlb glb;
  glb.SetLogVisible(true);
  QByteArrayList log;
  QObject::connect(&glb, &TGlb::LogLine, [&log](const QByteArray &line) { log << line; });
  glb.Settings.PortNumber = kPort;
  glb.OpenPort();
  EXPECT_TRUE(glb.Serial.IsOpen());
  ASSERT_EQ(log.size(), 1);
  EXPECT_TRUE(log[0].contains("no lock file could be made")) << log[0].constData();
}

TEST_F(SerialLockTest, AnExclusiveMarkSetBySomebodyElseSurvivesOurClose) {
  const int other = ::open(QFile::encodeName(sim->DevicePath()).constData(), O_RDWR | O_NOCTTY | O_NONBLOCK);
  ASSERT_GE(other, 0);
  ASSERT_EQ(::ioctl(other, TIOCEXCL), 0);
  if (::getuid() == 0) { // only root may open a marked terminal at all
    TSerial serial;
    OpenPort(serial);
    EXPECT_TRUE(serial.IsOpen());
    serial.Close();
    EXPECT_EQ(ExclusiveMark(sim->DevicePath()), 1);
  }
  ::ioctl(other, TIOCNXCL);
  ::close(other);
}

TEST_F(SerialTest, SpeedChangesOnAnOpenPortAndModemLines) {
  TGlb glb;
  glb.Settings.PortNumber = kPort;
  glb.OpenPort(); // DTR raised, RTS left off; the pseudo-terminal refuses both ioctls
  ASSERT_TRUE(glb.Serial.IsOpen());
  TSerial &serial = glb.Serial;
  EXPECT_TRUE(serial.Dtr());
  EXPECT_FALSE(serial.Rts());
  termios tio {};
  ASSERT_EQ(tcgetattr(serial.Handle(), &tio), 0);
  EXPECT_EQ(cfgetospeed(&tio), speed_t(B9600));
  EXPECT_EQ(tio.c_cflag & CSIZE, tcflag_t(CS8));
  EXPECT_EQ(tio.c_cflag & (PARENB | CSTOPB | CRTSCTS), tcflag_t(0));
  EXPECT_EQ(tio.c_iflag & (IXON | IXOFF), tcflag_t(0));

  const int handle = serial.Handle();
  for (const int baud : {57600, 115200, 9600}) {
    serial.Baud = baud;
    serial.Configure();
    EXPECT_TRUE(serial.IsOpen());
    EXPECT_EQ(serial.Handle(), handle);
    EXPECT_FALSE(serial.Dtr()); // the settings are rebuilt without DTR
    ASSERT_EQ(tcgetattr(serial.Handle(), &tio), 0);
    EXPECT_EQ(cfgetospeed(&tio), baud == 57600    ? speed_t(B57600)
                                 : baud == 115200 ? speed_t(B115200)
                                                  : speed_t(B9600));
  }
  serial.SetRts(true);
  EXPECT_TRUE(serial.Rts());
  serial.WriteText("R001\r");
  EXPECT_EQ(ReadLine(serial), sim->State.Identity); // still talking after all that
}

// --- Port numbers to devices ------------------------------------------------------

class DeviceForPortTest : public ::testing::Test {
protected:
  void SetUp() override { QFile::remove(OpenSettingsStore()->fileName()); }
  void TearDown() override {
    SetPortOverride(5, {});
    QFile::remove(OpenSettingsStore()->fileName());
  }
};

TEST_F(DeviceForPortTest, FixedMapping) {
  const struct {
    int port;
    const char *device;
  } cases[] = {{1, "/dev/ttyS0"},     {32, "/dev/ttyS31"},  {33, "/dev/ttyUSB0"},
               {64, "/dev/ttyUSB31"}, {65, "/dev/ttyACM0"}, {96, "/dev/ttyACM31"}};
  for (const auto &c : cases) EXPECT_EQ(DeviceForPort(c.port), c.device) << c.port;
  // Numbers outside the table name no device at all.
  for (const int port : {0, 97, 99, -1}) {
    TSerial serial;
    serial.Port = port;
    EXPECT_FALSE(serial.PortConfigExists()) << port;
    EXPECT_FALSE(serial.PortExists()) << port;
  }
}

TEST_F(DeviceForPortTest, SettingsEntryWinsAndAnOverrideWinsOverBoth) {
  OpenSettingsStore()->setValue("Ports/COM5", "/dev/serial/by-id/usb-adapter");
  EXPECT_EQ(DeviceForPort(5), "/dev/serial/by-id/usb-adapter");
  EXPECT_EQ(DeviceForPort(6), "/dev/ttyS5");
  SetPortOverride(5, "/dev/pts/77");
  EXPECT_EQ(DeviceForPort(5), "/dev/pts/77");
  SetPortOverride(5, {});
  EXPECT_EQ(DeviceForPort(5), "/dev/serial/by-id/usb-adapter");
}

} // namespace
