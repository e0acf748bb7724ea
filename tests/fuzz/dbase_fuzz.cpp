// libFuzzer target: arbitrary bytes as a dBase file. Opening either refuses the file with a
// ProgramError or gives a table whose records all fit in the bytes given; reading every
// column of every record, in every form, may not crash or read out of bounds. Directory
// answers and record stamps go through their parsers as well.
#include "common/program_error.h"
#include "data/dbase_table.h"
#include "data/memory_model.h"
#include <QCoreApplication>
#include <QDir>
#include <QFile>

#include <cstddef>
#include <cstdint>
#include <unistd.h>

namespace {
QString FuzzPath() {
  static const QString path = QDir::tempPath() + "/dbase_fuzz_" + QString::number(::getpid()) + ".dbf";
  return path;
}

void ReadEverything(TDbfTable &table) {
  for (table.First(); !table.Eof(); table.Next())
    for (int i = 0; i < table.FieldCount(); ++i) {
      TDbfField &field = table.Fields(i);
      (void)field.AsText();
      (void)field.AsInteger();
      (void)field.AsFloat();
      (void)field.DisplayText(',');
      (void)field.IsNull();
    }
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
  {
    QFile file(FuzzPath());
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) return 0;
    file.write(bytes);
  }
  try {
    TDbfTable probe;
    probe.SetFileName(FuzzPath());
    probe.Open();
    if (qint64(probe.RecordCount()) * 2 > bytes.size()) __builtin_trap(); // every record is 2 bytes or more
    QList<TDbfColumn> declared;
    for (const TDbfFileColumn &c : probe.FileColumns()) declared.append({c.Name, FamilyOf(c), "0.00"});
    probe.Close();
    TDbfTable table(declared);
    table.SetFileName(FuzzPath());
    table.Open();
    ReadEverything(table);
  } catch (const ProgramError &) {
  }
  try {
    (void)ParseDirectoryAnswer(bytes);
  } catch (const ProgramError &) {
  }
  (void)RecordTimeText(bytes);
  return 0;
}
