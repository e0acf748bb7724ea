// HEX reading and checking, the BIN records and the merge; the records compared with
// srecord's srec_cat on the same BIN.
#include "common/messages.h"
#include "dialog_recorder.h"
#include "firmware/firmware_texts.h"
#include "firmware/firmware_upload.h"
#include "firmware/hex_records.h"
#include "firmware_samples.h"
#include <QProcess>
#include <QRandomGenerator>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <sys/stat.h>

using namespace fwtest;

// 40 bytes give blocks at offsets 0x00, 0x10 and 0x20. Block 0x10 is all 0xFF and is left out. The
// last block holds 8 bytes and is padded with 8 bytes of 0xFF.
TEST(BinRecords, BlocksOfSixteenFilledAndAllFFBlocksLeftOut) {
  // 40 bytes: offsets 0000 and 0020 (0010 is all 0xFF), the last padded with 0xFF.
  const QByteArrayList records = BinRecords(SmallBin());
  ASSERT_EQ(records.size(), 2);
  EXPECT_EQ(records[0], Record(0x0000, SmallBin().left(16)));
  // The record's bytes sum to 0x10+0x20+8*0xA5+8*0xFF = 3408. The low byte is 0x50, and 0x100-0x50
  // gives the checksum 0xB0.
  EXPECT_EQ(records[1], ":10002000A5A5A5A5A5A5A5A5FFFFFFFFFFFFFFFFB0");

  // With no all-0xFF block every block is kept: 40 bytes of 0x11 give 3 records, the last half 11
  // and half FF padding.
  QByteArray forty(40, char(0x11));
  EXPECT_EQ(BinRecords(forty).size(), 3);
  EXPECT_TRUE(BinRecords(forty)[2].startsWith(":10002000" + QByteArray(16, '1') + QByteArray(16, 'F')));

  // An image that is entirely 0xFF yields no records at all.
  EXPECT_TRUE(BinRecords(QByteArray(4096, char(0xFF))).isEmpty());
  QByteArray oneByte(16, char(0xFF));
  oneByte[15] = 0x00;
  // One byte other than 0xFF keeps the whole block.
  EXPECT_EQ(BinRecords(oneByte), QByteArrayList {":10000000FFFFFFFFFFFFFFFFFFFFFFFFFFFFFF00FF"});

  QByteArray zerosAt16(32, char(0xFF));
  zerosAt16.replace(16, 16, QByteArray(16, '\0'));
  // An all-zero block is kept and keeps its own offset 0x10 even though the block before it is
  // dropped. Its checksum is 0x100 - (0x10+0x10) = 0xE0.
  EXPECT_EQ(BinRecords(zerosAt16), QByteArrayList {":1000100000000000000000000000000000000000E0"});
}

// Each of \r, \n and \r\n ends a line. A final terminator adds no empty line, but a second one
// does.
TEST(HexLines, SplitLikeATextEditor) {
  EXPECT_EQ(SplitLines("a\r\nb\r\n"), (QByteArrayList {"a", "b"}));
  EXPECT_EQ(SplitLines("a\nb"), (QByteArrayList {"a", "b"}));
  EXPECT_EQ(SplitLines("a\rb\r\n\r\n"), (QByteArrayList {"a", "b", ""}));
  EXPECT_TRUE(SplitLines("").isEmpty());
}

