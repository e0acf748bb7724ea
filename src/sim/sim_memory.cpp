// Data memory: directory ("R311", "R312"), reading an entry ("R313", "R314", "R315") and
// clearing ("P7402663").
#include "sim/sim_memory.h"
#include "data/memory_protocol.h"
#include "sim/sim_instrument.h"
#include <QDateTime>
#include <QTimer>

namespace MP = MemoryProtocol;

namespace {
// Formats with a fixed number of decimals and a dot, e.g. Fixed(8.1, 2) gives "8.10".
QByteArray Fixed(double value, int decimals) { return QByteArray::number(value, 'f', decimals); }

// Reads the text after the four-character command as the number: it must be exactly four
// characters that parse, so a tail of "0007" gives 7, while "007" or "00x7" gives -1.
int EntryNumber(const QByteArray &command) {
  const QByteArray digits = command.mid(4);
  bool ok = digits.size() == 4;
  const int n = ok ? digits.toInt(&ok) : -1;
  return ok ? n : -1;
}
} // namespace

// Record k is always the same: stamps step 10 s from a fixed start, and most values follow a
// 20-record wave, so record 25 repeats record 5's values with a stamp 200 s later.
QByteArray TSimMemory::RecordLine(int k) {
  const QDateTime stamp = QDateTime(QDate(2024, 3, 15), QTime(14, 30, 0), Qt::UTC).addSecs(10LL * k);
  const int wave = k % 20;
  const QByteArrayList fields {
      stamp.toString("yyMMddHHmmss").toLatin1(),
      Fixed(21.5 + wave * 0.1, 1),   // TR
      Fixed(180.2 + wave * 1.5, 1),  // TG
      Fixed(8.1 - wave * 0.05, 2),   // O2
      QByteArray::number(35 + wave), // CO
      QByteArray::number(40 + k % 7),
      Fixed(0.05 + (k % 3) * 0.01, 2), // P
      Fixed(9.5 + wave * 0.02, 2),     // CO2
      "0",
      "0",
      QByteArray::number(42 + k % 5), // NOX
      "3",                            // FUELID
      "3",                            // O2REF
      "11.9",                         // CO2MAX
      "0.5",                          // A2
      "0.007",                        // B
      Fixed(0.01 * (k % 4), 2),       // HC
  };
  return fields.join(';');
}

// A header line "stamp;count;tg;average" comes first, then the values kFlowValuesPerLine to a
// line, the last line holding the remainder; the value at index i cycles through nine steps from
// 3.00 to 5.80.
TSimEntry TSimMemory::FlowEntry(const QByteArray &stamp, int count, const QByteArray &tg,
                                const QByteArray &average) {
  TSimEntry entry;
  entry.Kind = MP::kKindFlow;
  entry.Stamp = stamp;
  // The directory lists the value count, not the number of lines.
  entry.ListedCount = count;
  entry.Lines << stamp + ';' + QByteArray::number(count) + ';' + tg + ';' + average;
  for (int first = 0; first < count; first += MP::kFlowValuesPerLine) {
    QByteArrayList values;
    for (int i = first; i < qMin(count, first + MP::kFlowValuesPerLine); ++i)
      values << Fixed(3.0 + (i % 9) * 0.35, 2);
    entry.Lines << values.join(';');
  }
  return entry;
}

// Five fixed entries: 12 records, a flow of 23 values, one with no lines, a flow of 60 values, and
// 1000 records; no entry is selected afterwards.
void TSimMemory::Reset() {
  Entries.clear();
  TSimEntry small;
  small.Stamp = "240315143000";
  for (int k = 0; k < 12; ++k) small.Lines << RecordLine(k);
  Entries << small;
  Entries << FlowEntry("240601093000", 23, "185", "7.4");
  TSimEntry empty;
  empty.Stamp = "240602080000";
  Entries << empty;
  Entries << FlowEntry("240603101500", 60, "192.5", "4.44");
  TSimEntry large;
  large.Stamp = "240604120000";
  for (int k = 0; k < 1000; ++k) large.Lines << RecordLine(k);
  Entries << large;
  Selected = -1;
}

TSimMemory &SimMemory(TSimInstrument &sim) { return *sim.findChild<TSimMemory *>("memory"); }

void RegisterMemoryHandlers(TSimInstrument &sim) {
  auto *memory = new TSimMemory(&sim);
  memory->Reset();
  using TAnswer = TSimInstrument::TAnswer;
  // Taken by reference, so each handler sees ServiceMode as it is when the command arrives.
  const TSimState &state = sim.State;
  const QByteArray refused = "?";

  sim.AddHandler(Cmd::Read(MP::kDirectorySize), [memory, &state, refused](const QByteArray &c) -> TAnswer {
    if (!state.ServiceMode || c.size() != 4) return refused;
    return QByteArray::number(memory->Entries.size());
  });
  sim.AddHandler(Cmd::Read(MP::kDirectoryEntry), [memory, &state, refused](const QByteArray &c) -> TAnswer {
    const int n = EntryNumber(c);
    if (!state.ServiceMode || n < 0 || n >= memory->Entries.size()) return refused;
    const TSimEntry &e = memory->Entries[n];
    // An entry without ListedCount lists its lines; the empty entry lists 0.
    const int count = e.ListedCount >= 0 ? e.ListedCount : int(e.Lines.size());
    return QByteArray::number(e.Kind) + ';' + QByteArray::number(count) + ';' + e.Stamp;
  });
  sim.AddHandler(Cmd::Read(MP::kSelectEntry), [memory, &state, refused](const QByteArray &c) -> TAnswer {
    const int n = EntryNumber(c);
    if (!state.ServiceMode || n < 0 || n >= memory->Entries.size()) return refused;
    memory->Selected = n;
    // The line count restarts with each selection, so FailAfterLines is counted within one
    // selected entry.
    memory->LinesAnswered = 0;
    return QByteArray("OK");
  });
  sim.AddHandler(Cmd::Read(MP::kReadLine), [memory, &sim, &state, refused](const QByteArray &c) -> TAnswer {
    const int n = EntryNumber(c);
    if (!state.ServiceMode || memory->Selected < 0 || n < 0) return refused;
    // With FailAfterLines at 2, the first two answered reads succeed and every later read gets no
    // answer; reading the same line twice counts twice.
    if (memory->FailAfterLines >= 0 && memory->LinesAnswered >= memory->FailAfterLines) {
      // The hang-up waits for the command handling to finish.
      if (memory->Fault == TSimMemory::TFault::HangUp) QTimer::singleShot(0, &sim, [&sim] { sim.HangUp(); });
      return std::nullopt;
    }
    const QByteArrayList &lines = memory->Entries[memory->Selected].Lines;
    // A line past the end is refused and is not counted as answered.
    if (n >= lines.size()) return refused;
    ++memory->LinesAnswered;
    return lines[n];
  });
  sim.AddHandler(Cmd::Read(MP::kEndEntry), [memory, &state, refused](const QByteArray &c) -> TAnswer {
    if (!state.ServiceMode || c.size() != 4) return refused;
    // Without a selection, later line reads are refused.
    memory->Selected = -1;
    return QByteArray("OK");
  });
  sim.AddHandler(Cmd::kClearMemory, [memory, &state, refused](const QByteArray &) -> TAnswer {
    if (!state.ServiceMode) return refused;
    // Only Reset brings the entries back; the directory size reads 0 until then.
    memory->Entries.clear();
    memory->Selected = -1;
    return QByteArray("OK");
  });
}
