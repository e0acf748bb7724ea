// vantorbench_firmware: the record phase of a firmware upload at 57600 baud against the
// wire time of its bytes and against the least a program can do on the same line, both
// measured in this run. The simulated instrument sends and takes bytes with real timing
// (10 bits per byte at the line's speed), so the wire time is what a real line needs.
//   vantorbench_firmware [KIB]   BIN size in KiB (default 16; at most 64)
// Build with -DVT_BENCH=ON (a release build: sanitizers distort every figure). It prints
// figures and exits 0 unless the upload itself fails; it asserts nothing.
#include "common/messages.h"
#include "firmware/bootloader_protocol.h"
#include "firmware/firmware_upload.h"
#include "link/glb.h"
#include "sim/sim_firmware.h"
#include "sim/sim_instrument.h"
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTimer>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <unistd.h>

namespace {
constexpr int kPort = 7;

double CpuSeconds() {
  timespec ts {};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
  return double(ts.tv_sec) + double(ts.tv_nsec) / 1e9;
}

[[noreturn]] void Fail(const char *what) {
  std::fprintf(stderr, "vantorbench_firmware: %s\n", what);
  std::exit(1);
}

void WriteFile(const QString &path, const QByteArray &bytes) {
  QFile f(path);
  if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size()) Fail("cannot write the sample files");
}

// Runs the event loop until the condition holds (the simulator answers from it).
void WaitUntil(TGlb &glb, const std::function<bool()> &condition, int ms) {
  QElapsedTimer t;
  t.start();
  while (!condition()) {
    if (t.elapsed() > ms) Fail("the simulated instrument did not answer");
    glb.WaitPass();
  }
}

uint8_t TakeByte(TGlb &glb, int ms = 6000) {
  WaitUntil(
      glb, [&] { return glb.Serial.DataAvailable(); }, ms);
  return glb.Serial.ReadChar();
}

struct TPhase {
  double wall = 0;
  double cpu = 0;
};

// The program's record phase: from the first record to the second final byte.
TPhase ProgramUpload(TGlb &glb, TSimInstrument &sim, const QString &hexPath, TUploadFiles &files) {
  SimBootloader(sim).Enter();
  QElapsedTimer wall;
  double cpu = 0;
  TPhase phase;
  TUploadSink sink;
  sink.Progress = [&](int sent, int, double) {
    if (sent == 0 && !wall.isValid()) {
      wall.start();
      cpu = CpuSeconds();
    }
  };
  sink.Log = [&](const QByteArray &line) {
    if (line == StrError(Err::PressKeyF)) {
      phase.wall = double(wall.nsecsElapsed()) / 1e9;
      phase.cpu = CpuSeconds() - cpu;
    }
  };
  if (UploadFirmware(glb, hexPath, TUploadWay::Bootstrap, sink, &files) != TUploadOutcome::Done)
    Fail("the upload failed");
  return phase;
}

// The least a program can do: the same handshake, then every record byte handed to the
// line at once, then the two final bytes.
TPhase PlainUpload(TGlb &glb, TSimInstrument &sim, const QByteArray &recordBytes) {
  SimBootloader(sim).Enter();
  auto speed = [&](int baud) {
    glb.Serial.Baud = baud;
    glb.Serial.Configure();
  };
  speed(Boot::kSlowBaud);
  glb.Serial.WriteChar(Boot::kStart);
  if (TakeByte(glb) != Boot::kStart) Fail("no start echo");
  glb.Serial.WriteChar(Boot::kAck);
  if (TakeByte(glb) != Boot::kAck) Fail("no speed switch");
  QTimer pause;
  pause.setSingleShot(true);
  pause.start(50);
  WaitUntil(
      glb, [&] { return !pause.isActive(); }, 1000);
  speed(Boot::kFastBaud);
  glb.Serial.WriteChar(Boot::kInit);
  if (TakeByte(glb) != Boot::kInit || TakeByte(glb) != Boot::kErased) Fail("bootloader did not start");
  QElapsedTimer wall;
  wall.start();
  const double cpu = CpuSeconds();
  // As fast as the pseudo-terminal takes them; when it is full, the simulator (same thread)
  // drains it from the event loop.
  for (qsizetype done = 0; done < recordBytes.size();) {
    const ssize_t n =
        ::write(glb.Serial.Handle(), recordBytes.constData() + done, size_t(recordBytes.size() - done));
    if (n > 0)
      done += n;
    else if (n < 0 && errno != EAGAIN && errno != EINTR)
      Fail("cannot write to the pseudo-terminal");
    else
      QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
  }
  // The simulator answers once the last record has crossed the wire.
  const int wireMs = int(recordBytes.size() * 10 * 1000 / Boot::kFastBaud);
  TakeByte(glb, wireMs + 6000);
  TakeByte(glb);
  TPhase phase {double(wall.nsecsElapsed()) / 1e9, CpuSeconds() - cpu};
  speed(Boot::kSlowBaud);
  return phase;
}
} // namespace

int main(int argc, char **argv) {
  QCoreApplication app(argc, argv);
  const int kib = qBound(1, argc > 1 ? std::atoi(argv[1]) : 16, 64);
  TSimInstrument sim;
  if (!sim.IsValid()) Fail("cannot create a pseudo-terminal");
  sim.SetBaudPacing(Boot::kSlowBaud);
  SetPortOverride(kPort, sim.DevicePath());
  TGlb glb;
  glb.Settings.PortNumber = kPort;
  glb.OpenPort();
  if (!glb.Serial.IsOpen()) Fail("cannot open the simulated instrument");

  QTemporaryDir dir;
  QByteArray image;
  QRandomGenerator random(2026);
  for (int i = 0; i < kib * 1024; ++i) image += char(random.bounded(256));
  WriteFile(dir.path() + "/bench.h20", ":00000001FF\r\n");
  WriteFile(dir.path() + "/bench.BIN", image);

  TUploadFiles files;
  const TPhase program = ProgramUpload(glb, sim, dir.path() + "/bench.h20", files);
  QByteArray recordBytes;
  for (const QByteArray &line : files.Records) recordBytes += RecordWireBytes(line);
  const double wire = double(recordBytes.size() + 2) * 10 / Boot::kFastBaud;
  const TPhase plain = PlainUpload(glb, sim, recordBytes);

  std::printf("record phase at %d baud, %d KiB BIN, %lld records, %lld bytes\n", Boot::kFastBaud, kib,
              qlonglong(files.Records.size()), qlonglong(recordBytes.size()));
  std::printf("  wire time of the bytes   %8.3f s\n", wire);
  std::printf("  plain write, all at once %8.3f s  (%.4f x wire)  cpu %.3f s\n", plain.wall,
              plain.wall / wire, plain.cpu);
  std::printf("  the program's upload     %8.3f s  (%.4f x wire, %.4f x plain)  cpu %.3f s\n", program.wall,
              program.wall / wire, program.wall / plain.wall, program.cpu);
  return 0;
}