TEST(HexCheck, GoodFilesPassAndEveryFaultNamesItsLine) {
  // An empty result means the lines have no fault.
  EXPECT_EQ(CheckHexLines(ProgramLines(), "p.h20"), "");
  QByteArrayList withBlank = ProgramLines();
  withBlank.insert(1, "   ");
  // A blank line between records and lower-case hex digits both pass the check.
  EXPECT_EQ(CheckHexLines(withBlank, "p.h20"), "") << "blank lines in between are never sent";
  QByteArrayList lower = ProgramLines();
  lower[1] = lower[1].toLower();
  EXPECT_EQ(CheckHexLines(lower, "p.h20"), "");

  struct Case {
    const char *what;
    int line;
    QByteArray replacement; // for line 2 unless noted
    const char *message;
  };
  const QByteArray good = ProgramLines()[1];
  QByteArray badSum = good;
  // Changing the last hex digit always makes the checksum wrong.
  badSum.back() = badSum.back() == '0' ? '1' : '0';
  const QList<Case> cases = {
      {"bad checksum", 2, badSum, "p.h20, line 2: checksum "},
      {"non-hex character", 2, good.left(9) + "G" + good.mid(10), "p.h20, line 2: \"G\" in column 10 is not"},
      {"trailing blank", 2, good + " ", "p.h20, line 2: \" \" in column 24 is not"},
      {"no colon", 2, good.mid(1), "p.h20, line 2: the record does not start with \":\""},
      {"too short", 2, ":0000", "p.h20, line 2: the record is too short"},
      {"length", 2, good + "00", "p.h20, line 2: the record's length does not match its byte count 06"},
      {"type 06", 2, Record(0, QByteArray::fromHex("0001"), 6), "p.h20, line 2: record type 06 is none of"},
      {"linear base past 64 KiB", 2, Record(0, QByteArray::fromHex("0001"), 4),
       "p.h20, line 2: the address base 0001 (type 04) puts the data beyond"},
      {"segment base", 2, Record(0, QByteArray::fromHex("1000"), 2),
       "p.h20, line 2: the address base 1000 (type 02) puts the data beyond"},
      {"short start address", 2, Record(0, QByteArray::fromHex("8000"), 5),
       "p.h20, line 2: a record of type 05 carries 02 bytes instead of 04"},
      {"long base", 2, Record(0, QByteArray::fromHex("000000"), 4),
       "p.h20, line 2: a record of type 04 carries 03 bytes instead of 02"},
      {"past 64 KiB", 2, Record(0xFFF8, QByteArray(16, 'x')),
       "p.h20, line 2: the data from FFF8 to 10007 lie"},
      {"end with data", 2, Record(0, "x", 1), "p.h20, line 2: the end record carries data"},
  };
  // Every case replaces one line of the good program. It checks only the start of the message and
  // prints the full message when the start differs.
  for (const Case &c : cases) {
    QByteArrayList lines = ProgramLines();
    lines[c.line - 1] = c.replacement;
    EXPECT_TRUE(CheckHexLines(lines, "p.h20").startsWith(c.message))
        << c.what << ": " << CheckHexLines(lines, "p.h20").constData();
  }
  // A record at the very top of memory still fits.
  QByteArrayList top = ProgramLines();
  // 16 bytes from FFF0 end exactly at FFFF, so the record is accepted.
  top[0] = Record(0xFFF0, QByteArray(16, 'x'));
  EXPECT_EQ(CheckHexLines(top, "p.h20"), "");

  QByteArrayList emptyLast = ProgramLines();
  // Blank lines may lie between records, but the last line must be the end record.
  emptyLast << "";
  EXPECT_EQ(CheckHexLines(emptyLast, "p.h20"),
            "p.h20, line 5: the last line is not the end record :00000001FF");
  QByteArrayList afterEnd = ProgramLines();
  afterEnd.insert(2, ":00000001FF");
  EXPECT_EQ(CheckHexLines(afterEnd, "p.h20"), "p.h20, line 4: a record follows the end record");
  EXPECT_EQ(CheckHexLines({}, "p.h20"), "p.h20: the file is empty");
}

