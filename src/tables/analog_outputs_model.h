#pragma once
// The four analog output channels: for each the measured quantity it carries (the signal)
// and the value at full scale (the scale, one of the entries of the signal's scale list).
#include "tables/table_file.h"
#include "tables/analog_outputs_protocol.h"
#include "link/transfer_plan.h"
#include <QByteArray>
#include <QByteArrayList>
#include <array>

struct TAnalogChannel {
  int Signal = -1;     // index in the signal list = quantity code 0..33; -1 nothing selected
  int ScaleIndex = -1; // index in ScaleList(Signal); -1 nothing selected
  // The scale as read from the instrument when no entry of the list has its value; it is
  // shown and sent back as it is until the user picks a scale or another signal.
  QByteArray ReadScale;

  bool operator==(const TAnalogChannel &) const = default;
};

struct TAnalogOutputs {
  std::array<TAnalogChannel, AnalogOutputsWire::kChannelCount> Channels;
  bool operator==(const TAnalogOutputs &) const = default;
};

// The scale entries offered for a signal (none for HC, none without a signal).
QByteArrayList ScaleList(int signal);
// Picks a signal: the scale list is rebuilt and its selection lost. An index outside the
// signal list leaves the channel without a signal.
void SelectSignal(TAnalogChannel &channel, int signal);
// Picks a scale entry; an index outside the list leaves it without a selection.
void SelectScale(TAnalogChannel &channel, int index);
// The text of the channel's scale box: the selected entry, or the scale read that no entry
// matched, or nothing.
QByteArray ScaleText(const TAnalogChannel &channel);

// "R145": channel k := code in characters 4k-3..4k, read leniently and kept inside 0..33.
void DecodeSignals(const QByteArray &answer, TAnalogOutputs &outputs);
// "R146": channel k := the number in characters 8k-7..8k; its scale list is rebuilt and
// the entry of equal value selected (none: the value is kept as ReadScale).
void DecodeScales(const QByteArray &answer, TAnalogOutputs &outputs);
// A scale read as text: no decimals above 100 when the tenths are 0, one otherwise, a
// decimal comma.
QByteArray ScaleReadText(double value);
// "W145" data: the signal indexes right-aligned in 4 characters ("  -1" for none).
QByteArray EncodeSignals(const TAnalogOutputs &outputs);
// "W146" data: each scale box's text as a number, right-aligned in 8 characters with one
// decimal and a decimal comma ("  1000,0"; an empty box is "     0,0"). A number too long
// for its 8 characters is sent as the nearest one that fits.
QByteArray EncodeScales(const TAnalogOutputs &outputs);

// The ".otb" file of the analog outputs: 4 lines "signal index;scale index", each ended by
// CR LF, -1 for a list without selection. Reading is strict: a missing line or a field that
// is not a whole integer is a failure (false); the channels read before it keep their new
// values. An index outside its list leaves that list without a selection.
// *report (when given) says why it failed (naming the line) and how many channels it held.
bool ReadAnalogOutputsFile(const QString &path, TAnalogOutputs &outputs, TFileReport *report = nullptr);
QByteArray AnalogOutputsFileText(const TAnalogOutputs &outputs);
bool WriteAnalogOutputsFile(const QString &path, const TAnalogOutputs &outputs, QString *why = nullptr);
// Why the outputs cannot be kept in a table file and sent back unchanged (the first channel
// without a signal, or without a scale of its signal's list although the list has
// entries); empty when they can. The file holds list indexes only.
QByteArray UnsavableChannel(const TAnalogOutputs &outputs);
// The whole text is an integer: an optional sign and decimal digits, nothing else.
bool StrictInt(const QByteArray &text, int &value);

// "R145" (decisive), "R146"; no "W904".
TTransferPlan ReadAnalogOutputsPlan(TAnalogOutputs &outputs);
// "W145" (decisive), "W146", the closing write "W1478721"; no "W904".
TTransferPlan SendAnalogOutputsPlan(const TAnalogOutputs &outputs);
