// Directory stamps, record lines, save names, CSV export and the working folder.
#include "common/clock.h"
#include "common/program_error.h"
#include "common/text_helpers.h"
#include "data/data_schemas.h"
#include "data/memory_model.h"
#include "data/memory_protocol.h"
#include "independent_reader.h"
#include "link/settings.h"
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {
// VT_PROGRAM_DIR comes from the build, and the shipped templates live in its default folder.
const QString kTemplates = QString(VT_PROGRAM_DIR) + "/default/";

// The measurement template copied into dir, opened and emptied.
void OpenWorkingCopy(TDbfTable &table, const QTemporaryDir &dir) {
  const QString path = dir.filePath("Temp.dbf");
  // QFile::copy fails when the target exists, so any earlier working copy is removed first.
  QFile::remove(path);
  ASSERT_TRUE(QFile::copy(kTemplates + "default_m.dbf", path));
  // Makes the copy owner-writable whatever the template's permissions, since the exclusive open
  // and EmptyTable write to it.
  QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
  table.SetFileName(path);
  table.Exclusive = true;
  table.Open();
  // Emptied so each test starts with no records.
  table.EmptyTable();
}
} // namespace

TEST(MemoryModel, DirectoryStampsAreCorrectedOrRefused) {
  // Out-of-range fields are clamped: month to 12, day 00 to 01, hour to 23, minutes and seconds to
  // 59. An empty stamp gives 2000-01-01. A day the month lacks, such as February 30 or February 29
  // of 2023, is refused.
  const struct {
    const char *stamp;
    const char *listed; // nullptr: no date
  } cases[] = {
      {"241300000000", "2024-12-01 00:00:00"},
      {"249931256161", "2024-12-31 23:59:59"},
      {"240315143000", "2024-03-15 14:30:00"},
      {"", "2000-01-01 00:00:00"},
      {"240230120000", nullptr},
      {"230229000000", nullptr},
  };
  for (const auto &c : cases) {
    if (c.listed)
      EXPECT_EQ(StampText(ParseShortStamp(c.stamp)), c.listed) << c.stamp;
    else
      EXPECT_THROW(ParseShortStamp(c.stamp), ProgramError) << c.stamp;
  }
  // Fields past the third are ignored. A flow entry (kind 2) lists as one record whatever its
  // count of 17, while another kind lists its own count.
  const TDirEntry flow = ParseDirectoryAnswer("2;17;240601093000;extra");
  EXPECT_EQ(ListedRecords(flow), 1);
  EXPECT_EQ(KindCaption(2), "Flow ");
  const TDirEntry other = ParseDirectoryAnswer("5;8;240601093000");
  // An unknown kind gets no caption and icon 0.
  EXPECT_EQ(KindCaption(5), "");
  EXPECT_EQ(KindIcon(5), 0);
  EXPECT_EQ(ListedRecords(other), 8);
}

TEST(MemoryModel, RecordLinesFillTheMeasurementColumns) {
  QTemporaryDir dir;
  TDbfTable table(MeasurementColumns());
  OpenWorkingCopy(table, dir);
  // In the second line, comma decimals are read and the six missing fields become 0. In the third,
  // an eight-digit stamp gives a time with empty minutes and seconds, text and empty fields become
  // 0, and a number inside text is found.
  const QByteArray lines[] = {
      "240315143000;21.5;180.2;8.1;35;40;0.05;9.5;0;0;42;3;3;11.9;0.5;0.007;0.01",
      "240315143010;21,5;180.2;8,1;35;40;0.05;9.5;0;0;42", // comma decimals, 11 fields
      "24031514;x;;noise 7.5 noise",                       // short stamp, garbage
  };
  for (const QByteArray &line : lines) {
    table.Append();
    // Fills the appended record, and Post is still needed to store it.
    FillMeasurementRecord(table, line);
    table.Post();
  }
  table.Close();
  // The wire order is not the template's: TR comes before TG, and the fourteenth wire field, 11.9,
  // lands in CO2MAX.
  const TIndependentTable read = ReadWithDbfread(table.Path());
  ASSERT_TRUE(read.Ok) << read.Error.toStdString();
  // TIME TG TR O2 CO NO P CO2 SO2 NO2 NOX FUELID CO2MAX O2REF A2 B HC (template order)
  EXPECT_EQ(QJsonDocument(read.Rows).toJson(QJsonDocument::Compact).toStdString(),
            R"([["2024-03-15 14:30:00",180.2,21.5,8.1,35,40,0.05,9.5,0,0,42,3,11.9,3,0.5,0.007,0.01],)"
            R"(["2024-03-15 14:30:10",180.2,21.5,8.1,35,40,0.05,9.5,0,0,42,0,0,0,0,0,0],)"
            R"(["2024-03-15 14::",0,0,7.5,0,0,0,0,0,0,0,0,0,0,0,0,0]])");
}