TEST(HexCheck, AddressRecordsThatChangeNothingPassAndStayOffTheWire) {
  // A zero linear or segment base and the two start-address types are all accepted in either
  // letter case. BootloaderLines drops every one of them, leaving exactly the program's own lines.
  const QByteArrayList accepted = {
      ":020000040000FA",                             // linear base 0
      ":020000020000FC",                             // segment base 0
      Record(0, QByteArray::fromHex("00008000"), 5), // start linear address
      Record(0, QByteArray::fromHex("12345678"), 3), // start segment address
  };
  for (const QByteArray &line : accepted) {
    QByteArrayList lines = ProgramLines();
    lines.insert(0, line);
    lines.insert(3, line.toLower());
    EXPECT_EQ(CheckHexLines(lines, "p.h20"), "") << line.constData();
    EXPECT_EQ(BootloaderLines(lines), ProgramLines()) << line.constData();
  }
  QByteArrayList withBlank = ProgramLines();
  withBlank.insert(1, "");
  // BootloaderLines keeps blank lines; it removes only those address records.
  EXPECT_EQ(BootloaderLines(withBlank), withBlank);
}

// BinName is HexName up to its first dot followed by ".BIN", or the whole name if it has no dot.
// HexFolder keeps the trailing slash.
TEST(FirmwareNames, BinNameFromTheHexNameUpToItsFirstDot) {
  QTemporaryDir dir;
  const QString folder = dir.path() + "/";
  EXPECT_EQ(FirmwareNames(folder + "zeduduze.h20").BinName, "zeduduze.BIN");
  EXPECT_EQ(FirmwareNames(folder + "zeduduze.h20").BinPath, folder + "zeduduze.BIN");
  EXPECT_EQ(FirmwareNames(folder + "fw.v2.h20").BinName, "fw.BIN");
  EXPECT_EQ(FirmwareNames(folder + "firmware").BinName, "firmware.BIN");
  EXPECT_EQ(FirmwareNames(folder + "zeduduze.h20").HexName, "zeduduze.h20");
  EXPECT_EQ(FirmwareNames(folder + "zeduduze.h20").HexFolder, folder);
  // An existing BIN file is found whatever its letter case.
  ASSERT_TRUE(WriteFile(folder + "ZeduDuze.bin", "x"));
  // When a BIN file exists under another letter case, BinPath names that file.
  EXPECT_EQ(FirmwareNames(folder + "zeduduze.h20").BinPath, folder + "ZeduDuze.bin");
}

namespace {
class Prepare : public ::testing::Test {
protected:
  QString Hex() const { return dir.path() + "/fw.h20"; }
  QString Bin() const { return dir.path() + "/fw.BIN"; }
  // Run collects every log line of PrepareUpload in log and returns its result.
  TUploadFiles Run() {
    TUploadSink sink;
    sink.Log = [this](const QByteArray &line) { log << line; };
    return PrepareUpload(Hex(), sink);
  }
  QTemporaryDir dir;
  QByteArrayList log;
};
} // namespace

TEST_F(Prepare, MergeReplacesTheEndRecordWithTheBinRecordsAndLogsBothCounts) {
  ASSERT_TRUE(WriteFile(Hex(), ProgramLines().join("\r\n") + "\r\n"));
  ASSERT_TRUE(WriteFile(Bin(), SmallBin()));
  const TUploadFiles f = Run();
  EXPECT_EQ(f.Error, "");
  // The merge keeps the hex file's records without its end record, appends the BIN records, and
  // ends with a single end record.
  EXPECT_EQ(f.Records, ProgramLines().mid(0, 3) + BinRecords(SmallBin()) + QByteArrayList {":00000001FF"});
  EXPECT_EQ(log, (QByteArrayList {"fw.h20 : 4 lines loaded", "fw.BIN : 3 lines loaded"}));

  log.clear();
  ASSERT_TRUE(WriteFile(Bin(), QByteArray(100, char(0xFF))));
  // 100 bytes of 0xFF give no BIN records, so 3 + 0 + 1 = 4 records. The BIN count is 1 because it
  // includes the end record.
  EXPECT_EQ(Run().Records.size(), 4);
  EXPECT_EQ(log.value(1), "fw.BIN : 1 lines loaded");
}

