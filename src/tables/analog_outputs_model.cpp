/*
 * Converts the four analog output channels between the model, the wire texts of parameters 145 and
 * 146, and the ".otb" table file, and builds the read and send transfer plans. A channel's scale
 * is meaningful only against the list of its signal, so each path sets the signal first:
 * DecodeSignals runs before DecodeScales, and the file reader calls SelectSignal before
 * SelectScale. A scale read from the instrument that matches no list entry is kept as text in
 * ReadScale. EncodeScales sends that text back, but the file can hold only list indexes.
 */
#include "tables/analog_outputs_model.h"
#include "common/quantity_catalogue.h"
#include "common/text_helpers.h"
#include "link/command_set.h"
#include "common/regular_file.h"
#include <algorithm>
#include <cmath>

using namespace AnalogOutputsWire;

namespace {
constexpr int kGaugeSteps = 15;
const QByteArray kCaption = "Analog Out";
// Upper bound (1 MiB) on the size ReadRegularFile accepts for a table file.
constexpr qint64 kMaxFileSize = 1 << 20;
// The widest scales that fit in 8 characters with one decimal.
constexpr double kScaleMax = 999999.9;
// Eight characters include the minus sign, so the negative limit has one digit fewer than the
// positive one.
constexpr double kScaleMin = -99999.9;

// Both plans start from this, so a read and a send show the same caption and gauge length.
TTransferPlan AnalogPlan() {
  TTransferPlan plan;
  plan.Caption = kCaption;
  plan.GaugeSteps = kGaugeSteps;
  return plan;
}

// Scales compare at the one decimal they are sent with.
bool SameScale(double a, double b) { return std::llround(a * 10) == std::llround(b * 10); }

// The lines of a text, ended by CR LF, LF or CR.
QByteArrayList TextLines(const QByteArray &data) {
  // A break closes the current line even when it is empty, so "a\n\nb" gives "a", "" and "b",
  // while "a\r\nb\r\n" gives only "a" and "b".
  QByteArrayList lines;
  QByteArray line;
  for (qsizetype i = 0; i < data.size(); ++i) {
    const char c = data[i];
    if (c == '\r' || c == '\n') {
      lines << line;
      line.clear();
      // Skips the LF of a CR LF pair so it is not counted as a second, empty line.
      if (c == '\r' && i + 1 < data.size() && data[i + 1] == '\n') ++i;
    } else {
      line += c;
    }
  }
  // A last line without a break still counts.
  if (!line.isEmpty()) lines << line;
  return lines;
}
} // namespace

// Any code without a case or range here, including -1, gets an empty list. Signal 9 also has no
// scales.
QByteArrayList ScaleList(int signal) {
  switch (signal) {
  case 0:
  case 1:
  case 15: return {"100", "250", "500", "1000"};
  case 2: return {"10.0", "25.0", "50.0", "100.0"};
  case 3:
  case 10: return {"10.0", "25.0"};
  case 9: return {};
  case 11:
  case 12:
  case 13: return {"10.0", "50.0", "100.0", "200.0"};
  default:
    if ((signal >= 4 && signal <= 8) || signal == 14 || (signal >= 16 && signal <= 33))
      return {"100", "250", "500", "1000", "2000", "4000", "8000", "20000"};
    return {};
  }
}

void SelectSignal(TAnalogChannel &channel, int signal) {
  // A code the signal texts lack is stored as -1. The old scale selection and read text are always
  // dropped because they belonged to the previous list.
  channel.Signal = AnalogSignalTexts.Has(signal) ? signal : -1;
  channel.ScaleIndex = -1;
  channel.ReadScale.clear();
}

void SelectScale(TAnalogChannel &channel, int index) {
  // The range is checked against the list of the current Signal, so the signal must be set before
  // the scale.
  channel.ScaleIndex = index >= 0 && index < ScaleList(channel.Signal).size() ? index : -1;
  channel.ReadScale.clear();
}

