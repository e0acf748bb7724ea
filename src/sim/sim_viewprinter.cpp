// View tables (parameters 130 + page, closing 131) and printer tables (text lines 134 +
// line, closing 135; print tables 132 + table + part, closing 133; test print 202).
#include "common/text_helpers.h"
#include "link/command_set.h"
#include "sim/sim_instrument.h"
#include "tables/printer_protocol.h"
#include "tables/view_protocol.h"

namespace {
using TAnswer = TSimInstrument::TAnswer;
const QByteArray kRefused = "?";
const QByteArray kOk = kAcknowledgement;

// The two-digit indexes after the parameter number, each below its limit; -1 when not.
bool Indexes(const QByteArray &command, const QList<int> &limits, QList<int> &out) {
  // Takes one two-digit index per limit from position 4 onward; out is cleared first, and on false
  // it may still hold the indexes accepted before the failing one. With limits {a, b}, a command
  // ending "0201" gives {2, 1} when 2 < a and 1 < b.
  out.clear();
  for (int i = 0; i < limits.size(); ++i) {
    const QByteArray digits = command.mid(4 + 2 * i, 2);
    if (!IsDigits(digits, 2)) return false;
    const int value = digits.toInt();
    if (value >= limits[i]) return false;
    out << value;
  }
  return true;
}

// Eight fields of four characters, each a right-aligned integer; the instrument keeps the
// numbers and answers them in the same layout.
std::optional<QByteArray> Fields(const QByteArray &data) {
  // The data must be exactly eight width-four fields, each 0..255, and each is rewritten at width
  // four, so the stored text is built from the numbers rather than copied from the bytes received.
  constexpr int kFields = 8, kWidth = 4;
  if (!IsFixedFields(data, kFields, kWidth, IsIntegerField)) return std::nullopt;
  QByteArray out;
  for (int k = 0; k < kFields; ++k) {
    const int value = data.mid(k * kWidth, kWidth).trimmed().toInt();
    if (value < 0 || value > 255) return std::nullopt;
    out += IntToStrWidth(value, kWidth);
  }
  return out;
}

QByteArray FieldsOf(const QList<int> &values) {
  QByteArray out;
  for (int v : values) out += IntToStrWidth(v, 4);
  return out;
}

QByteArray Key(int parameter, const QList<int> &indexes) {
  // Keys the shared Indexed map: the parameter number, then each index as two zero-padded digits,
  // so Key(p, {2, 1}) is p followed by "0201".
  QByteArray key = QByteArray::number(parameter);
  for (int i : indexes) key += IntToStrZero(i, 2);
  return key;
}

// A closing write with its fixed value.
void AddClosing(TSimInstrument &sim, const QByteArray &command) {
  TSimState &state = sim.State;
  // Registered under the four-character head, but only the exact full command is taken and
  // remembered as the last closing write; any other tail is refused.
  sim.AddServiceHandler(command.left(4), [&state, command](const QByteArray &received) -> TAnswer {
    if (received != command) return kRefused;
    state.LastClosingWrite = received;
    return kOk;
  });
}

// A parameter read and written in 8 fields per index.
void AddFieldTable(TSimInstrument &sim, int parameter, const QList<int> &limits) {
  TSimState &state = sim.State;
  sim.AddServiceHandler(Cmd::Read(parameter),
                        [&state, parameter, limits](const QByteArray &command) -> TAnswer {
                          QList<int> indexes;
                          // A read must carry exactly two digits per index and nothing more; an
                          // entry never written answers eight fields of 255.
                          if (command.size() != 4 + 2 * limits.size() || !Indexes(command, limits, indexes))
                            return kRefused;
                          return state.Indexed.value(Key(parameter, indexes),
                                                     FieldsOf({255, 255, 255, 255, 255, 255, 255, 255}));
                        });
  sim.AddServiceHandler(Cmd::Write(parameter, {}),
                        [&state, parameter, limits](const QByteArray &command) -> TAnswer {
                          QList<int> indexes;
                          // The total length is not checked here: the field text is whatever
                          // follows the indexes, and Fields refuses it unless it forms the
                          // eight-field layout. A refusal leaves the stored entry unchanged.
                          if (!Indexes(command, limits, indexes)) return kRefused;
                          const std::optional<QByteArray> fields = Fields(command.mid(4 + 2 * limits.size()));
                          if (!fields) return kRefused;
                          state.Indexed[Key(parameter, indexes)] = *fields;
                          return kOk;
                        });
}
} // namespace