TEST_F(Prepare, BadFilesAreRefusedWithAMessage) {
  ASSERT_TRUE(WriteFile(Hex(), ProgramLines().join("\n")));
  // missing BIN
  TUploadFiles f = Run();
  EXPECT_EQ(f.Problem, TUploadFiles::BinMissing);
  // A missing BIN is reported with its full path and leaves nothing to send.
  EXPECT_EQ(f.Error, "Binfile not found !  " + Bin().toLocal8Bit());
  EXPECT_TRUE(f.Records.isEmpty());

  struct Case {
    QByteArray bin;
    QByteArray message;
  } cases[] = {
      {"", "fw.BIN: the file is empty"},
      {QByteArray(65537, 'x'), "fw.BIN: the file holds 65537 bytes, more than the instrument's 65536"},
  };
  for (const Case &c : cases) {
    ASSERT_TRUE(WriteFile(Bin(), c.bin));
    f = Run();
    EXPECT_EQ(f.Error, c.message);
    EXPECT_TRUE(f.Records.isEmpty());
  }
  ASSERT_TRUE(WriteFile(Bin(), QByteArray(65536, 'x')));
  EXPECT_EQ(Run().Error, "") << "a BIN of exactly 64 KiB fits";

  // Unreadable (here a pipe, which an open would wait on for ever): the system's reason in a
  // box, the log line, nothing to send.
  TDialogRecorder dialogs;
  QFile::remove(Bin());
  // A named pipe stands in for a BIN that cannot be read as a regular file.
  ASSERT_EQ(::mkfifo(QFile::encodeName(Bin()).constData(), 0600), 0);
  f = Run();
  EXPECT_EQ(f.Problem, TUploadFiles::BinUnreadable);
  EXPECT_EQ(f.Error, StrError(Err::InData) + Bin().toLocal8Bit());
  EXPECT_EQ(dialogs.Texts('I'), QByteArrayList {"is not a regular file (a pipe)\r" + Bin().toLocal8Bit() + "!!"});
  QFile::remove(Bin());
  // A valid BIN is restored so the remaining cases fail on the hex file only.
  ASSERT_TRUE(WriteFile(Bin(), "x"));

  ASSERT_TRUE(WriteFile(Hex(), ProgramLines().join("\n") + "\n\n"));
  EXPECT_EQ(Run().Error, "fw.h20, line 5: the last line is not the end record :00000001FF");
  QFile::remove(Hex());
  // A missing hex file gives an error that starts with its name.
  EXPECT_TRUE(Run().Error.startsWith("fw.h20: "));
}

TEST_F(Prepare, AFileWrittenWithAddressRecordsUploadsItsDataAndEndRecordsOnly) {
  // srec_cat, like linkers, writes an extended linear address record of 0 first and the
  // start address before the end record.
  const QString srecCat = QStandardPaths::findExecutable("srec_cat");
  ASSERT_FALSE(srecCat.isEmpty()) << "srec_cat (Debian package srecord) is needed; scripts/test installs it";
  ASSERT_TRUE(WriteFile(dir.path() + "/program.bin", QByteArray::fromHex("020030758160E4F5")));
  QProcess p;
  p.start(srecCat, {dir.path() + "/program.bin", "-binary", "-offset", "0x8000", "-execution-start-address",
                    "0x8000", "-o", Hex(), "-intel"});
  ASSERT_TRUE(p.waitForFinished(30000));
  ASSERT_EQ(p.exitCode(), 0) << p.readAllStandardError().constData();
  ASSERT_TRUE(WriteFile(Bin(), SmallBin()));
  QFile hex(Hex());
  ASSERT_TRUE(hex.open(QIODevice::ReadOnly));
  const QByteArrayList written = SplitLines(hex.readAll());
  ASSERT_EQ(written.size(), 4);
  ASSERT_TRUE(written[0].startsWith(":02000004")) << written[0].constData();
  ASSERT_TRUE(written[2].startsWith(":04000005")) << written[2].constData();

  const TUploadFiles f = Run();
  EXPECT_EQ(f.Error, "");
  // After the merge, only that data record, the BIN records and one end record remain.
  EXPECT_EQ(f.Records, QByteArrayList {Record(0x8000, QByteArray::fromHex("020030758160E4F5"))} +
                           BinRecords(SmallBin()) + QByteArrayList {":00000001FF"});
}

