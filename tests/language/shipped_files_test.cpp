// The language files shipped in the program folder: both name their language on the first
// line, and the German file translates exactly the keys the program collected in English.
#include "app/language_data.h"
#include <QFile>
#include <gtest/gtest.h>

namespace {
QByteArray ReadProgramFile(const char *name) {
  QFile file(QString(VT_PROGRAM_DIR) + "/" + name);
  EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << name;
  return file.readAll();
}

QByteArrayList Keys(const TFormList &formList) {
  QByteArrayList keys;
  for (const TLanguageSection &section : formList)
    for (const QByteArray &line : section.Lines) keys << section.Name + ":" + line.left(line.indexOf('='));
  return keys;
}
} // namespace

TEST(ShippedLanguageFiles, NameTheirLanguageAndCoverTheSameTexts) {
  const QByteArray english = ReadProgramFile("ENGLISH_ZeduduZe.LNG");
  const QByteArray german = ReadProgramFile("GERMAN_ZeduduZe.LNG");
  EXPECT_TRUE(english.startsWith("ENGLISH\r\n[FormMain]\r\n"));
  EXPECT_TRUE(german.startsWith("GERMAN\r\n[FormMain]\r\n"));
  const TFormList en = ParseLanguageText(english);
  const TFormList de = ParseLanguageText(german);
  ASSERT_GE(en.size(), 10u);
  EXPECT_EQ(Keys(en), Keys(de));
  // Texts are Windows-1252: "ä" is one byte, no UTF-8 pairs.
  EXPECT_TRUE(german.contains("\xE4")) << "German umlauts expected";
  EXPECT_FALSE(german.contains("\xC3\xA4"));
}
