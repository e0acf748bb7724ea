// libFuzzer target: arbitrary bytes as an online data set table file (".otb", one code per
// line). The reader must never fail on anything but a bad value, and what it accepts must
// come back unchanged through the writer.
#include "tables/online_data_set_model.h"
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

  TOnlinePositions positions = EmptyOnlinePositions();
  if (!ReadOnlineDataSetFile(path, positions)) return 0;
  // Every row can be drawn and every drop rule applied to whatever was read.
  if (ShowDataSet(positions).size() != 16) __builtin_trap();
  if (EncodeOnlineDataSet(positions).size() != 64) __builtin_trap();
  TOnlinePositions edited = positions;
  DropOnWasteBin(edited, 0);
  MovePosition(edited, 1, 0);
  DropQuantity(edited, 15, 4);

  const QString copy = dir->filePath("out.otb");
  TOnlinePositions back = EmptyOnlinePositions();
  if (!WriteOnlineDataSetFile(copy, positions) || !ReadOnlineDataSetFile(copy, back) || back != positions)
    __builtin_trap();
  return 0;
}
