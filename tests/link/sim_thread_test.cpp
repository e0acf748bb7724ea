// The in-process simulated instrument answers from its own thread, as a real instrument
// answers from outside the program: without the caller's event loop turning, in order, with
// the caller's CommandReceived receivers served before the answer, and it goes away cleanly
// while it sends.
#include "link_fixture.h"
#include "sim/sim_live.h"
#include <QFile>
#include <fcntl.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

namespace {

// A plain descriptor on the instrument's line: no event loop, no engine.
class TPlainLine {
public:
  explicit TPlainLine(const QString &device) {
    fd_ = ::open(QFile::encodeName(device).constData(), O_RDWR | O_NOCTTY | O_NONBLOCK);
    termios tio {};
    ::tcgetattr(fd_, &tio);
    ::cfmakeraw(&tio);
    tio.c_cc[VMIN] = 1;
    tio.c_cc[VTIME] = 0;
    ::tcsetattr(fd_, TCSANOW, &tio);
  }
  ~TPlainLine() { ::close(fd_); }
  bool IsOpen() const { return fd_ >= 0; }
  void Write(const QByteArray &bytes) {
    ASSERT_EQ(::write(fd_, bytes.constData(), size_t(bytes.size())), bytes.size());
  }
  // Bytes up to and including the next CR, waiting in poll only (at most two seconds a byte).
  QByteArray ReadLine() {
    QByteArray line;
    while (!line.endsWith('\r')) {
      pollfd p {fd_, POLLIN, 0};
      if (::poll(&p, 1, 2000) <= 0) break;
      char c = 0;
      if (::read(fd_, &c, 1) == 1) line += c;
    }
    return line;
  }

private:
  int fd_ = -1;
};

TEST(SimThread, AnswersWhileTheCallersEventLoopStands) {
  TSimInstrument sim;
  ASSERT_TRUE(sim.IsValid());
  TPlainLine line(sim.DevicePath());
  ASSERT_TRUE(line.IsOpen());
  line.Write("HFAYNUZ795\rR001\rR002\r"); // login, identity, a parameter never written
  EXPECT_EQ(line.ReadLine(), "SERVICE\r");
  EXPECT_EQ(line.ReadLine(), sim.State.Identity + '\r');
  EXPECT_EQ(line.ReadLine(), "0\r");
  EXPECT_EQ(sim.Commands(), (QByteArrayList {"HFAYNUZ795", "R001", "R002"}));
  EXPECT_EQ(sim.Sent(), "SERVICE\r" + sim.State.Identity + "\r0\r");
  // What was written is in the transcript as soon as the accessor returns, answered or not.
  sim.SilenceCommand("R001");
  line.Write("R001\r");
  EXPECT_EQ(sim.Received(), "HFAYNUZ795\rR001\rR002\rR001\r");
}

class SimThreadLink : public LinkFixture {};

// A receiver in the test's thread sees the command before the instrument answers it: what it
// changes is in the answer.
TEST_F(SimThreadLink, ReceiversInTheCallersThreadComeBeforeTheAnswer) {
  QObject receiver;
  QObject::connect(sim.get(), &TSimInstrument::CommandReceived, &receiver, [this](const QByteArray &command) {
    if (command == "R001") sim->State.Identity = "CHANGED " + QByteArray::number(sim->Commands().size());
  });
  for (int i = 1; i <= 3; ++i) {
    glb->SendCommand("R001\r");
    EXPECT_EQ(glb->ReadAnswer(), "CHANGED " + QByteArray::number(i));
  }
}

TEST(SimThread, GoesAwayWhileItsOnlineOutputRuns) {
  for (int round = 0; round < 3; ++round) {
    auto sim = std::make_unique<TSimInstrument>();
    TSimLive::Of(*sim)->SetOnlinePeriod(0); // back to back
    TPlainLine line(sim->DevicePath());
    line.Write("W904\r");
    EXPECT_FALSE(line.ReadLine().isEmpty()); // the names line
    EXPECT_TRUE(TSimLive::Of(*sim)->OnlineRunning());
    sim.reset();
  }
}

} // namespace
