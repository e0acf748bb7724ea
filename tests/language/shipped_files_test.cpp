// The language files shipped in the program folder: both name their language on the first
// line, and the German file translates exactly the keys the program collected in English.
#include "app/language_data.h"
#include <QFile>
#include <QMap>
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
// Every text of a file by section and key.
QMap<QByteArray, QMap<QByteArray, QByteArray>> TextsByKey(const TFormList &formList) {
  QMap<QByteArray, QMap<QByteArray, QByteArray>> texts; // key -> section -> text
  for (const TLanguageSection &section : formList)
    for (const QByteArray &line : section.Lines) {
      const qsizetype eq = line.indexOf('=');
      texts[line.left(eq)][section.Name] = line.mid(eq + 1);
    }
  return texts;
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

// Component names repeat across windows (every window has its BtExit, several an Image1):
// where two windows give the same name different English texts, their German texts differ
// too. A German text that went to the wrong window shows up here.
TEST(ShippedLanguageFiles, EachWindowsGermanTextsAreItsOwn) {
  const auto en = TextsByKey(ParseLanguageText(ReadProgramFile("ENGLISH_ZeduduZe.LNG")));
  const auto de = TextsByKey(ParseLanguageText(ReadProgramFile("GERMAN_ZeduduZe.LNG")));
  QByteArrayList wrong;
  for (auto key = en.cbegin(); key != en.cend(); ++key) {
    const QByteArrayList sections = key.value().keys();
    for (qsizetype a = 0; a < sections.size(); ++a)
      for (qsizetype b = a + 1; b < sections.size(); ++b) {
        const QByteArray &first = sections[a], &second = sections[b];
        if (key.value()[first] == key.value()[second]) continue;
        if (de.value(key.key()).value(first) == de.value(key.key()).value(second))
          wrong << key.key() + " in " + first + " and " + second + ": " + de.value(key.key()).value(first);
      }
  }
  EXPECT_EQ(wrong.join('\n').toStdString(), "");
}