QByteArray ScaleText(const TAnalogChannel &channel) {
  // QByteArrayList::value gives an empty text for an index past the list.
  if (channel.ScaleIndex >= 0) return ScaleList(channel.Signal).value(channel.ScaleIndex);
  return channel.ReadScale;
}

// A field of "  -1" is clamped to 0, so a decoded channel always carries a code in
// 0..kQuantityCount-1.
void DecodeSignals(const QByteArray &answer, TAnalogOutputs &outputs) {
  // The scale list follows the signal; the scales read next select in it.
  for (int k = 0; k < kChannelCount; ++k)
    SelectSignal(outputs.Channels[size_t(k)],
                 Clamp(ParseInt(answer.mid(k * kSignalWidth, kSignalWidth)), 0, kQuantityCount - 1));
}

// 1234.5 gives tenths 12345, 12345 % 10 = 5, so it keeps its decimal as "1234,5". 1000.0 gives
// 10000 % 10 = 0 and is above 100, so it becomes "1000". 50.0 is not above 100 and keeps one
// decimal.
QByteArray ScaleReadText(double value) {
  // The decimal of a scale above 100 is dropped only when it is 0: the text is sent back
  // as it stands, and 1234,5 must not come back as 1235,0.
  const bool whole = std::llround(value * 10) % 10 == 0;
  return FloatToStrFixed(value, 0, value > 100 && whole ? 0 : 1);
}

// Matching happens at tenths. With signal 2, a read of 24.96 rounds to 250 tenths and selects
// "25.0" (index 1). A read of 30 matches nothing and stays as ReadScale "30,0".
void DecodeScales(const QByteArray &answer, TAnalogOutputs &outputs) {
  for (int k = 0; k < kChannelCount; ++k) {
    TAnalogChannel &channel = outputs.Channels[size_t(k)];
    const double value = ParseFloat(answer.mid(k * kScaleWidth, kScaleWidth));
    const QByteArrayList entries = ScaleList(channel.Signal);
    channel.ScaleIndex = -1;
    channel.ReadScale = ScaleReadText(value);
    for (int i = 0; i < entries.size(); ++i)
      if (SameScale(ParseFloat(entries[i]), value)) {
        channel.ScaleIndex = i;
        channel.ReadScale.clear();
        break;
      }
  }
}

// Each field is the right-aligned code; a channel without a signal is sent as "  -1".
QByteArray EncodeSignals(const TAnalogOutputs &outputs) {
  QByteArray data;
  for (const TAnalogChannel &channel : outputs.Channels) data += IntToStrWidth(channel.Signal, kSignalWidth);
  return data;
}

// An entry like "1000" goes out as "  1000,0". An empty box parses as 0. 1234567 is clamped to
// 999999.9 so it stays within 8 characters.
QByteArray EncodeScales(const TAnalogOutputs &outputs) {
  QByteArray data;
  for (const TAnalogChannel &channel : outputs.Channels)
    data += FloatToStrFixed(std::clamp(ParseFloat(ScaleText(channel)), kScaleMin, kScaleMax), kScaleWidth, 1);
  return data;
}

// Only the first problem found is reported, with channels numbered from 1. A signal whose list is
// empty, such as 9, needs no scale.
QByteArray UnsavableChannel(const TAnalogOutputs &outputs) {
  for (int k = 0; k < kChannelCount; ++k) {
    const TAnalogChannel &channel = outputs.Channels[size_t(k)];
    const QByteArray name = "Channel " + QByteArray::number(k + 1);
    if (channel.Signal < 0) return name + ": no signal";
    if (channel.ScaleIndex < 0 && !ScaleList(channel.Signal).isEmpty()) {
      if (channel.ReadScale.isEmpty()) return name + ": no scale of its signal's list";
      return name + ": the scale " + channel.ReadScale + " is not in the scale list of its signal";
    }
  }
  return {};
}

