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
// Counts the commands sent to the simulated instrument that start with the prefix.
qsizetype CountStarting(const QByteArrayList &commands, const QByteArray &prefix) {
  return std::count_if(commands.begin(), commands.end(),
                       [&](const QByteArray &c) { return c.startsWith(prefix); });
}

class MemoryTransfer : public LinkFixture {
protected:
  void SetUp() override {
    LinkFixture::SetUp();
    // A fixed clock for the whole test, which TearDown removes.
    SetClock([] { return QDateTime(QDate(2025, 3, 7), QTime(9, 5, 3)); });
    // Each test gets its own program folder holding copies of both templates, since the working
    // table's path is built from ProgramFolder.
    program = dir.filePath("prog/");
    QDir().mkpath(program + "default");
    for (const char *name : {"default_m.dbf", "default_F.dbf"})
      ASSERT_TRUE(QFile::copy(QString(VT_PROGRAM_DIR) + "/default/" + name, program + "default/" + name));
    options.ProgramFolder = program;
  }
  void TearDown() override {
    // Closes the working tables, releasing their files, before the clock and the link go away.
    tables.CloseAll();
    SetClock({});
    LinkFixture::TearDown();
  }
  TSimMemory &Memory() { return SimMemory(*sim); }
  // Clears the transcript first, so Commands lists only this download's commands.
  TDownloadResult Download(int index, const QString &target = {}) {
    sim->ClearTranscript();
    options.Target = target;
    return DownloadEntry(*glb, tables, index, options);
  }
  // Joined with spaces for readable comparisons.
  static QByteArray Commands(const QByteArrayList &list) { return list.join(' '); }

  QTemporaryDir dir;
  QString program;
  TDataTables tables;
  TDownloadOptions options;
};

// R314 plus the zero-padded index, from `from` up to but not including `to`: RecordCommands(0, 2)
// gives R3140000 and R3140001.
QByteArrayList RecordCommands(int from, int to) {
  QByteArrayList out;
  for (int k = from; k < to; ++k) out << "R314" + IntToStrZero(k, 4);
  return out;
}
} // namespace

TEST_F(MemoryTransfer, TheDirectoryListsEveryEntryThenEndsTheExchange) {
  QList<TDirEntry> entries;
  int started = -1;
  // The first callback gets the entry count, and the second gets each entry as it is read.
  EXPECT_EQ(ReadDirectory(
                *glb, [&](int n) { started = n; }, [&](int, const TDirEntry &e) { entries << e; }),
            TTransferOutcome::Done);
  // W904 may reach the instrument after ReadDirectory returns, so the test waits for it.
  WaitFor([&] { return sim->Commands().contains("W904"); });
  // The login, R311 for the size, one R312 per entry numbered from 0000, then W904.
  EXPECT_EQ(Commands(sim->Commands()).toStdString(),
            "HFAYNUZ795 R311 R3120000 R3120001 R3120002 R3120003 R3120004 W904");
  EXPECT_EQ(started, 5);
  ASSERT_EQ(entries.size(), 5);
  EXPECT_EQ(entries[0].Kind, 1);
  EXPECT_EQ(entries[0].Records, 12);
  EXPECT_EQ(StampText(entries[0].Stamp), "2024-03-15 14:30:00");
  // Entry 1 is a flow entry, so it lists as one record.
  EXPECT_EQ(ListedRecords(entries[1]), 1);
  EXPECT_EQ(entries[4].Records, 1000);
  // Busy is cleared again once the exchange ends.
  EXPECT_FALSE(glb->Busy);
}