TEST(MemoryModel, SaveNamesNumberSeveralEntries) {
  // A single entry keeps the name as given.
  EXPECT_EQ(SaveTargetNames("/d/x.dbf", 1), QStringList {"/d/x.dbf"});
  // Several entries get two-digit numbers before the extension.
  EXPECT_EQ(SaveTargetNames("/d/x.dbf", 3), (QStringList {"/d/x01.dbf", "/d/x02.dbf", "/d/x03.dbf"}));
  // Backslash paths are numbered the same way.
  EXPECT_EQ(SaveTargetNames("C:\\data\\boiler.dbf", 2).first(), "C:\\data\\boiler01.dbf");
  // A name typed without the extension keeps every character.
  EXPECT_EQ(SaveTargetNames("/data/x", 2), (QStringList {"/data/x01.dbf", "/data/x02.dbf"}));
  // The extension is matched in any case and written as lower-case .dbf.
  EXPECT_EQ(SaveTargetNames("/data/x.DBF", 2).last(), "/data/x02.dbf");
}

TEST(MemoryModel, AnswersAreTakenOnlyInTheirShape) {
  namespace MP = MemoryProtocol;
  // As these cases show, leading noise such as "#~" or a missing or malformed field refuses an
  // answer. Record lines need a twelve-digit stamp followed by numbers, where empty fields, commas
  // and minus signs pass but "21.5.1" and "abc" do not. Ten flow values with a trailing separator
  // pass, but eleven do not.
  const struct {
    bool (*check)(const QByteArray &);
    const char *answer;
    bool ok;
  } cases[] = {
      {MP::IsDirectorySize, "5", true},
      {MP::IsDirectorySize, "12;x", true},
      {MP::IsDirectorySize, "", false},
      {MP::IsDirectorySize, "#~5", false},
      {MP::IsDirectorySize, "OK", false},
      {MP::IsDirectoryEntry, "1;12;240315143000", true},
      {MP::IsDirectoryEntry, "2;17;240601093000;extra", true},
      {MP::IsDirectoryEntry, "1;12;24031514300", false},
      {MP::IsDirectoryEntry, "#~1;12;240315143000", false},
      {MP::IsDirectoryEntry, "1;12", false},
      {MP::IsRecordLine, "240315143000;21.5;180.2;8,1;35;-4;;0.05", true},
      {MP::IsRecordLine, "240315143000", true},
      {MP::IsRecordLine, "#~240315143000;21.5", false},
      {MP::IsRecordLine, "2403151430;21.5", false},
      {MP::IsRecordLine, "240315143000;21.5.1", false},
      {MP::IsRecordLine, "240315143000;abc", false},
      {MP::IsRecordLine, "OK", false},
      {MP::IsFlowHeader, "240601093000;23;185;7.4", true},
      {MP::IsFlowHeader, "240601093000;0;;0", true},
      {MP::IsFlowHeader, "240601093000;23;185", false},
      {MP::IsFlowHeader, "#~240601093000;23;185;7.4", false},
      {MP::IsFlowValues, "3;3.35; 4,4;", true},
      {MP::IsFlowValues, "1;2;3;4;5;6;7;8;9;10;", true},
      {MP::IsFlowValues, "1;2;3;4;5;6;7;8;9;10;11", false},
      {MP::IsFlowValues, "", false},
  };
  for (const auto &c : cases) EXPECT_EQ(c.check(c.answer), c.ok) << c.answer;
}