// An empty text, a lone sign, or any blank or other character fails. A value too large for int
// fails through toInt, and in every failure the output is left unchanged.
bool StrictInt(const QByteArray &text, int &value) {
  qsizetype i = (text.startsWith('-') || text.startsWith('+')) ? 1 : 0;
  if (i == text.size()) return false;
  for (qsizetype k = i; k < text.size(); ++k)
    if (text[k] < '0' || text[k] > '9') return false;
  bool ok = false;
  const int v = text.toInt(&ok);
  if (ok) value = v;
  return ok;
}

// The report is reset first; without one, a local stands in so the code can always write to r.
// Channels are updated in place, so those before a failing line keep their new values. Lines after
// the fourth are ignored.
bool ReadAnalogOutputsFile(const QString &path, TAnalogOutputs &outputs, TFileReport *report) {
  TFileReport ignored;
  TFileReport &r = report ? *report : ignored;
  r = {};
  const auto fail = [&r](const QString &why) {
    r.Error = why;
    return false;
  };
  QByteArray data;
  QString why;
  // A FIFO, folder or device is refused rather than read.
  if (!ReadRegularFile(path, kMaxFileSize, data, &why)) return fail(why);
  const QByteArrayList lines = TextLines(data);
  for (int k = 0; k < kChannelCount; ++k) {
    const QString line = QString("line %1: ").arg(k + 1);
    if (k >= lines.size()) return fail(line + "missing (one line per channel, 4 channels)");
    TAnalogChannel &channel = outputs.Channels[size_t(k)];
    int position = 1;
    int signal = 0, scale = 0;
    const QByteArray signalText = NextField(lines[k], position);
    if (!StrictInt(signalText, signal))
      return fail(line + "\"" + QString::fromLatin1(signalText) + "\" is not a signal number");
    SelectSignal(channel, signal);
    const QByteArray scaleText = NextField(lines[k], position);
    if (!StrictInt(scaleText, scale))
      return fail(line + "\"" + QString::fromLatin1(scaleText) + "\" is not a scale number");
    SelectScale(channel, scale);
  }
  // Records is set only when all four channels were read.
  r.Records = kChannelCount;
  return true;
}

// A channel with neither selection is written as "-1;-1". A ReadScale text is not written, so it
// comes back from the file as no selection.
QByteArray AnalogOutputsFileText(const TAnalogOutputs &outputs) {
  QByteArray text;
  for (const TAnalogChannel &channel : outputs.Channels)
    text += QByteArray::number(channel.Signal) + ';' + QByteArray::number(channel.ScaleIndex) + "\r\n";
  return text;
}

bool WriteAnalogOutputsFile(const QString &path, const TAnalogOutputs &outputs, QString *why) {
  return WriteWholeFile(path, AnalogOutputsFileText(outputs), why);
}

// The decoders write into the caller's outputs through the captured reference, so that object must
// outlive the run. The signals block comes first because DecodeScales matches against each
// channel's new signal list.
TTransferPlan ReadAnalogOutputsPlan(TAnalogOutputs &outputs) {
  TTransferPlan plan = AnalogPlan();
  TTransferBlock signalsBlock =
      ReadBlock(Cmd::Read(kSignals), [&outputs](const QByteArray &answer) { DecodeSignals(answer, outputs); });
  signalsBlock.Check = [](const QByteArray &answer) { return IsSignalsLayout(answer); };
  TTransferBlock scalesBlock = ReadBlock(
      Cmd::Read(kScales), [&outputs](const QByteArray &answer) { DecodeScales(answer, outputs); }, false);
  scalesBlock.Check = [](const QByteArray &answer) { return IsScalesLayout(answer); };
  plan.Blocks << signalsBlock << scalesBlock;
  return plan;
}

// The order is signals, then scales, then the closing write.
TTransferPlan SendAnalogOutputsPlan(const TAnalogOutputs &outputs) {
  TTransferPlan plan = AnalogPlan();
  plan.Blocks << WriteBlock(Cmd::Write(kSignals, EncodeSignals(outputs)), true)
              << WriteBlock(Cmd::Write(kScales, EncodeScales(outputs)))
              << WriteBlock(Cmd::kCloseAnalogOutputs);
  return plan;
}
