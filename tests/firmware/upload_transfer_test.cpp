// The upload against the simulated instrument's bootloader: exact bytes both ways, every
// record checked on the instrument's side, each failing step with its message, and the
// port back at 9600 baud on every way out.
#include "common/messages.h"
#include "firmware/bootloader_protocol.h"
#include "firmware/firmware_upload.h"
#include "firmware_samples.h"
#include "link_fixture.h"
#include "sim/sim_firmware.h"
#include <QTemporaryDir>
#include <QTimer>

using namespace fwtest;

namespace {
// Adds to the link fixture a temporary folder holding the hex file and its companion binary, a
// sink that collects every log line, and the file record the upload fills; `glb` and `sim` are
// inherited from LinkFixture.
class Upload : public LinkFixture {
protected:
  void SetUp() override {
    LinkFixture::SetUp();
    // The trailing CRLF matters. BadFilesAndABusyLinkSendNothing shows that one more empty line
    // after the last record is refused, while no final line break at all is accepted.
    ASSERT_TRUE(WriteFile(Hex(), ProgramLines().join("\r\n") + "\r\n"));
    // The binary is looked up beside the hex file as fw.BIN, as the "Binfile not found" message in
    // BadFilesAndABusyLinkSendNothing shows with its full path.
    ASSERT_TRUE(WriteFile(dir.path() + "/fw.BIN", SmallBin()));
    // Lines are kept so a test can compare the whole sequence or only the last message. ClearLog
    // empties the same list, so the list only ever holds what the sink was told to keep.
    sink.Log = [this](const QByteArray &line) { log << line; };
    sink.ClearLog = [this] { log.clear(); };
  }
  QString Hex() const { return dir.path() + "/fw.h20"; }
  // Bootloader state inside the simulator: tests set faults and enter it through this, then read
  // what it counted and stored.
  TSimBootloader &Boot() { return SimBootloader(*sim); }
  // `files` receives the records the upload read from both files; RecordBytes builds the expected
  // wire bytes from them, so it only means something after a Run.
  TUploadOutcome Run(TUploadWay way) { return UploadFirmware(*glb, Hex(), way, sink, &files); }

  // The port is at 9600 baud, on our side and as the line shows it.
  void ExpectSlowLine() {
    EXPECT_EQ(glb->Serial.Baud, 9600);
    EXPECT_EQ(sim->LineBaud(), 9600);
    // Busy must be cleared as well: while it is set, both upload entry points are refused, as the
    // busy case in BadFilesAndABusyLinkSendNothing checks.
    EXPECT_FALSE(glb->Busy);
  }

  // Every record's bytes as they go on the wire.
  QByteArray RecordBytes() const {
    QByteArray wire;
    // The records appear in the order UploadFirmware stored them, and RecordWireBytes gives each
    // one's form on the line. The sum is what the instrument must have received after the
    // handshake.
    for (const QByteArray &line : files.Records) wire += RecordWireBytes(line);
    return wire;
  }

  QTemporaryDir dir;
  TUploadSink sink;
  QByteArrayList log;
  TUploadFiles files;
};

// Built from two literals because "\x060" would be read as a single hex escape. The same bytes
// appear in the instrument's transcript and in the simulator's reply.
const QByteArray kHandshake = QByteArray("Z\x06") + "0";
} // namespace