TEST_F(MemoryTransfer, DirectoryFailuresKeepWhatWasReadAndSendNoW904) {
  QList<TDirEntry> entries;
  // Silencing the third entry's command leaves only entries 0 and 1 read.
  sim->SilenceCommand("R3120002");
  EXPECT_EQ(ReadDirectory(
                *glb, [](int) {}, [&](int, const TDirEntry &e) { entries << e; }),
            TTransferOutcome::NoAnswer);
  EXPECT_EQ(entries.size(), 2);
  // An incomplete listing is not ended with W904.
  EXPECT_FALSE(sim->Commands().contains("W904"));
  EXPECT_EQ(glb->ErrorText.trimmed(), "No answer from Instrument");

  sim->UnsilenceAll();
  // February 30 makes the second entry's stamp invalid. The ProgramError passes out of
  // ReadDirectory, and only entry 0 is kept.
  Memory().Entries[1].Stamp = "240230120000";
  entries.clear();
  EXPECT_THROW(ReadDirectory(
                   *glb, [](int) {}, [&](int, const TDirEntry &e) { entries << e; }),
               ProgramError);
  EXPECT_EQ(entries.size(), 1);
  // Busy is cleared even after the throw.
  EXPECT_FALSE(glb->Busy);

  // With an empty memory the size is 0, so only the login and R311 are sent, each ended by a CR,
  // and no W904 follows.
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
  // Progress gets the number of records done so far, and the last call reports all 12.
  options.Progress = [&](int done, int) { lastProgress = done; };
  const TDownloadResult r = Download(0, target);
  EXPECT_TRUE(r.Complete());
  EXPECT_EQ(r.Records, 12);
  EXPECT_EQ(lastProgress, 12);
  EXPECT_EQ(tables.LastKind, 1);
  // The login, the entry's R312 line, R313 with the same index, one R314 per record, then R315 to
  // end the entry.
  EXPECT_EQ(Commands(sim->Commands()), Commands(QByteArrayList {"HFAYNUZ795", "R3120000", "R3130000"} +
                                                RecordCommands(0, 12) + QByteArrayList {"R315"}));
  ASSERT_TRUE(tables.Measurement.Active());
  EXPECT_EQ(tables.Measurement.RecordCount(), 12);
  // The working table is Temp.dbf in the daten folder under the program folder.
  EXPECT_EQ(tables.Measurement.Path(), program + "daten/Temp.dbf");

  // Both the working table and the saved target must carry the wire values.
  for (const QString &path : {tables.Measurement.Path(), target}) {
    const TIndependentTable read = ReadWithDbfread(path);
    ASSERT_TRUE(read.Ok) << read.Error.toStdString();
    ASSERT_EQ(read.Rows.size(), 12);
    for (int k = 0; k < 12; ++k) {
      // RecordLine(k) is the simulator's line for record k, so the expected values come from the
      // same source.
      const QByteArrayList wire = TSimMemory::RecordLine(k).split(';');
      const QJsonArray row = read.Rows[k].toArray();
      // TIME is the text that RecordTimeText makes of the wire stamp.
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
  // Entry 4 holds 1000 records, and no target is given.
  TDownloadResult r = Download(4);
  EXPECT_TRUE(r.Complete());
  EXPECT_EQ(tables.Measurement.RecordCount(), 1000);
  // Closed so the whole file is on disk before its size is checked.
  tables.Measurement.Close();
  // 1 for the deletion flag plus the 17 column widths gives 143 bytes per record.
  const qint64 recordLength = 1 + 20 + 8 + 8 + 6 + 9 + 9 + 9 + 6 + 9 + 9 + 9 + 4 + 6 + 6 + 8 + 8 + 8;
  // The header is 32 + 17 × 32 + 1 = 577 bytes, followed by 1000 × 143 record bytes and the end
  // mark: 143578 bytes.
  EXPECT_EQ(QFileInfo(tables.Measurement.Path()).size(), 32 + 17 * 32 + 1 + 1000 * recordLength + 1);
  const TIndependentTable read = ReadWithDbfread(tables.Measurement.Path());
  ASSERT_TRUE(read.Ok);
  ASSERT_EQ(read.Rows.size(), 1000);
  EXPECT_EQ(read.Rows[999].toArray()[0].toString().toLatin1(), RecordTimeText(TSimMemory::RecordLine(999)));

  // Entry 2 holds no records, so no R314 is sent and the working table ends up empty.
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
  // After five answered record lines, the simulator either goes silent or hangs up.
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
    // After silence R315 is still sent and heard, while after a hang-up the unanswered R3140005 is
    // the last command heard.
    EXPECT_EQ(sim->Commands().last(), c.endHeard ? "R315" : "R3140005");
    // The five records read before the cut still reach the target file.
    const TIndependentTable read = ReadWithDbfread(target);
    ASSERT_TRUE(read.Ok) << read.Error.toStdString();
    EXPECT_EQ(read.Rows.size(), 5);
    EXPECT_FALSE(glb->Busy);
  }
}

TEST_F(MemoryTransfer, NoDirectoryAnswerDownloadsNothing) {
  // Silences the entry's directory command, so nothing after it is sent.
  sim->SilenceCommand("R312");
  const TDownloadResult r = Download(0);
  EXPECT_EQ(r.Outcome, TDownloadOutcome::NoAnswer);
  // LastKind stays 0 because no directory line was read, and no table is opened.
  EXPECT_EQ(tables.LastKind, 0);
  EXPECT_EQ(Commands(sim->Commands()), "HFAYNUZ795 R3120000");
  EXPECT_FALSE(tables.Measurement.Active());
}

TEST_F(MemoryTransfer, AFlowEntryAsksOnlyTheLinesItsCountNeeds) {
  // Entry 1 is a flow entry with 23 values.
  const TDownloadResult r = Download(1);
  EXPECT_TRUE(r.Complete());
  EXPECT_EQ(tables.LastKind, 2);
  // One header line, R3140000, then ten values per line, so 23 values take three lines, R3140001
  // to R3140003.
  EXPECT_EQ(Commands(sim->Commands()),
            "HFAYNUZ795 R3120001 R3130001 R3140000 R3140001 R3140002 R3140003 R315");
  TDbfTable &flow = tables.Flow;
  ASSERT_TRUE(flow.Active());
  EXPECT_EQ(flow.FieldByName("time").AsText(), "2024-06-01 09:30:00");
  EXPECT_EQ(flow.FieldByName("COUNT").AsInteger(), 23);
  EXPECT_DOUBLE_EQ(flow.FieldByName("TG").AsFloat(), 185);
  EXPECT_DOUBLE_EQ(flow.FieldByName("AVERAGE").AsFloat(), 7.4);
  // The simulator's formula for the 23rd value: 3.0 + 4 × 0.35 = 4.4.
  EXPECT_DOUBLE_EQ(flow.FieldByName("MESS23").AsFloat(), 3.0 + (22 % 9) * 0.35);
  // Columns past the count stay null.
  EXPECT_TRUE(flow.FieldByName("MESS24").IsNull());
  const TIndependentTable read = ReadWithDbfread(flow.Path());
  ASSERT_TRUE(read.Ok);
  EXPECT_EQ(read.Fields.size(), 64);
}

TEST_F(MemoryTransfer, FlowCountsBeyondSixtyAndOfZero) {
  // A count of 75 and a count of 0, and a value line is added to the second entry.
  Memory().Entries = {TSimMemory::FlowEntry("240601093000", 75, "185", "4.44"),
                      TSimMemory::FlowEntry("240601093000", 0, "", "0")};
  Memory().Entries[1].Lines << "9.5;8";
  EXPECT_TRUE(Download(0).Complete());
  // The table goes up to MESS60, so a count of 75 asks for the header and six lines of ten: seven
  // commands.
  EXPECT_EQ(CountStarting(sim->Commands(), "R3140"), 7);
  EXPECT_FALSE(tables.Flow.FieldByName("MESS60").IsNull());

  EXPECT_TRUE(Download(1).Complete());
  // With a count of 0, one value line is still asked for but only its first value is kept, as
  // MESS1 = 9.5 and a null MESS2 show. The empty TG in the header stays null.
  EXPECT_EQ(Commands(sim->Commands()), "HFAYNUZ795 R3120001 R3130001 R3140000 R3140001 R315");
  EXPECT_DOUBLE_EQ(tables.Flow.FieldByName("MESS1").AsFloat(), 9.5);
  EXPECT_TRUE(tables.Flow.FieldByName("MESS2").IsNull());
  EXPECT_TRUE(tables.Flow.FieldByName("TG").IsNull());
}

TEST_F(MemoryTransfer, FlowValuesWithAPointDownloadUnderACommaLocale) {
  // The default locale is kept and put back before the checks, so no comma locale outlives the
  // download.
  const QLocale keep;
  // A decimal point must still parse under a German default locale.
  QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
  const TDownloadResult r = Download(3);
  QLocale::setDefault(keep);
  EXPECT_TRUE(r.Complete());
  EXPECT_DOUBLE_EQ(tables.Flow.FieldByName("TG").AsFloat(), 192.5);
  EXPECT_DOUBLE_EQ(tables.Flow.FieldByName("MESS2").AsFloat(), 3.35);
}

TEST_F(MemoryTransfer, AMissingFlowHeaderLeavesTheTableClosed) {
  // Silencing the flow header command means no header arrives.
  sim->SilenceCommand("R3140000");
  const TDownloadResult r = Download(1);
  // No table is opened and no R315 is sent, but LastKind is already set from the directory line.
  EXPECT_EQ(r.Outcome, TDownloadOutcome::NoHeader);
  EXPECT_FALSE(tables.Flow.Active());
  EXPECT_FALSE(sim->Commands().contains("R315"));
  EXPECT_EQ(tables.LastKind, 2);
}

TEST_F(MemoryTransfer, AnswersOutOfShapeEndTheDownloadAndNeverReachTheFile) {
  // Noise or a stray CR in front of one answer: the directory line, record 5, the flow
  // header, the first flow value line.
  const struct {
    int entry;
    QByteArray spoiled; // the answer that gets the noise in front
    QByteArray noise;
    TDownloadOutcome outcome;
    // The records read before the spoiled answer. The line stamped 14:30:50 answers R3140005,
    // after records 0 to 4.
    int records;
    QByteArray failed; // the command named
  } cases[] = {
      {0, "1;12;", "#~", TDownloadOutcome::NoAnswer, 0, "R3120000"},
      {0, "240315143050;", "#~", TDownloadOutcome::Interrupted, 5, "R3140005"},
      {0, "240315143050;", "\r", TDownloadOutcome::Interrupted, 5, "R3140005"},
      {1, "240601093000;23", "#~", TDownloadOutcome::NoHeader, 0, "R3140000"},
      {1, "3.00;3.35", "\r", TDownloadOutcome::Interrupted, 0, "R3140001"},
  };
  for (const auto &c : cases) {
    // SCOPED_TRACE labels each failure with its case.
    SCOPED_TRACE(c.spoiled.toStdString() + " " + c.noise.toStdString());
    // Prefixes the noise to the answer that starts with the spoiled text and passes every other
    // answer unchanged.
    sim->SetAnswerFilter([&c](const QByteArray &line) { return line.startsWith(c.spoiled) ? c.noise + line : line; });
    const QString target = dir.filePath("spoiled.dbf");
    // The same target name is reused, so it is removed first to see whether this case writes it.
    QFile::remove(target);
    const TDownloadResult r = Download(c.entry, target);
    // The filter is removed so it cannot spoil the next case.
    sim->SetAnswerFilter({});
    // Noise on the directory line gives NoAnswer and on the flow header NoHeader. Noise on a
    // record or value line interrupts the download, which keeps what was read before it.
    EXPECT_EQ(r.Outcome, c.outcome);
    EXPECT_EQ(r.Records, c.records);
    // The message names the command whose answer was refused and quotes that answer.
    EXPECT_TRUE(r.Message.startsWith("Error in Data! " + c.failed + ": \"")) << r.Message.constData();
    EXPECT_FALSE(glb->Busy);
    // Only an interrupted download writes its target, and never with the noise.
    EXPECT_EQ(QFile::exists(target), c.outcome == TDownloadOutcome::Interrupted);
    QFile written(target);
    if (written.open(QIODevice::ReadOnly)) {
      // A '#' would show that the noise reached the file.
      EXPECT_FALSE(written.readAll().contains('#'));
    }
    if (c.outcome == TDownloadOutcome::Interrupted && c.entry == 0) {
      const TIndependentTable read = ReadWithDbfread(target);
      ASSERT_TRUE(read.Ok) << read.Error.toStdString();
      EXPECT_EQ(read.Rows.size(), 5);
    }
  }

  // The directory: noise before the size or an entry line ends the listing.
  for (const QByteArray &noise : {QByteArray("#~"), QByteArray("\r")}) {
    // The noise refuses the first answer, so no entry is reported and the outcome is WrongAnswer.
    sim->SetNoise(noise);
    QList<TDirEntry> entries;
    EXPECT_EQ(ReadDirectory(
                  *glb, [](int) {}, [&](int, const TDirEntry &e) { entries << e; }),
              TTransferOutcome::WrongAnswer);
    EXPECT_TRUE(entries.isEmpty());
    EXPECT_TRUE(glb->ErrorText.startsWith("Error in Data!")) << glb->ErrorText.constData();
  }
}

TEST_F(MemoryTransfer, AFlowValueThatIsNoNumberEndsTheDownloadWithTheConversionError) {
  // Entry 0 gets "--" in its first value line, entry 1 an unreadable TG in its header, and entry 2
  // a decimal comma.
  Memory().Entries = {TSimMemory::FlowEntry("240601093000", 3, "185", "7.4"),
                      TSimMemory::FlowEntry("240601093000", 3, "1x5", "7.4"),
                      TSimMemory::FlowEntry("240601093000", 3, "185,5", "7.4")};
  // Lines[1] is the first value line after the header line.
  Memory().Entries[0].Lines[1] = "3.1;--;4";
  const struct {
    int entry;
    const char *message;
  } cases[] = {{0, "'--' is not a valid floating point value (column MESS2)"},
               {1, "'1x5' is not a valid floating point value (column TG)"}};
  for (const auto &c : cases) {
    try {
      Download(c.entry);
      ADD_FAILURE() << c.message;
    } catch (const ProgramError &e) {
      // The message names the text and the column exactly.
      EXPECT_EQ(e.Message(), c.message);
    }
    // Busy is cleared even though the download threw.
    EXPECT_FALSE(glb->Busy);
  }
  // A decimal comma is a number all the same.
  EXPECT_TRUE(Download(2).Complete());
  EXPECT_DOUBLE_EQ(tables.Flow.FieldByName("TG").AsFloat(), 185.5);
}

TEST_F(MemoryTransfer, ValuesTooWideForTheTableAreNamedAndStillWritten) {
  // Lines[2] is record 3, where O2 1000 and CO 123456789 are too wide for their columns.
  Memory().Entries[0].Lines[2] = "240315143020;21.5;180.2;1000;123456789;40;0.05;9.5;0;0;42;3;3;11.9;0.5;0.007;0.01";
  const QString target = dir.filePath("wide.dbf");
  const TDownloadResult r = Download(0, target);
  // Overflows do not stop the download: the outcome is Done, but Complete is false while overflows
  // are listed.
  EXPECT_EQ(r.Outcome, TDownloadOutcome::Done);
  EXPECT_FALSE(r.Complete());
  EXPECT_EQ(r.Overflows.join('|').toStdString(),
            "Record 3, column O2: the value does not fit in its column (stored as *)|"
            "Record 3, column CO: the value does not fit in its column (stored as *)");
  const TIndependentTable read = ReadWithDbfread(target);
  ASSERT_TRUE(read.Ok) << read.Error.toStdString();
  // All 12 records are written, with the wide values stored as asterisks.
  EXPECT_EQ(read.Rows.size(), 12);
}

TEST_F(MemoryTransfer, ASecondDownloadIntoTheSameFolderIsRefusedAndChangesNothing) {
  // The first download's table stays open (and locked) as the Files window keeps it.
  ASSERT_TRUE(Download(0).Complete());
  const QString work = tables.Measurement.Path();
  QFile before(work);
  ASSERT_TRUE(before.open(QIODevice::ReadOnly));
  const QByteArray held = before.readAll();
  before.close();

  // The program folder is shared, so this download finds the working file held and throws before
  // it creates its target.
  TDataTables other; // another program sharing the program folder
  TDownloadOptions otherOptions = options;
  otherOptions.Target = dir.filePath("other.dbf");
  try {
    DownloadEntry(*glb, other, 4, otherOptions);
    ADD_FAILURE();
  } catch (const ProgramError &e) {
    EXPECT_TRUE(e.Message().contains("in use")) << e.Message().constData();
  }
  EXPECT_FALSE(glb->Busy);
  EXPECT_FALSE(QFile::exists(dir.filePath("other.dbf")));
  ASSERT_TRUE(before.open(QIODevice::ReadOnly));
  // The held working file is unchanged, and the first table still holds its 12 records.
  EXPECT_EQ(before.readAll(), held);
  EXPECT_EQ(tables.Measurement.RecordCount(), 12);

  // With a folder of its own it runs beside the first.
  QTemporaryDir own;
  // A separate WorkFolder gives the second download its own working file, so both can run.
  otherOptions.WorkFolder = own.path();
  EXPECT_TRUE(DownloadEntry(*glb, other, 4, otherOptions).Complete());
  EXPECT_EQ(ReadWithDbfread(dir.filePath("other.dbf")).Rows.size(), 1000);
  // Closed here because TearDown closes only the fixture's tables.
  other.CloseAll();
}

TEST_F(MemoryTransfer, ClearingTheMemoryLogsInAndSendsTheClearCommand) {
  // Logs in, then sends the clear command, and the simulated memory is emptied.
  EXPECT_EQ(ClearMemory(*glb), TTransferOutcome::Done);
  EXPECT_EQ(sim->Received(), "HFAYNUZ795\rP7402663\r");
  EXPECT_TRUE(Memory().Entries.isEmpty());
  // A silent instrument gives NoAnswer.
  sim->SetSilent(true);
  EXPECT_EQ(ClearMemory(*glb), TTransferOutcome::NoAnswer);
}
