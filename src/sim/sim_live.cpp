// The live side of the simulated instrument: display rows ("R951"), the line speed switch
// ("W90505", "W90502") and the online output (after "W904", until the next login).
#include "sim/sim_live.h"
#include "common/text_helpers.h"
#include "link/command_set.h"
#include "live/online_quantities.h"
#include "sim/sim_font.h"
#include "sim/sim_instrument.h"
#include <QTime>
#include <cmath>

namespace {
constexpr int kBackToBackPollMs = 5;
constexpr double kO2Air = 20.9;
constexpr double kCo2Max = 11.7; // natural gas

double Clip(double value, double low, double high) { return qBound(low, value, high); }

// The default slots when no online data set was written: the values of a combustion test.
constexpr TSlotCodes kDefaultCodes = {0, 1, 3, 10, 4, 5, 14, 13, 12, 11, 2, 15, 255, 255, 255, 255};
} // namespace

TSimLive::TSimLive(TSimInstrument &sim) : QObject(&sim), sim_(sim) {
  setObjectName("TSimLive");
  display_ = QByteArray(Screen::kBytes, '\0');
  online_.setParent(this); // runs in the instrument's thread
  online_.setTimerType(Qt::PreciseTimer);
  connect(&online_, &QTimer::timeout, this, &TSimLive::OnlineTick);
  connect(&sim, &TSimInstrument::CommandArrived, this, &TSimLive::OnCommand);

  using TAnswer = TSimInstrument::TAnswer;
  sim.AddServiceHandler("R" + QByteArray::number(Screen::kReadRow),
                        [this](const QByteArray &command) -> TAnswer {
                          const QByteArray rowText = command.mid(4);
                          bool ok = false;
                          const int row = rowText.toInt(&ok);
                          if (rowText.size() != 2 || !ok || row < 0 || row >= Screen::kHeight)
                            return QByteArray("?");
                          if (row == 0 && !frozen_) RenderDisplay();
                          return RowAnswer(row);
                        });
  // The speed switch is not answered: the instrument changes speed at once.
  sim.AddHandler(Cmd::kSpeedFast, [this](const QByteArray &) -> TAnswer {
    baud_ = Screen::kSpeedFastBaud;
    if (sim_.BaudPacing() > 0) sim_.SetBaudPacing(baud_);
    return std::nullopt;
  });
  sim.AddHandler(Cmd::kSpeedNormal, [this](const QByteArray &) -> TAnswer {
    baud_ = Screen::kSpeedNormalBaud;
    if (sim_.BaudPacing() > 0) sim_.SetBaudPacing(baud_);
    return std::nullopt;
  });
  sim.SetAnswerFilter([this](const QByteArray &line) { return Garble(line); });
}

TSimLive *TSimLive::Of(TSimInstrument &sim) { return sim.findChild<TSimLive *>("TSimLive"); }

// At the wrong speed the receiver sees a few framing-error bytes for a burst of fast bytes,
// or two bytes of rubbish for each slow one; never a CR. Only the pair of speeds this side
// switches between is judged: other speeds (the bootloader's) belong to other handlers.
QByteArray TSimLive::Garble(const QByteArray &line) const {
  const int computer = sim_.ComputerBaud();
  const bool mismatch = baud_ == Screen::kSpeedFastBaud ? computer != Screen::kSpeedFastBaud
                                                        : computer == Screen::kSpeedFastBaud;
  if (computer == 0 || !mismatch) return line;
  if (baud_ > computer) return QByteArray(qMax<qsizetype>(1, line.size() / 12), char(0xF8));
  QByteArray rubbish;
  for (qsizetype i = 0; i < line.size(); ++i) rubbish += QByteArray("\x80\x00", 2);
  return rubbish;
}

// --- Display ---------------------------------------------------------------------------

void TSimLive::FreezeDisplay(const QByteArray &bytes) {
  sim_.RunInSimThread([this, bytes] {
    display_ = bytes.leftJustified(Screen::kBytes, '\0', true);
    frozen_ = true;
  });
}