TEST_F(Upload, LoadSendsEveryRecordAndTheInstrumentStoresThem) {
  EXPECT_EQ(Run(TUploadWay::Load), TUploadOutcome::Done);
  // Load sends two line-protocol commands before the handshake; Bootstrap, in the next test,
  // starts at the handshake itself.
  EXPECT_EQ(sim->Received(), "HFAYNUZ795\rW901\r" + kHandshake + RecordBytes());
  // The simulator's side: "SERVICE\r", the handshake echoed, one fixed byte, then the two bytes of
  // Final checked below.
  EXPECT_EQ(sim->Sent(), "SERVICE\r" + kHandshake + "\xC1" + Boot().Final);
  // The full log in order: the line count of each file, the bootloader steps, the number sent and
  // the prompt for the key on the instrument.
  EXPECT_EQ(log, (QByteArrayList {"fw.h20 : 4 lines loaded", "fw.BIN : 3 lines loaded",
                                  "Init bootloader : OK", "Memory cleared, upload operates ...",
                                  "6 lines send", "Ready, press key \"F\" on the instrument"}));
  // Checked record by record on the instrument's side and stored.
  EXPECT_EQ(Boot().BadRecords, 0);
  // Six records passed the instrument's check, the same number as "6 lines send" in the log.
  EXPECT_EQ(Boot().GoodRecords, 6);
  EXPECT_EQ(Boot().LostBytes, 0);
  // TheInstrumentWithholdsItsChecksumAfterARecordThatFailsItsCheck damages the second hex record
  // and leaves these six bytes at 0xFF, so they come from the hex file. The start of memory comes
  // from the binary, so both files land in one image.
  EXPECT_EQ(Boot().Memory.mid(0x8030, 6), QByteArray::fromHex("758160E4F590"));
  EXPECT_EQ(Boot().Memory.left(40), SmallBin().left(32) + QByteArray::fromHex("A5A5A5A5A5A5A5A5"));
  // Bytes 40 to 47 stay 0xFF, the value that memory no record wrote keeps in the simulator.
  EXPECT_EQ(Boot().Memory.mid(40, 8), QByteArray(8, char(0xFF)));
  ASSERT_EQ(Boot().Final.size(), 2);
  ExpectSlowLine();
  // "F" on the instrument: the new firmware answers the line protocol again.
  Boot().PressKeyF();
  glb->SendCommand("R001\r");
  // After the key press the instrument answers R001 with its identity, so the link left at 9600 by
  // the upload works with the new firmware.
  EXPECT_EQ(glb->ReadAnswer(), sim->State.Identity);
}

TEST_F(Upload, BootstrapTalksToABootloaderStartedByHand) {
  // The bootloader is entered by hand, as a user would, so the upload sends nothing before the
  // handshake.
  Boot().Enter();
  EXPECT_EQ(Run(TUploadWay::Bootstrap), TUploadOutcome::Done);
  EXPECT_EQ(sim->Received(), kHandshake + RecordBytes());
  EXPECT_EQ(log.back(), "Ready, press key \"F\" on the instrument");
  ExpectSlowLine();
  // Once more after the first: the bootloader falls back to 9600 for the next "Z".
  sim->ClearTranscript();
  EXPECT_EQ(Run(TUploadWay::Bootstrap), TUploadOutcome::Done);
  EXPECT_EQ(Boot().GoodRecords, 6);
}

TEST_F(Upload, EachFailingStepLogsItsMessageAndLeavesThePortAt9600) {
  using F = TSimBootloader::TFault;
  // One row per bootloader step that can fail: the fault put into the simulator, the last log line
  // expected and what arrived after "Z".
  struct Case {
    F fault;
    QByteArray message;
    QByteArray received; // after "Z"
  } cases[] = {
      {F::SilentStart, "Error 1 (timeot at start command)", ""},
      {F::WrongStart, "Error 1 (start command)", ""},
      {F::SilentAck, "Error 2 (baudrate switch)", "\x06"},
      {F::WrongAck, "Error 2 (baudrate switch)", "\x06"},
      {F::SilentInit, "Error 3 (init bootloader)",
       "\x06"
       "0"},
      {F::WrongInit, "Error 3 (init bootloader)",
       "\x06"
       "0"},
      {F::NotErased, "Error 3b (memory not cleared)",
       "\x06"
       "0"},
      {F::WrongErased, "Error 3b (memory not cleared)",
       "\x06"
       "0"},
      {F::SilentPart1, "Error 4 (checksum part 1 different)", "*"},
      {F::SilentPart2, "Error 5 (checksum part 2 different)", "*"},
  };
  // The cases run in one fixture, so each starts by clearing the transcript and entering the
  // bootloader again, whatever the previous failure left behind.
  for (const Case &c : cases) {
    SCOPED_TRACE(c.message.constData());
    sim->ClearTranscript();
    Boot().Enter();
    Boot().Fault = c.fault;
    EXPECT_EQ(Run(TUploadWay::Bootstrap), TUploadOutcome::Failed);
    EXPECT_EQ(log.back(), c.message);
    // "*" marks the two faults that come after all records, where the whole handshake and every
    // record went out. Every other case stops early, so only "Z" and the listed bytes arrived. The
    // split literals keep "\x06" apart from the "0".
    const QByteArray expected = c.received == "*" ? kHandshake + RecordBytes() : "Z" + c.received;
    EXPECT_EQ(sim->Received(), expected);
    // Every failure path, early or late, must bring both ends back to 9600 and clear Busy.
    ExpectSlowLine();
  }
}

