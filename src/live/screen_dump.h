#pragma once
// The screen dump: a copy of the instrument's display memory, the decoding of one display
// row, and the reading of all 64 rows (optionally at the fast line speed, with the port
// brought back to the normal speed on every way out).
#include "live/screen_protocol.h"
#include "link/transfer_plan.h"
#include <QByteArray>
#include <array>
#include <cstdint>
#include <functional>

using TScreenRow = std::array<uint8_t, Screen::kRowBytes>;

// The display memory copy: 1920 bytes, all 0 (light) at the start.
class TScreenDump {
public:
  void Clear() { bytes_ = {}; }
  const TScreenRow &Row(int row) const { return bytes_[size_t(row)]; }
  void SetRow(int row, const TScreenRow &bytes) { bytes_[size_t(row)] = bytes; }
  // Pixel (x, y) of the 240 x 64 display is dark.
  bool Dark(int x, int y) const { return (bytes_[size_t(y)][size_t(x / 8)] >> (7 - x % 8)) & 1; }

private:
  std::array<TScreenRow, Screen::kHeight> bytes_ {};
};

// One "R951" answer: field c is characters 3c+1 .. 3c+3, read with ParseInt. A missing
// field (short answer) gives 0; a number outside 0..255 is no display byte and is stored
// as 0 (a light byte) rather than as a made-up pattern.
TScreenRow DecodeScreenRow(const QByteArray &answer);

// While it lives, the instrument and the port run at the fast line speed (when asked for);
// its end brings both back to 9600 baud, whatever way the reading is left.
class TScreenSpeed {
public:
  TScreenSpeed(TGlb &glb, bool fast);
  ~TScreenSpeed();
  TScreenSpeed(const TScreenSpeed &) = delete;
  TScreenSpeed &operator=(const TScreenSpeed &) = delete;
  // The link answered "R000" at the fast speed (always true at the normal speed).
  bool Ok() const { return ok_; }

private:
  TGlb &glb_;
  bool fast_;
  bool ok_ = true;
};

// Reads the display: Drain, ServiceLogin, (the fast speed), then "R951" + row for the 64
// rows. The copy is cleared first; each row is stored and reported to onRow as it arrives.
// NoAnswer when "R000" or a row went unanswered (ErrorText says so) or the reading was
// stopped (Abort); WrongAnswer when a row came in another shape (ErrorText names it);
// LoginFailed when the link's LoginDecides and the login went unanswered (nothing else is
// sent then). The rows read before stay in the copy.
TTransferOutcome ReadScreen(TGlb &glb, bool fast, TScreenDump &dump,
                            const std::function<void(int row)> &onRow = {});
