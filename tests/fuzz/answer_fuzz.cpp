// libFuzzer target: arbitrary bytes on the line, read as an answer by TGlb::ReadAnswer through
// a real pseudo-terminal and TSerial. The answer is what came before the first CR (at most
// kMaxLine bytes of it); without a CR the read times out, keeps the partial line and sets
// ErrorText. Inputs without a CR wait out the 20 ticks (1 ms each here), so this target runs
// at tens to thousands of inputs per second depending on the corpus.
#include "link/glb.h"
#include "sim/sim_instrument.h"
#include <QCoreApplication>
#include <cstddef>
#include <cstdint>

namespace {
constexpr int kPort = 7;
}

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv) {
  new QCoreApplication(*argc, *argv); // lives for the whole run
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
  TSimInstrument sim;
  if (!sim.IsValid()) return 0;
  SetPortOverride(kPort, sim.DevicePath());
  TGlb glb;
  glb.SetTickPeriod(1);
  glb.Settings.PortNumber = kPort;
  glb.OpenPort();
  if (!glb.Serial.IsOpen()) __builtin_trap();

  sim.Inject(bytes);
  const QByteArray line = glb.ReadAnswer();

  const qsizetype cr = bytes.indexOf('\r');
  const QByteArray expected = (cr < 0 ? bytes : bytes.left(cr)).left(TGlb::kMaxLine);
  if (line != expected || glb.LastAnswer != line) __builtin_trap();
  if ((cr < 0) != !glb.ErrorText.isEmpty()) __builtin_trap();
  SetPortOverride(kPort, {});
  return 0;
}