TEST_F(Upload, TheInstrumentWithholdsItsChecksumAfterARecordThatFailsItsCheck) {
  // Past the file checks (the exchange alone): one record arrives damaged.
  QByteArrayList records = ProgramLines();
  // The last character becomes '1' if it was '0' and '0' otherwise, so it changes whatever it was,
  // and the line no longer passes the instrument's check.
  records[1].back() = records[1].back() == '0' ? '1' : '0';
  Boot().Enter();
  // RunBootloaderExchange takes the records directly, so the damaged line is not caught by the
  // file checks before it reaches the wire.
  EXPECT_EQ(RunBootloaderExchange(*glb, records, sink), TUploadOutcome::Failed);
  EXPECT_EQ(log.back(), "Error 4 (checksum part 1 different)");
  EXPECT_EQ(Boot().BadRecords, 1);
  // With four program lines, one bad and three good means the records after the damaged one are
  // still sent and checked. The failure shows up only at the checksum step.
  EXPECT_EQ(Boot().GoodRecords, 3);
  EXPECT_EQ(Boot().Memory.mid(0x8030, 6), QByteArray(6, char(0xFF))) << "a damaged record is not stored";
  ExpectSlowLine();
}

TEST_F(Upload, BadFilesAndABusyLinkSendNothing) {
  ASSERT_TRUE(WriteFile(Hex(), ProgramLines().join("\r\n") + "\r\n\r\n"));
  EXPECT_EQ(Run(TUploadWay::Load), TUploadOutcome::FileError);
  EXPECT_EQ(log.back(), "fw.h20, line 5: the last line is not the end record :00000001FF");

  // No final line break is accepted, so the next failure in this test is the missing binary and
  // not the hex file.
  ASSERT_TRUE(WriteFile(Hex(), ProgramLines().join("\r\n")));
  QFile::remove(dir.path() + "/fw.BIN");
  EXPECT_EQ(Run(TUploadWay::Load), TUploadOutcome::FileError);
  EXPECT_EQ(log.back(), "Binfile not found !  " + (dir.path() + "/fw.BIN").toLocal8Bit());

  ASSERT_TRUE(WriteFile(dir.path() + "/fw.BIN", SmallBin()));
  // While the link is busy, the full upload and the exchange alone both refuse before touching the
  // port.
  glb->Busy = true;
  EXPECT_EQ(Run(TUploadWay::Load), TUploadOutcome::Refused);
  EXPECT_EQ(RunBootloaderExchange(*glb, ProgramLines(), sink), TUploadOutcome::Refused);
  glb->Busy = false;
  EXPECT_EQ(sim->Received(), "");
  // Neither Load's commands nor the handshake went out, so the bootloader was never entered.
  EXPECT_FALSE(Boot().Active());
}