QByteArray TSimLive::RowAnswer(int row) const {
  QByteArray answer;
  for (int c = 0; c < Screen::kRowBytes; ++c)
    answer += IntToStrZero(uint8_t(display_[row * Screen::kRowBytes + c]), Screen::kFieldWidth);
  return answer;
}

void TSimLive::SetPixel(int x, int y, bool dark) {
  if (x < 0 || x >= Screen::kWidth || y < 0 || y >= Screen::kHeight) return;
  char &byte = display_[y * Screen::kRowBytes + x / 8];
  const char bit = char(0x80 >> (x % 8));
  byte = dark ? char(byte | bit) : char(byte & ~bit);
}

// Characters in cells of 6 x 8 pixels; inverse text is light on a dark bar.
void TSimLive::DrawText(int x, int y, const QByteArray &text, bool inverse) {
  for (unsigned char c : text) {
    const auto glyph = SimGlyph(c);
    for (int col = 0; col < 6; ++col)
      for (int r = 0; r < 8; ++r) {
        const bool ink = col < 5 && r < 7 && ((glyph[size_t(col)] >> r) & 1);
        SetPixel(x + col, y + r, ink != inverse);
      }
    x += 6;
  }
}

void TSimLive::RenderDisplay() {
  display_.fill('\0');
  // Title bar with the clock, then two columns of six values each.
  for (int y = 0; y < 9; ++y)
    for (int x = 0; x < Screen::kWidth; ++x) SetPixel(x, y, true);
  DrawText(2, 1, "QMR VANTOR NT", true);
  DrawText(Screen::kWidth - 2 - 8 * 6, 1, sim_.Clock().time().toString("HH:mm:ss").toLatin1(), true);
  const TSlotCodes codes = OnlineCodes();
  int shown = 0;
  for (int code : codes) {
    const TOnlineQuantity *q = OnlineQuantity(code);
    if (!q || shown >= 12) continue;
    const QByteArray number = FloatToStrFixed(Value(code), 7, q->Decimals).replace(',', '.');
    const QByteArray text = QByteArray(q->Name).leftJustified(6, ' ', true) + number + ' ' + q->Unit;
    DrawText(2 + (shown / 6) * 120, 11 + (shown % 6) * 9, text, false);
    ++shown;
  }
  for (int x = 0; x < Screen::kWidth; ++x) SetPixel(x, Screen::kHeight - 1, true);
}

// --- Online output -----------------------------------------------------------------------

void TSimLive::OnCommand(const QByteArray &command) {
  if (command == Cmd::kEndExchange)
    StartOnline();
  else if (command == Cmd::kServiceLogin)
    StopOnline();
}

void TSimLive::SetOnlinePeriod(int milliseconds) {
  sim_.RunInSimThread([this, milliseconds] {
    periodMs_ = qMax(0, milliseconds);
    if (online_.isActive()) StartOnline();
  });
}

void TSimLive::StartOnline() {
  sinceNames_ = 0;
  streamBytes_ = 0;
  streamClock_.start();
  // Running before the names line goes out: whoever reads that line may ask at once.
  online_.start(periodMs_ > 0 ? periodMs_ : kBackToBackPollMs);
  SendLine(NamesLine());
}

void TSimLive::OnlineTick() {
  if (!sim_.IsValid()) { // hung up
    online_.stop();
    return;
  }
  auto sendOne = [this] {
    if (namesEvery_ > 0 && sinceNames_ >= namesEvery_) {
      sinceNames_ = 0;
      SendLine(NamesLine());
      return;
    }
    Drift();
    SendLine(ValuesLine());
    ++valuesLines_;
    ++sinceNames_;
  };
  if (periodMs_ > 0) {
    sendOne();
    return;
  }
  // Back to back: as many lines as the line speed has carried since the start, plus one
  // in flight, so the wire never rests.
  const qint64 budget = streamClock_.nsecsElapsed() * baud_ / 10 / 1'000'000'000;
  while (streamBytes_ <= budget && online_.isActive()) sendOne();
}

void TSimLive::SendLine(const QByteArray &line) {
  const QByteArray wire = line + Cmd::kCR;
  streamBytes_ += wire.size();
  sim_.Inject(Garble(wire));
}

