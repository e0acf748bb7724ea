#pragma once
// What the online display shows, driven by the bytes each 100 ms tick brings: the link
// state (0 no data, 1 lines arrive, 2 a names line has come), the sixteen slot codes and
// values, the silence countdown, and the texts of the status, name and value labels.
// The window copies the texts to its labels; tests feed bytes and read the texts.
#include "live/online_decoder.h"
#include <QByteArray>
#include <array>
#include <functional>

class TOnlineModel {
public:
  static constexpr int kSilenceTicks = 30; // 3 s without a complete line: "No data"

  TOnlineModel();

  // One tick while the window is the active window: the countdown, then every byte that
  // arrived since the last tick, in order.
  void Tick(const QByteArray &received);
  // The window has been inactive for 5 s: "Not Active" and "--" in every value box.
  void Inactive();
  // The line hung up: the status says so; codes and values stay.
  void LineLost();

  int LinkState() const { return linkState_; }
  const TSlotCodes &Codes() const { return codes_; }
  const TSlotValues &Values() const { return values_; }
  int Countdown() const { return countdown_; }
  const QByteArray &Pending() const { return assembler_.Pending(); }

  const QByteArray &Status() const { return status_; }
  const QByteArray &NameText(int slot) const { return names_[size_t(slot)]; }
  const QByteArray &ValueText(int slot) const { return valueTexts_[size_t(slot)]; }
  // Grows whenever a text changes, so the window redraws only then.
  int Revision() const { return revision_; }

  // Every values line and names line as it is decoded (recording, trend, vantorctl).
  std::function<void(const TSlotCodes &, const TSlotValues &)> OnValuesLine;
  std::function<void(const TSlotCodes &)> OnNamesLine;

private:
  void Line(const QByteArray &line, bool overlong);
  void SetStatus(const QByteArray &text);
  void ClearLabels();
  void RefreshNames();
  void RefreshValues();
  void SetText(QByteArray &label, const QByteArray &text);

  TLineAssembler assembler_;
  int linkState_ = 0;
  TSlotCodes codes_;
  TSlotValues values_ {};
  int countdown_ = 0;
  QByteArray status_;
  std::array<QByteArray, Online::kSlots> names_;
  std::array<QByteArray, Online::kSlots> valueTexts_;
  int revision_ = 0;
};