TEST_F(Upload, AHangUpDuringTheRecordsEndsThemAtOnceAndSaysHowManyWentOut) {
  QByteArray image;
  // The 4096-byte image wraps i * 7 into a char, so the bytes vary. It gives the binary's 256
  // records in the total below, 16 bytes each.
  for (int i = 0; i < 4096; ++i) image += char(i * 7);
  ASSERT_TRUE(WriteFile(dir.path() + "/fw.BIN", image));
  Boot().Enter();
  // -1 means the hang-up or the progress report never happened.
  int storedAtHangUp = -1, lastSent = -1;
  QTimer watch;
  watch.setInterval(1);
  // Polled every millisecond. Once more than 20 records are stored, it keeps that count and hangs
  // up the line; stopping first makes this happen once only.
  QObject::connect(&watch, &QTimer::timeout, [&] {
    if (Boot().GoodRecords > 20) {
      watch.stop();
      storedAtHangUp = Boot().GoodRecords;
      sim->HangUp();
    }
  });
  sink.Progress = [&](int sent, int, double) { lastSent = sent; };
  watch.start();
  EXPECT_EQ(Run(TUploadWay::Bootstrap), TUploadOutcome::Failed);
  // 260 records in all: the hex file's four lines and the binary's 256.
  const int total = 3 + 256 + 1;
  ASSERT_GT(storedAtHangUp, 20);
  // What the instrument stored went out; what follows the hang-up did not (the pacing keeps
  // 1024 bytes, under 50 records, ahead of the wire).
  EXPECT_GE(lastSent, storedAtHangUp);
  // Sending runs ahead of the wire by 1024 bytes. At 21 bytes a record that is 1024 / 21 ≈ 48.8
  // records, so 100 leaves room for the pacing and the polling delay.
  EXPECT_LT(lastSent, storedAtHangUp + 100);
  EXPECT_EQ(log.back(), "Line lost after " + QByteArray::number(lastSent) + " of " + QByteArray::number(total) +
                            " records: the instrument waits in its bootloader; upload again with \"Bootstrap\"");
  // "lines send" is logged only on success, so a lost line must not produce it.
  EXPECT_FALSE(log.join('\n').contains("lines send")) << log.join('\n').constData();
  EXPECT_EQ(glb->Serial.Baud, 9600);
  EXPECT_FALSE(glb->Busy);
}

TEST_F(Upload, AStopDuringTheRecordsEndsThemAndSaysHowToGoOn) {
  QByteArray image;
  // i * 3 gives an image different from the hang-up test, again 256 records of the binary.
  for (int i = 0; i < 4096; ++i) image += char(i * 3);
  ASSERT_TRUE(WriteFile(dir.path() + "/fw.BIN", image));
  Boot().Enter();
  int lastSent = -1, lastTotal = 0;
  double firstLeft = -1;
  // The first report's time estimate is kept. Abort is raised from inside the progress callback
  // once more than 50 records are out, so the stop lands mid-record.
  sink.Progress = [&](int sent, int total, double left) {
    if (firstLeft < 0) firstLeft = left;
    lastSent = sent;
    lastTotal = total;
    if (sent > 50) glb->Abort = true;
  };
  // Stopped is a separate outcome from Failed, and its message tells the user to continue with
  // "Bootstrap".
  EXPECT_EQ(Run(TUploadWay::Bootstrap), TUploadOutcome::Stopped);
  EXPECT_EQ(log.back(),
            "Upload stopped: the instrument waits in its bootloader; upload again with \"Bootstrap\"");
  EXPECT_GT(lastSent, 50);
  EXPECT_LT(lastSent, lastTotal);
  EXPECT_EQ(lastTotal, 3 + 256 + 1);
  // 260 records of 21 or fewer bytes at 57600 baud: a little under a second.
  EXPECT_NEAR(firstLeft, (3 * 4 + 7 + 10 + 256 * 21 + 6.0) * 10 / 57600, 0.05);
  // The stop came before every record was stored.
  EXPECT_LT(Boot().GoodRecords, lastTotal);
  ExpectSlowLine();
}