TSlotCodes TSimLive::OnlineCodes() const {
  const QByteArray set = sim_.State.Parameters.value(Online::kDataSetParameter);
  if (set.size() < Online::kSlots * Online::kDataSetFieldWidth) return kDefaultCodes;
  TSlotCodes codes {};
  for (int k = 0; k < Online::kSlots; ++k) {
    const int code = ParseInt(set.mid(k * Online::kDataSetFieldWidth, Online::kDataSetFieldWidth));
    codes[size_t(k)] = OnlineQuantity(code) ? code : Online::kEmptyCode;
  }
  return codes;
}

QByteArray TSimLive::NamesLine() const {
  QByteArray line(1, Online::kNamesMark);
  const TSlotCodes codes = OnlineCodes();
  for (int k = 0; k < Online::kSlots; ++k) {
    if (k > 0) line += Online::kSeparator;
    if (codes[size_t(k)] != Online::kEmptyCode) line += QByteArray::number(codes[size_t(k)]);
  }
  return line;
}

QByteArray TSimLive::ValuesLine() const {
  QByteArray line;
  const TSlotCodes codes = OnlineCodes();
  for (int k = 0; k < Online::kSlots; ++k) {
    if (k > 0) line += Online::kSeparator;
    if (const TOnlineQuantity *q = OnlineQuantity(codes[size_t(k)]))
      line += QByteArray::number(Value(codes[size_t(k)]), 'f', q->Decimals);
  }
  return line;
}

void TSimLive::Drift() {
  // Each state value wanders around its working point and is pulled back to it.
  auto walk = [this](double &x, double mean, double pull, double step) {
    x += pull * (mean - x) + step * (random_.generateDouble() * 2 - 1);
  };
  walk(o2_, 5.8, 0.05, 0.15);
  walk(tGas_, 148.0, 0.05, 1.2);
  walk(tAir_, 21.3, 0.02, 0.05);
  walk(co_, 38.0, 0.08, 4.0);
  walk(no_, 52.0, 0.05, 1.5);
  walk(draft_, -0.12, 0.1, 0.01);
  o2_ = Clip(o2_, 2.0, 12.0);
  co_ = Clip(co_, 0.0, 400.0);
  no_ = Clip(no_, 0.0, 300.0);
}

double TSimLive::Value(int code) const {
  const double lambda = kO2Air / (kO2Air - o2_);
  const double no2 = std::round(no_ * 0.04);
  const double nox = no_ + no2;                                        // NO + NO2 in ppm
  const double qa = (tGas_ - tAir_) * (0.66 / (kO2Air - o2_) + 0.009); // flue gas loss in %
  // ppm of the six gases CO, NO, SO2, NO2, H2S, NOx and their mg/m3 factors.
  const double ppm[6] = {co_, no_, 0.0, no2, 0.0, nox};
  const double mgFactor[6] = {1.25, 1.34, 2.86, 2.05, 1.52, 2.05};
  const double toReference = (kO2Air - 3.0) / (kO2Air - o2_); // referred to 3 % O2
  switch (code) {
  case 0: return tAir_;
  case 1: return tGas_;
  case 2: return draft_;
  case 3: return o2_;
  case 4: return co_;
  case 5: return no_;
  case 6: return 0.0;
  case 7: return no2;
  case 8: return 0.0;
  case 9: return 0.0;
  case 10: return kCo2Max * (kO2Air - o2_) / kO2Air;
  case 11: return qa;
  case 12: return 100.0 - qa;
  case 13: return lambda;
  case 14: return nox;
  case 15: return 55.0 - 0.8 * (o2_ - 5.8);
  default: break;
  }
  if (code >= 16 && code <= 21) return ppm[code - 16] * mgFactor[code - 16];
  if (code >= 22 && code <= 27) return ppm[code - 22] * mgFactor[code - 22] * toReference;
  if (code >= 28 && code <= 33) return ppm[code - 28] * lambda;
  return 0.0;
}

void RegisterLiveHandlers(TSimInstrument &sim) { new TSimLive(sim); }