TEST(MemoryModel, CsvExportHasUnitsAndTheChosenDecimalSeparator) {
  QTemporaryDir dir;
  TDbfTable table(MeasurementColumns());
  OpenWorkingCopy(table, dir);
  table.Append();
  FillMeasurementRecord(table, "240315143000;21.5;180.2;8.1;35;40;0.05;9.5;0;0;42;3;3;11.9;0.5;0.007;0.01");
  table.Post();
  const QString path = dir.filePath("out.csv");
  // An empty return means success, and the separator argument replaces the decimal point in the
  // values.
  ASSERT_EQ(ExportCsv(table, path, ','), "");
  QFile f(path);
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  const QByteArray csv = f.readAll();
  // A UTF-8 byte order mark, semicolon columns, units in the header and CRLF line ends.
  EXPECT_EQ(csv, "\xEF\xBB\xBF"
                 "TIME;TG [°C];TR [°C];O2 [%];CO [ppm];NO [ppm];P [hPa];CO2 [%];SO2 [ppm];NO2 [ppm];"
                 "NOX [ppm];FUELID;CO2MAX [%];O2REF [%];A2;B;HC [%]\r\n"
                 "2024-03-15 14:30:00;180,2;21,5;8,1;35;40;0,05;9,5;0;0;42;3;11,9;3;0,5;0,007;0,01\r\n");
  // An unwritable path gives a non-empty error text instead of throwing.
  EXPECT_NE(ExportCsv(table, dir.filePath("no/such/folder/out.csv"), '.'), "");

  // Read as a spreadsheet program or script would: the mark is taken as the encoding.
  QProcess python;
  // Python's utf-8-sig decoding drops the mark. The degree sign must come through intact, and the
  // file must parse as exactly two rows.
  python.start("/usr/bin/python3",
               {"-c", "import csv,sys\nrows=list(csv.reader(open(sys.argv[1],encoding='utf-8-sig',newline=''),"
                      "delimiter=';'))\nprint(rows[0][1]+'|'+rows[1][1]+'|'+str(len(rows)))",
                path});
  ASSERT_TRUE(python.waitForFinished(30000));
  EXPECT_EQ(QString::fromUtf8(python.readAllStandardOutput()).trimmed(), QString::fromUtf8("TG [°C]|180,2|2"))
      << python.readAllStandardError().constData();
}

TEST(MemoryModel, TheWorkingFolderIsMadeWhereItCanBe) {
  QTemporaryDir dir;
  const QString program = dir.filePath("prog/");
  QDir().mkpath(program);
  // The working folder is the program folder plus daten/, and it is created on the way.
  EXPECT_EQ(WorkingFolder(program), program + "daten/");
  EXPECT_TRUE(QDir(program + "daten").exists());

  // A program folder where nothing can be made: the user's own data folder is used.
  QFile blocker(dir.filePath("file"));
  ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
  // Saved so the variable can be put back at the end.
  const QByteArray oldHome = qgetenv("XDG_DATA_HOME");
  qputenv("XDG_DATA_HOME", dir.filePath("userdata").toLocal8Bit());
  // The fallback is built under XDG_DATA_HOME.
  EXPECT_EQ(WorkingFolder(dir.filePath("file/")), dir.filePath("userdata") + "/QMR/VantorTools/daten/");
  // An installed program's shared folder is never written into, even where it could be.
  const QString installed = dir.filePath("usr/share/vantortools/");
  ASSERT_TRUE(QDir().mkpath(installed));
  // A program folder under usr/share counts as installed, so the fallback is used although the
  // folder is writable, and nothing is made in it.
  EXPECT_EQ(WorkingFolder(installed), dir.filePath("userdata") + "/QMR/VantorTools/daten/");
  EXPECT_FALSE(QDir(installed + "daten").exists());
  qputenv("XDG_DATA_HOME", oldHome);
}

TEST(MemoryModel, TheBuiltTemplatesFitTheirSchemas) {
  // Each shipped template must be empty, have the expected column count and open against its
  // schema.
  const struct {
    const char *file;
    QList<TDbfColumn> columns;
    int count;
  } templates[] = {{"default_m.dbf", MeasurementColumns(), 17}, {"default_F.dbf", FlowColumns(), 64}};
  for (const auto &t : templates) {
    const TIndependentTable read = ReadWithDbfread(kTemplates + t.file);
    ASSERT_TRUE(read.Ok) << read.Error.toStdString();
    EXPECT_EQ(read.Rows.size(), 0);
    ASSERT_EQ(read.Fields.size(), t.count);
    for (const QJsonValue &f : read.Fields) {
      const QJsonArray field = f.toArray(); // name, type, length, decimals
      const QString name = field[0].toString();
      // TIME is text of width 20, FUELID is a small number with no decimals, and every other
      // column is a number with decimals.
      if (name == "TIME")
        EXPECT_EQ(field[1].toString() + QString::number(field[2].toInt()), "C20");
      else if (name == "FUELID")
        EXPECT_TRUE(field[2].toInt() <= 4 && field[3].toInt() == 0);
      else
        EXPECT_GT(field[3].toInt(), 0) << name.toStdString(); // floating-point: decimals
    }
    TDbfTable table(t.columns);
    table.SetFileName(kTemplates + t.file);
    // Opening checks that each declared column binds by name and family.
    EXPECT_NO_THROW(table.Open()) << t.file;
  }
}
