#pragma once
// The simulated instrument's live side: its display (240 x 64, one bit per pixel, with
// readable text: the measured values and the clock), the line speed switch of the screen
// dump, and the online output that runs after "W904" until the next service login: a names
// line, then values lines whose values drift the way a burner's flue gas does.
#include "live/online_protocol.h"
#include "live/screen_protocol.h"
#include <QByteArray>
#include <QElapsedTimer>
#include <QObject>
#include <QRandomGenerator>
#include <QTimer>

class TSimInstrument;

class TSimLive : public QObject {
  Q_OBJECT
public:
  explicit TSimLive(TSimInstrument &sim);
  // The live side of a simulated instrument (every instrument has one).
  static TSimLive *Of(TSimInstrument &sim);

  // The instrument's line speed: 9600, or 115200 after "W90505" until "W90502". Answers
  // sent while the computer's port runs at another speed arrive as garbage.
  int Baud() const { return baud_; }

  // --- Display -------------------------------------------------------------------
  // 1920 bytes: 64 rows of 30, the most significant bit the leftmost pixel. A reading
  // takes a fresh picture when row 00 is asked for, so one reading is one picture.
  QByteArray Display() const { return display_; }
  // A fixed picture (tests); it is kept until UnfreezeDisplay.
  void FreezeDisplay(const QByteArray &bytes);
  void UnfreezeDisplay() { frozen_ = false; }
  // Draws the current values and clock into the display memory.
  void RenderDisplay();
  // A row answer: 30 fields of three digits.
  QByteArray RowAnswer(int row) const;

  // --- Online output ----------------------------------------------------------------
  bool OnlineRunning() const { return online_.isActive(); }
  // Milliseconds between values lines (1000 by default); 0 sends them back to back at
  // the instrument's line speed.
  void SetOnlinePeriod(int milliseconds);
  // A names line is sent again after this many values lines (0: only at the start).
  void SetNamesEvery(int lines) { namesEvery_ = lines; }
  // The codes the output sends: the online data set (parameter 142) when one was written,
  // otherwise a usual set.
  TSlotCodes OnlineCodes() const;
  // The current value of every quantity code 0..33 (empty for others).
  double Value(int code) const;
  // Moves the values one step on (each values line does it too).
  void Drift();
  QByteArray NamesLine() const;
  QByteArray ValuesLine() const;
  int ValuesLinesSent() const { return valuesLines_; }

private:
  void OnCommand(const QByteArray &command);
  void StartOnline();
  void StopOnline() { online_.stop(); }
  void OnlineTick();
  void SendLine(const QByteArray &line);
  QByteArray Garble(const QByteArray &line) const;
  void DrawText(int x, int y, const QByteArray &text, bool inverse);
  void SetPixel(int x, int y, bool dark);

  TSimInstrument &sim_;
  int baud_ = Screen::kSpeedNormalBaud;
  QByteArray display_;
  bool frozen_ = false;

  QTimer online_;
  int periodMs_ = 1000;
  int namesEvery_ = 20;
  int valuesLines_ = 0;
  int sinceNames_ = 0;
  QElapsedTimer streamClock_; // back to back: bytes allowed so far at the line speed
  qint64 streamBytes_ = 0;

  // The burner's state: the rest follows from it.
  QRandomGenerator random_ {4711};
  double o2_ = 5.8, tGas_ = 148.0, tAir_ = 21.3, co_ = 38.0, no_ = 52.0, draft_ = -0.12;
};