// srec_cat makes 16-byte Intel HEX records from the same BIN; apart from the all-0xFF
// blocks that we leave out, they must be the same text.
TEST(BinRecords, SameRecordsAsSrecCat) {
  const QString srecCat = QStandardPaths::findExecutable("srec_cat");
  ASSERT_FALSE(srecCat.isEmpty()) << "srec_cat (Debian package srecord) is needed; scripts/test installs it";
  QTemporaryDir dir;
  QByteArray image;
  // The fixed seed makes the image the same on every run.
  QRandomGenerator random(12345);
  for (int block = 0; block < 300; ++block) {
    const int kind = int(random.bounded(4));
    for (int k = 0; k < 16; ++k)
      image += kind == 0 ? char(0xFF) : kind == 1 && k != 7 ? char(0xFF) : char(random.bounded(256));
  }
  image += "\x01\x02\x03"; // a short last block
  ASSERT_TRUE(WriteFile(dir.path() + "/in.bin", image));
  // 300 blocks of 16 bytes plus 3 more is 4803 bytes, which rounds up to padded = 4816.
  const int padded = int((image.size() + 15) / 16 * 16);
  QProcess p;
  p.start(srecCat,
          {dir.path() + "/in.bin", "-binary", "-fill", "0xFF", "0", QString::number(padded), "-o",
           dir.path() + "/out.hex", "-intel", "-output_block_size=16", "-disable=exec_start_address"});
  ASSERT_TRUE(p.waitForFinished(30000));
  ASSERT_EQ(p.exitCode(), 0) << p.readAllStandardError().constData();
  QFile out(dir.path() + "/out.hex");
  ASSERT_TRUE(out.open(QIODevice::ReadOnly));
  QByteArrayList theirs;
  for (const QByteArray &line : SplitLines(out.readAll()))
    if (line.mid(7, 2) == "00" && line.mid(9, 32) != QByteArray(32, 'F')) theirs << line;
  EXPECT_EQ(BinRecords(image), theirs);
  EXPECT_GT(theirs.size(), 100);

  // And back: srec_cat reads our merged file (it checks every checksum) into the image.
  QByteArrayList merged = BinRecords(image);
  // The end record is appended so srec_cat reads a complete file.
  merged << kEndRecordLine;
  ASSERT_TRUE(WriteFile(dir.path() + "/ours.hex", merged.join("\r\n") + "\r\n"));
  p.start(srecCat, {dir.path() + "/ours.hex", "-intel", "-fill", "0xFF", "0", QString::number(padded), "-o",
                    dir.path() + "/back.bin", "-binary"});
  ASSERT_TRUE(p.waitForFinished(30000));
  ASSERT_EQ(p.exitCode(), 0) << p.readAllStandardError().constData();
  QFile back(dir.path() + "/back.bin");
  ASSERT_TRUE(back.open(QIODevice::ReadOnly));
  // The round trip returns the image padded with 0xFF up to 4816 bytes.
  EXPECT_EQ(back.readAll(), image + QByteArray(padded - image.size(), char(0xFF)));
}

// The colon is sent as byte 0x3A, and every following pair of hex digits as one byte, in either
// letter case.
TEST(RecordWire, ColonThenOneBytePerPair) {
  EXPECT_EQ(RecordWireBytes(":00000001FF"), QByteArray::fromHex("3A00000001FF"));
  EXPECT_EQ(RecordWireBytes(":0a0b"), QByteArray::fromHex("3A0A0B"));
}
