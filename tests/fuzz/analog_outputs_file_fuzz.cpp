// libFuzzer target: arbitrary bytes as an analog outputs table file (".otb", four lines of
// "signal;scale"). What the reader accepts, even in part, must be encodable in the wire
// layout's fixed widths, and a complete read must come back unchanged through the writer.
#include "tables/analog_outputs_model.h"
#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>
#include <cstddef>
#include <cstdint>

namespace {
QTemporaryDir *dir = nullptr;
}

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv) {
  new QCoreApplication(*argc, *argv);
  dir = new QTemporaryDir;
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  const QString path = dir->filePath("in.otb");
  QFile file(path);
  if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) __builtin_trap();
  file.write(reinterpret_cast<const char *>(data), qint64(size));
  file.close();

  TAnalogOutputs outputs;
  const bool ok = ReadAnalogOutputsFile(path, outputs);
  if (EncodeSignals(outputs).size() != 16 || EncodeScales(outputs).size() != 32) __builtin_trap();
  if (!ok) return 0;

  const QString copy = dir->filePath("out.otb");
  TAnalogOutputs back;
  if (!WriteAnalogOutputsFile(copy, outputs) || !ReadAnalogOutputsFile(copy, back) || !(back == outputs))
    __builtin_trap();
  return 0;
}
