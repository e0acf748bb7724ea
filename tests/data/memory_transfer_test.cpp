// Directory, downloads and clearing against the simulated instrument: the exact commands,
// what lands in the tables, and what is kept when a download is cut off.
#include "common/clock.h"
#include "common/program_error.h"
#include "common/text_helpers.h"
#include "data/data_schemas.h"
#include "data/memory_model.h"
#include "independent_reader.h"
#include "link_fixture.h"
#include "sim/sim_memory.h"
#include <QFile>
#include <QLocale>
#include <QTemporaryDir>

namespace {
qsizetype CountStarting(const QByteArrayList &commands, const QByteArray &prefix) {
  return std::count_if(commands.begin(), commands.end(),
                       [&](const QByteArray &c) { return c.startsWith(prefix); });
}

class MemoryTransfer : public LinkFixture {
protected:
  void SetUp() override {
    LinkFixture::SetUp();
    SetClock([] { return QDateTime(QDate(2025, 3, 7), QTime(9, 5, 3)); });
    program = dir.filePath("prog/");
    QDir().mkpath(program + "default");
    for (const char *name : {"default_m.dbf", "default_F.dbf"})
      ASSERT_TRUE(QFile::copy(QString(VT_PROGRAM_DIR) + "/default/" + name, program + "default/" + name));
    options.ProgramFolder = program;
  }
  void TearDown() override {
    tables.CloseAll();
    SetClock({});
    LinkFixture::TearDown();
  }
  TSimMemory &Memory() { return SimMemory(*sim); }
  TDownloadResult Download(int index, const QString &target = {}) {
    sim->ClearTranscript();
    options.Target = target;
    return DownloadEntry(*glb, tables, index, options);
  }
  static QByteArray Commands(const QByteArrayList &list) { return list.join(' '); }

  QTemporaryDir dir;
  QString program;
  TDataTables tables;
  TDownloadOptions options;
};

QByteArrayList RecordCommands(int from, int to) {
  QByteArrayList out;
  for (int k = from; k < to; ++k) out << "R314" + IntToStrZero(k, 4);
  return out;
}
} // namespace

TEST_F(MemoryTransfer, TheDirectoryListsEveryEntryThenEndsTheExchange) {
  QList<TDirEntry> entries;
  int started = -1;
  EXPECT_EQ(ReadDirectory(
                *glb, [&](int n) { started = n; }, [&](int, const TDirEntry &e) { entries << e; }),
            TTransferOutcome::Done);
  WaitFor([&] { return sim->Commands().contains("W904"); });
  EXPECT_EQ(Commands(sim->Commands()).toStdString(),
            "HFAYNUZ795 R311 R3120000 R3120001 R3120002 R3120003 R3120004 W904");
  EXPECT_EQ(started, 5);
  ASSERT_EQ(entries.size(), 5);
  EXPECT_EQ(entries[0].Kind, 1);
  EXPECT_EQ(entries[0].Records, 12);
  EXPECT_EQ(StampText(entries[0].Stamp), "2024-03-15 14:30:00");
  EXPECT_EQ(ListedRecords(entries[1]), 1);
  EXPECT_EQ(entries[4].Records, 1000);
  EXPECT_FALSE(glb->Busy);
}

TEST_F(MemoryTransfer, DirectoryFailuresKeepWhatWasReadAndSendNoW904) {
  QList<TDirEntry> entries;
  sim->SilenceCommand("R3120002");
  EXPECT_EQ(ReadDirectory(
                *glb, [](int) {}, [&](int, const TDirEntry &e) { entries << e; }),
            TTransferOutcome::NoAnswer);
  EXPECT_EQ(entries.size(), 2);
  EXPECT_FALSE(sim->Commands().contains("W904"));
  EXPECT_EQ(glb->ErrorText.trimmed(), "No answer from Instrument");

  sim->UnsilenceAll();
  Memory().Entries[1].Stamp = "240230120000";
  entries.clear();
  EXPECT_THROW(ReadDirectory(
                   *glb, [](int) {}, [&](int, const TDirEntry &e) { entries << e; }),
               ProgramError);
  EXPECT_EQ(entries.size(), 1);
  EXPECT_FALSE(glb->Busy);

  Memory().Entries.clear();
  sim->ClearTranscript();
  int started = -1;
  EXPECT_EQ(ReadDirectory(
                *glb, [&](int n) { started = n; }, [](int, const TDirEntry &) {}),
            TTransferOutcome::Done);
  EXPECT_EQ(started, 0);
  EXPECT_EQ(sim->Received(), "HFAYNUZ795\rR311\r");
}

