// Exact Windows-1252 conversion at the window boundary.
#include "common/win1252.h"

#include <gtest/gtest.h>

namespace {

// Each byte must map to its code point, and that code point back to the same byte. Rows such as
// 0x81 and 0x8D map to the equal code point, while their neighbours map far above 0xFF.
TEST(Win1252Test, BytesToUnicode) {
  const struct {
    unsigned char byte;
    char16_t unicode;
  } cases[] = {
      {0x00, 0x0000}, {0x41, 0x0041}, {0x7F, 0x007F}, {0x80, 0x20AC}, {0x81, 0x0081},
      {0x82, 0x201A}, {0x83, 0x0192}, {0x84, 0x201E}, {0x85, 0x2026}, {0x86, 0x2020},
      {0x87, 0x2021}, {0x88, 0x02C6}, {0x89, 0x2030}, {0x8A, 0x0160}, {0x8B, 0x2039},
      {0x8C, 0x0152}, {0x8D, 0x008D}, {0x8E, 0x017D}, {0x8F, 0x008F}, {0x90, 0x0090},
      {0x91, 0x2018}, {0x92, 0x2019}, {0x93, 0x201C}, {0x94, 0x201D}, {0x95, 0x2022},
      {0x96, 0x2013}, {0x97, 0x2014}, {0x98, 0x02DC}, {0x99, 0x2122}, {0x9A, 0x0161},
      {0x9B, 0x203A}, {0x9C, 0x0153}, {0x9D, 0x009D}, {0x9E, 0x017E}, {0x9F, 0x0178},
      {0xA0, 0x00A0}, {0xB0, 0x00B0}, {0xC4, 0x00C4}, {0xDF, 0x00DF}, {0xFF, 0x00FF},
  };
  for (const auto &c : cases) {
    const QByteArray byte(1, char(c.byte));
    EXPECT_EQ(FromCp1252(byte), QString(QChar(c.unicode))) << int(c.byte);
    EXPECT_EQ(ToCp1252(QString(QChar(c.unicode))), byte) << int(c.byte);
  }
}

// Since those bytes pass through, all 256 bytes give 256 characters and convert back unchanged.
TEST(Win1252Test, EveryByteRoundTrips) {
  QByteArray all;
  for (int b = 0; b < 256; ++b) all += char(b);
  const QString text = FromCp1252(all);
  EXPECT_EQ(text.size(), 256);
  EXPECT_EQ(ToCp1252(text), all);
}

// Each character with no byte in the code page becomes a single "?", so the output keeps one byte
// per character. An empty string gives empty bytes.
TEST(Win1252Test, UnmappableBecomesQuestionMark) {
  const struct {
    QString text;
    QByteArray bytes;
  } cases[] = {
      {QStringLiteral(u"20 \u00B0C"), "20 \xB0" "C"},
      {QStringLiteral(u"\u20AC 5"), "\x80 5"},
      {QStringLiteral(u"\u0080\u009F"), "??"},       // C1 controls that 1252 gives to other bytes
      {QStringLiteral(u"\u0100\u4E2D"), "??"},       // outside the code page
      {QStringLiteral(u"a\U0001F600b"), "a?b"},      // one "?" for a pair of surrogates
      {QString(QChar(0xD800)) + "x", "?x"},          // a lone surrogate
      {QString(), QByteArray()},
  };
  for (const auto &c : cases) EXPECT_EQ(ToCp1252(c.text), c.bytes) << c.text.toStdString();
}

} // namespace
