#pragma once
// Small firmware files for the tests, written into a temporary folder.
#include <QByteArray>
#include <QByteArrayList>
#include <QFile>
#include <QString>

namespace fwtest {
// One Intel HEX data record, built here independently of the code under test.
inline QByteArray Record(int address, const QByteArray &data, int type = 0) {
  QByteArray bytes;
  bytes += char(data.size());
  bytes += char(address >> 8);
  bytes += char(address & 0xFF);
  bytes += char(type);
  bytes += data;
  int sum = 0;
  for (char c : bytes) sum += uchar(c);
  bytes += char((256 - (sum & 0xFF)) & 0xFF);
  return ":" + bytes.toHex().toUpper();
}

// A small program: three data records and the end record.
inline QByteArrayList ProgramLines() {
  return {Record(0x8000, QByteArray::fromHex("020030")), Record(0x8030, QByteArray::fromHex("758160E4F590")),
          Record(0x8036, QByteArray::fromHex("80FE")), ":00000001FF"};
}

// 40 bytes: two full blocks and a short one; the second block is all 0xFF.
inline QByteArray SmallBin() {
  QByteArray image;
  for (int i = 0; i < 16; ++i) image += char(i);
  image += QByteArray(16, char(0xFF));
  image += QByteArray::fromHex("A5A5A5A5A5A5A5A5");
  return image;
}

inline bool WriteFile(const QString &path, const QByteArray &bytes) {
  QFile f(path);
  return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}
} // namespace fwtest