TEST_F(MemoryTransfer, AContinuousEntryLandsInTheWorkingTableRecordByRecord) {
  const QString target = dir.filePath("run.dbf");
  int lastProgress = 0;
  options.Progress = [&](int done, int) { lastProgress = done; };
  const TDownloadResult r = Download(0, target);
  EXPECT_TRUE(r.Complete());
  EXPECT_EQ(r.Records, 12);
  EXPECT_EQ(lastProgress, 12);
  EXPECT_EQ(tables.LastKind, 1);
  EXPECT_EQ(Commands(sim->Commands()), Commands(QByteArrayList {"HFAYNUZ795", "R3120000", "R3130000"} +
                                                RecordCommands(0, 12) + QByteArrayList {"R315"}));
  ASSERT_TRUE(tables.Measurement.Active());
  EXPECT_EQ(tables.Measurement.RecordCount(), 12);
  EXPECT_EQ(tables.Measurement.Path(), program + "daten/Temp.dbf");

  for (const QString &path : {tables.Measurement.Path(), target}) {
    const TIndependentTable read = ReadWithDbfread(path);
    ASSERT_TRUE(read.Ok) << read.Error.toStdString();
    ASSERT_EQ(read.Rows.size(), 12);
    for (int k = 0; k < 12; ++k) {
      const QByteArrayList wire = TSimMemory::RecordLine(k).split(';');
      const QJsonArray row = read.Rows[k].toArray();
      EXPECT_EQ(row[0].toString().toLatin1(), RecordTimeText(wire[0]));
      EXPECT_DOUBLE_EQ(row[1].toDouble(), wire[2].toDouble());   // TG is the third field
      EXPECT_DOUBLE_EQ(row[2].toDouble(), wire[1].toDouble());   // TR the second
      EXPECT_DOUBLE_EQ(row[6].toDouble(), wire[6].toDouble());   // P
      EXPECT_EQ(row[11].toInt(), 3);                             // FUELID
      EXPECT_DOUBLE_EQ(row[16].toDouble(), wire[16].toDouble()); // HC
    }
  }
}

TEST_F(MemoryTransfer, AThousandRecordsAndAnEmptyEntry) {
  TDownloadResult r = Download(4);
  EXPECT_TRUE(r.Complete());
  EXPECT_EQ(tables.Measurement.RecordCount(), 1000);
  tables.Measurement.Close();
  const qint64 recordLength = 1 + 20 + 8 + 8 + 6 + 9 + 9 + 9 + 6 + 9 + 9 + 9 + 4 + 6 + 6 + 8 + 8 + 8;
  EXPECT_EQ(QFileInfo(tables.Measurement.Path()).size(), 32 + 17 * 32 + 1 + 1000 * recordLength + 1);
  const TIndependentTable read = ReadWithDbfread(tables.Measurement.Path());
  ASSERT_TRUE(read.Ok);
  ASSERT_EQ(read.Rows.size(), 1000);
  EXPECT_EQ(read.Rows[999].toArray()[0].toString().toLatin1(), RecordTimeText(TSimMemory::RecordLine(999)));

  r = Download(2);
  EXPECT_TRUE(r.Complete());
  EXPECT_EQ(Commands(sim->Commands()), "HFAYNUZ795 R3120002 R3130002 R315");
  EXPECT_EQ(tables.Measurement.RecordCount(), 0);
}

TEST_F(MemoryTransfer, ACutOffDownloadKeepsItsRecordsEndsTheEntryAndWritesTheTarget) {
  const struct {
    TSimMemory::TFault fault;
    const char *name;
    bool endHeard; // a line that hung up hears no "R315"
  } cases[] = {{TSimMemory::TFault::Silence, "silence.dbf", true},
               {TSimMemory::TFault::HangUp, "hangup.dbf", false}};
  for (const auto &c : cases) {
    Memory().FailAfterLines = 5;
    Memory().Fault = c.fault;
    const QString target = dir.filePath(c.name);
    const TDownloadResult r = Download(0, target);
    EXPECT_EQ(r.Outcome, TDownloadOutcome::Interrupted) << c.name;
    EXPECT_FALSE(r.Complete());
    EXPECT_EQ(r.Records, 5);
    EXPECT_TRUE(r.MessageIsError);
    EXPECT_EQ(r.Message.simplified(), "No answer from Instrument - Transmission interrupted");
    EXPECT_EQ(sim->Commands().last(), c.endHeard ? "R315" : "R3140005");
    const TIndependentTable read = ReadWithDbfread(target);
    ASSERT_TRUE(read.Ok) << read.Error.toStdString();
    EXPECT_EQ(read.Rows.size(), 5);
    EXPECT_FALSE(glb->Busy);
  }
}

