// vantorctl screen FILE.png: the instrument's display as a picture, one pixel per dot.
// vantorctl online [--lines N] [--csv FILE]: the online values as name=value pairs.
#include "cli/cli_table.h"
#include "common/regular_file.h"
#include "common/clock.h"
#include "common/messages.h"
#include "common/program_error.h"
#include "common/text_helpers.h"
#include "common/win1252.h"
#include "link/command_set.h"
#include "live/online_model.h"
#include "live/online_quantities.h"
#include "live/online_recorder.h"
#include "live/online_texts.h"
#include "live/screen_dump.h"
#include <QBuffer>
#include <QElapsedTimer>
#include <QImage>
#include <csignal>

namespace {
// The display, one pixel per dot: dark dots black, light dots white.
QImage ScreenPicture(const TScreenDump &dump) {
  QImage image(Screen::kWidth, Screen::kHeight, QImage::Format_Mono);
  image.setColor(0, qRgb(255, 255, 255));
  image.setColor(1, qRgb(0, 0, 0));
  for (int y = 0; y < Screen::kHeight; ++y)
    for (int x = 0; x < Screen::kWidth; ++x) image.setPixel(x, y, dump.Dark(x, y) ? 1 : 0);
  return image;
}

int ScreenCommand(TCliContext &c) {
  if (c.Args.size() != 1 || c.Args[0].isEmpty()) return CliUsageError(c);
  const QString path = c.Args[0];
  if (const int code = CliTable::CheckTarget(path); code != CliSuccess) return code;
  if (!CliOpenPort(c.Glb)) return 1;
  TScreenDump dump;
  c.Glb.ErrorText.clear();
  if (ReadScreen(c.Glb, false, dump) != TTransferOutcome::Done) return CliFail(CliLinkProblem(c.Glb));
  // Only a complete picture is written, and an earlier file stays until it is replaced.
  QByteArray png;
  QBuffer buffer(&png);
  if (!buffer.open(QIODevice::WriteOnly) || !ScreenPicture(dump).save(&buffer, "PNG"))
    return CliFail(TrimSpaces(StrError(16)) + ": " + path.toLocal8Bit());
  return CliTable::Keep(path, png);
}

volatile std::sig_atomic_t gInterrupted = 0;
extern "C" void OnInterrupt(int) { gInterrupted = 1; }

// "TAir=21.5 °C, O2=5.8 V%, Lmbda=1.38": the slots in use, decimal point, text in the
// terminal's encoding.
QByteArray PairsLine(const TSlotCodes &codes, const TSlotValues &values) {
  QByteArrayList pairs;
  for (int k = 0; k < Online::kSlots; ++k) {
    const TOnlineQuantity *q = OnlineQuantity(codes[size_t(k)]);
    if (!q) continue;
    QByteArray pair = TrimSpaces(q->Name) + '=' + QByteArray::number(values[size_t(k)], 'f', q->Decimals);
    const QByteArray unit = TrimSpaces(q->Unit);
    if (!unit.isEmpty()) pair += ' ' + unit;
    pairs << pair;
  }
  return FromCp1252(pairs.join(", ")).toLocal8Bit();
}

int OnlineCommand(TCliContext &c) {
  const QString linesText = CliTakeOption(c.Args, "--lines");
  const QString csv = CliTakeOption(c.Args, "--csv");
  if (!c.Args.isEmpty()) return CliUsageError(c);
  bool ok = true;
  const int wanted = linesText.isEmpty() ? 0 : linesText.toInt(&ok);
  if (!ok || wanted < 0 || (!linesText.isEmpty() && wanted == 0))
    return CliUsageError(c, "--lines takes a number of lines from 1");
  if (csv == "-") return CliUsageError(c, "--csv takes a file name (standard output carries the values)");
  // The recording file is made when the first values line arrives: a command that fails
  // before leaves an earlier file as it was. A target that is no regular file is refused now.
  if (!csv.isEmpty())
    if (const QString problem = WriteTargetProblem(csv); !problem.isEmpty())
      return CliFail(CliWriteError(csv, problem));
  TOnlineRecorder recorder;
  bool recordingStarted = false;
  if (!CliOpenPort(c.Glb)) return 1;

  int printed = 0;
  QByteArray failure;
  TOnlineModel model;
  model.OnValuesLine = [&](const TSlotCodes &codes, const TSlotValues &values) {
    if (!failure.isEmpty() || (wanted > 0 && printed >= wanted)) return;
    const QByteArray line = PairsLine(codes, values);
    if (line.isEmpty()) return; // no names line yet
    if (!csv.isEmpty() && !recordingStarted) {
      recordingStarted = true;
      if (!recorder.Start(csv)) {
        failure = StrError(16) + ": " + csv.toLocal8Bit() + " (" + recorder.LastError + ")";
        return;
      }
    }
    if (recorder.Recording() && !recorder.Record(Now(), codes, values))
      failure = StrError(16) + ": " + csv.toLocal8Bit() + " (" + recorder.LastError + ")";
    CliPrint(line);
    ++printed;
  };
  gInterrupted = 0;
  auto previous = std::signal(SIGINT, OnInterrupt);
  c.Glb.SendCommand(Cmd::Line(Cmd::kEndExchange)); // starts the online output
  // Silence for as long as the window waits before it says "No data" ends the command.
  const qint64 silenceMs = qint64(TOnlineModel::kSilenceTicks) * c.Glb.TickPeriod();
  QElapsedTimer silence;
  silence.start();
  char buffer[4096];
  while (failure.isEmpty() && !gInterrupted && (wanted == 0 || printed < wanted)) {
    c.Glb.WaitPass();
    QByteArray received;
    while (c.Glb.Serial.DataAvailable()) {
      const int n = c.Glb.Serial.ReadBuffer(buffer, int(sizeof buffer));
      if (n <= 0) break;
      received.append(buffer, n);
    }
    model.Tick(received);
    if (received.contains('\r')) silence.restart();
    if (c.Glb.Serial.LineLost())
      failure = StrMessage(kMessageLineLost);
    else if (silence.elapsed() > silenceMs)
      failure = StrTable(kTableNoData);
  }
  std::signal(SIGINT, previous);
  recorder.Stop();
  if (!failure.isEmpty()) return CliFail(failure);
  if (gInterrupted && wanted > 0 && printed < wanted) return CliFail("interrupted");
  return 0;
}

TCliRegistration onlineCommand({"online",
                                "[--lines N] [--csv FILE]  prints the online values (name=value pairs with "
                                "units) for N lines or until interrupted, and records them to a CSV file",
                                OnlineCommand});
TCliRegistration screenCommand({"screen", "FILE.png  saves the instrument's display (240 x 64) as a picture",
                                ScreenCommand});
} // namespace