void RegisterViewPrinterHandlers(TSimInstrument &sim) {
  TSimState &state = sim.State;
  // Display pages: 1 TGas, O2, CO2, Lambda | TAir, CO, Eta, Qa; 2 the gases in ppm; 3 and 4
  // mg values; 5 and 6 gas tables.
  const QList<QList<int>> pages = {
      {1, 3, 10, 13, 0, 4, 12, 11},       {4, 5, 6, 7, 8, 14, 255, 255},
      {16, 17, 18, 19, 20, 21, 255, 255}, {22, 23, 24, 25, 26, 27, 255, 255},
      {0, 1, 2, 255, 255, 255, 255, 255}, {3, 4, 5, 255, 255, 255, 255, 255},
  };
  // Pages are keyed from index 0; pages below the count that are not seeded answer the 255
  // default.
  for (int p = 0; p < pages.size(); ++p) state.Indexed[Key(ViewWire::kPage, {p})] = FieldsOf(pages[p]);
  AddFieldTable(sim, ViewWire::kPage, {ViewWire::kPageCount});
  AddClosing(sim, Cmd::kCloseViewPage);

  // Print tables as the instrument keeps them (blank and separator lines as 254 and 253).
  const QList<int> once = {0,   1,   3,   4,   10, 12, 253, 255, 255, 255, 255, 255,
                           255, 255, 255, 255, 0,  1,  255, 255, 255, 255, 255, 255};
  const QList<int> cont = {1,   3,   4,   254, 255, 255, 255, 255, 255, 255, 255, 255,
                           255, 255, 255, 255, 0,   255, 255, 255, 255, 255, 255, 255};
  // Table 1 holds the cont layout and every other table the once layout; part p stores values p*8
  // to p*8+7 of it.
  for (int t = 0; t < PrinterWire::kTableCount; ++t)
    for (int p = 0; p < PrinterWire::kPartCount; ++p)
      state.Indexed[Key(PrinterWire::kTable, {t, p})] = FieldsOf((t == 1 ? cont : once).mid(p * 8, 8));
  AddFieldTable(sim, PrinterWire::kTable, {PrinterWire::kTableCount, PrinterWire::kPartCount});
  AddClosing(sim, Cmd::kClosePrintTable);

  const QByteArrayList lines = {"Heating service", "Main street 1", "", "", "Signature:", ""};
  // Six lines are seeded; a read of a later line below the count answers an empty text.
  for (int i = 0; i < lines.size(); ++i) state.Indexed[Key(PrinterWire::kTextLine, {i})] = lines[i];
  const QList<int> lineLimit = {PrinterWire::kTextLineCount};
  sim.AddServiceHandler(Cmd::Read(PrinterWire::kTextLine),
                        [&state, lineLimit](const QByteArray &command) -> TAnswer {
                          QList<int> index;
                          if (command.size() != 6 || !Indexes(command, lineLimit, index)) return kRefused;
                          return state.Indexed.value(Key(PrinterWire::kTextLine, index));
                        });
  sim.AddServiceHandler(
      Cmd::Write(PrinterWire::kTextLine, {}), [&state, lineLimit](const QByteArray &command) -> TAnswer {
        QList<int> index;
        if (!Indexes(command, lineLimit, index)) return kRefused;
        // The text is everything after the index digits, cut to the line length and stored with no
        // further check; a read answers it back as stored.
        state.Indexed[Key(PrinterWire::kTextLine, index)] = command.mid(6, PrinterWire::kTextLineLength);
        return kOk;
      });
  AddClosing(sim, Cmd::kClosePrinterLine);

  sim.AddServiceHandler(Cmd::kTestPrint, [&state](const QByteArray &command) -> TAnswer {
    // Only the bare command counts; each accepted one raises TestPrints, which tests can compare
    // with the prints they expect.
    if (command != Cmd::kTestPrint) return kRefused;
    ++state.TestPrints;
    return kOk;
  });
}
