// Adjustments: clock, backlight, flag word, NOx factor, mg unit, language.
#include "common/clock.h"
#include "link/command_set.h"
#include "sim/sim_instrument.h"
#include "tables/adjustments_protocol.h"

using namespace AdjustmentsWire;

namespace {
// The wall-clock fields as a count of seconds, whatever the time zone does to them.
qint64 WallSeconds(const QDateTime &t) { return QDateTime(t.date(), t.time(), Qt::UTC).toSecsSinceEpoch(); }
} // namespace

void RegisterAdjustmentHandlers(TSimInstrument &sim) {
  TSimState &state = sim.State;
  // Backlight 75 %, standby, key beep, pump auto, P damping "Fast", NOx factor 1.00,
  // mg / Nm3, German; bit 1 (not this program's) is set as well.
  state.Parameters[kBacklight] = "150";
  state.Parameters[kFlags] = "263";
  state.Parameters[kNox] = "100";
  state.Parameters[kMgUnit] = "0";
  state.Parameters[kLanguage] = "0";

  using TAnswer = TSimInstrument::TAnswer;
  const QByteArray refused = "?";
  sim.AddServiceHandler(Cmd::Read(kClock), [&sim, refused](const QByteArray &command) -> TAnswer {
    if (command.size() != 4) return refused;
    return sim.Clock().toString("yyMMddHHmmss").toLatin1();
  });
  sim.AddServiceHandler(Cmd::Write(kClock, {}), [&sim, refused](const QByteArray &command) -> TAnswer {
    const QByteArray data = command.mid(4);
    if (!IsDigits(data, kClockDigits)) return refused;
    const QDate date(2000 + data.mid(0, 2).toInt(), data.mid(2, 2).toInt(), data.mid(4, 2).toInt());
    const QTime time(data.mid(6, 2).toInt(), data.mid(8, 2).toInt(), data.mid(10, 2).toInt());
    if (!date.isValid() || !time.isValid()) return refused;
    const QDateTime written(date, time);
    sim.State.ClockOffsetSecs = WallSeconds(written) - WallSeconds(Now());
    return QByteArray(kAcknowledgement);
  });

  // Plain numbers: the instrument keeps the value, not the text ("050" reads back as 50).
  const struct {
    int parameter;
    int digits;
  } numbers[] = {{kBacklight, kBacklightDigits},
                 {kNox, kNoxDigits},
                 {kMgUnit, kMgUnitDigits},
                 {kLanguage, kLanguageDigits}};
  for (const auto &n : numbers)
    sim.AddServiceHandler(Cmd::Write(n.parameter, {}),
                          [&state, refused, n](const QByteArray &command) -> TAnswer {
                            const QByteArray data = command.mid(4);
                            if (!IsDigits(data, n.digits)) return refused;
                            state.Parameters[n.parameter] = QByteArray::number(data.toInt());
                            return QByteArray(kAcknowledgement);
                          });

  // Flag word: five digits of mask, five of word; only the bits in the mask change.
  sim.AddServiceHandler(Cmd::Write(kFlags, {}), [&state, refused](const QByteArray &command) -> TAnswer {
    const QByteArray data = command.mid(4);
    if (!IsDigits(data, kFlagMaskDigits + kFlagDigits)) return refused;
    const int mask = data.left(kFlagMaskDigits).toInt() & 0xFFFF;
    const int word = data.mid(kFlagMaskDigits).toInt() & 0xFFFF;
    const int old = state.Parameters.value(kFlags, "0").toInt();
    state.Parameters[kFlags] = QByteArray::number((old & ~mask) | (word & mask));
    return QByteArray(kAcknowledgement);
  });

  sim.AddServiceHandler(Cmd::Write(kClosing, {}), [&state, refused](const QByteArray &command) -> TAnswer {
    state.LastClosingWrite = command;
    return QByteArray(kAcknowledgement);
  });
}