TEST_F(MemoryTransfer, NoDirectoryAnswerDownloadsNothing) {
  sim->SilenceCommand("R312");
  const TDownloadResult r = Download(0);
  EXPECT_EQ(r.Outcome, TDownloadOutcome::NoAnswer);
  EXPECT_EQ(tables.LastKind, 0);
  EXPECT_EQ(Commands(sim->Commands()), "HFAYNUZ795 R3120000");
  EXPECT_FALSE(tables.Measurement.Active());
}

TEST_F(MemoryTransfer, AFlowEntryAsksOnlyTheLinesItsCountNeeds) {
  const TDownloadResult r = Download(1);
  EXPECT_TRUE(r.Complete());
  EXPECT_EQ(tables.LastKind, 2);
  EXPECT_EQ(Commands(sim->Commands()),
            "HFAYNUZ795 R3120001 R3130001 R3140000 R3140001 R3140002 R3140003 R315");
  TDbfTable &flow = tables.Flow;
  ASSERT_TRUE(flow.Active());
  EXPECT_EQ(flow.FieldByName("time").AsText(), "2024-06-01 09:30:00");
  EXPECT_EQ(flow.FieldByName("COUNT").AsInteger(), 23);
  EXPECT_DOUBLE_EQ(flow.FieldByName("TG").AsFloat(), 185);
  EXPECT_DOUBLE_EQ(flow.FieldByName("AVERAGE").AsFloat(), 7.4);
  EXPECT_DOUBLE_EQ(flow.FieldByName("MESS23").AsFloat(), 3.0 + (22 % 9) * 0.35);
  EXPECT_TRUE(flow.FieldByName("MESS24").IsNull());
  const TIndependentTable read = ReadWithDbfread(flow.Path());
  ASSERT_TRUE(read.Ok);
  EXPECT_EQ(read.Fields.size(), 64);
}

TEST_F(MemoryTransfer, FlowCountsBeyondSixtyAndOfZero) {
  Memory().Entries = {TSimMemory::FlowEntry("240601093000", 75, "185", "4.44"),
                      TSimMemory::FlowEntry("240601093000", 0, "", "0")};
  Memory().Entries[1].Lines << "9.5;8";
  EXPECT_TRUE(Download(0).Complete());
  EXPECT_EQ(CountStarting(sim->Commands(), "R3140"), 7);
  EXPECT_FALSE(tables.Flow.FieldByName("MESS60").IsNull());

  EXPECT_TRUE(Download(1).Complete());
  EXPECT_EQ(Commands(sim->Commands()), "HFAYNUZ795 R3120001 R3130001 R3140000 R3140001 R315");
  EXPECT_DOUBLE_EQ(tables.Flow.FieldByName("MESS1").AsFloat(), 9.5);
  EXPECT_TRUE(tables.Flow.FieldByName("MESS2").IsNull());
  EXPECT_TRUE(tables.Flow.FieldByName("TG").IsNull());
}

TEST_F(MemoryTransfer, FlowValuesWithAPointDownloadUnderACommaLocale) {
  const QLocale keep;
  QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
  const TDownloadResult r = Download(3);
  QLocale::setDefault(keep);
  EXPECT_TRUE(r.Complete());
  EXPECT_DOUBLE_EQ(tables.Flow.FieldByName("TG").AsFloat(), 192.5);
  EXPECT_DOUBLE_EQ(tables.Flow.FieldByName("MESS2").AsFloat(), 3.35);
}

TEST_F(MemoryTransfer, AMissingFlowHeaderLeavesTheTableClosed) {
  sim->SilenceCommand("R3140000");
  const TDownloadResult r = Download(1);
  EXPECT_EQ(r.Outcome, TDownloadOutcome::NoHeader);
  EXPECT_FALSE(tables.Flow.Active());
  EXPECT_FALSE(sim->Commands().contains("R315"));
  EXPECT_EQ(tables.LastKind, 2);
}

TEST_F(MemoryTransfer, ClearingTheMemoryLogsInAndSendsTheClearCommand) {
  EXPECT_EQ(ClearMemory(*glb), TTransferOutcome::Done);
  EXPECT_EQ(sim->Received(), "HFAYNUZ795\rP7402663\r");
  EXPECT_TRUE(Memory().Entries.isEmpty());
  sim->SetSilent(true);
  EXPECT_EQ(ClearMemory(*glb), TTransferOutcome::NoAnswer);
}
