/*
 * Holds the state behind the online display and updates it from each tick's bytes. Tick counts
 * down the silence and feeds each byte to the assembler. Each finished line goes to Line, which
 * moves the link state forward and decodes names or values. SetText changes a label only when its
 * text differs, and bumps revision_ when it does.
 */
#include "live/online_model.h"
#include "common/messages.h"
#include "live/online_texts.h"

TOnlineModel::TOnlineModel() {
  // Every slot starts empty until a names line assigns codes.
  codes_.fill(Online::kEmptyCode);
  status_ = StrTable(kTableNoData);
}

void TOnlineModel::SetText(QByteArray &label, const QByteArray &text) {
  // Unchanged text leaves revision_ as it is, so repeated ticks do not force redraws.
  if (label == text) return;
  label = text;
  ++revision_;
}

void TOnlineModel::SetStatus(const QByteArray &text) { SetText(status_, text); }

void TOnlineModel::ClearLabels() {
  for (int k = 0; k < Online::kSlots; ++k) {
    SetText(names_[size_t(k)], {});
    SetText(valueTexts_[size_t(k)], {});
  }
}

void TOnlineModel::RefreshNames() {
  for (int k = 0; k < Online::kSlots; ++k) SetText(names_[size_t(k)], SlotNameText(codes_[size_t(k)]));
}

void TOnlineModel::RefreshValues() {
  for (int k = 0; k < Online::kSlots; ++k)
    SetText(valueTexts_[size_t(k)], SlotValueText(codes_[size_t(k)], values_[size_t(k)]));
}

void TOnlineModel::Tick(const QByteArray &received) {
  // The countdown starts at 0, so ticks before the first line show "No data". kSilenceTicks = 30
  // ticks of 100 ms gives 3 s of silence before reverting.
  if (countdown_ > 0) --countdown_;
  if (countdown_ == 0) {
    linkState_ = 0;
    SetStatus(StrTable(kTableNoData));
    ClearLabels();
  }
  for (char c : received)
    if (assembler_.Add(c)) Line(assembler_.TakeLine(), assembler_.LastLineOverlong());
}

void TOnlineModel::Line(const QByteArray &line, bool overlong) {
  countdown_ = kSilenceTicks;
  if (linkState_ == 0) {
    linkState_ = 1;
    SetStatus(StrTable(kTableWait));
    RefreshNames();
  }
  // An overlong line still counts as activity: the countdown and the state change above have
  // already happened.
  if (overlong) return; // the instrument is talking, but this was no line of it
  if (IsNamesLine(line)) {
    const TSlotCodes before = codes_;
    DecodeNamesLine(line, codes_);
    // A value keeps its text only while its slot keeps its quantity: a stale number with
    // another quantity's unit would be wrong until the next values line.
    for (int k = 0; k < Online::kSlots; ++k)
      if (codes_[size_t(k)] != before[size_t(k)]) SetText(valueTexts_[size_t(k)], {});
    // State 2 is reached only after state 1, that is, once a names line follows the first line.
    if (linkState_ == 1) linkState_ = 2;
    SetStatus(StrMessage(kMessageActive));
    RefreshNames();
    if (OnNamesLine) OnNamesLine(codes_);
  } else {
    // Values are kept per slot position and shown with whatever codes are current.
    values_ = DecodeValuesLine(line);
    RefreshValues();
    if (OnValuesLine) OnValuesLine(codes_, values_);
  }
}

void TOnlineModel::Inactive() {
  SetStatus(StrMessage(kMessageNotActive));
  for (int k = 0; k < Online::kSlots; ++k) SetText(valueTexts_[size_t(k)], "--");
}

void TOnlineModel::LineLost() { SetStatus(StrMessage(kMessageLineLost)); }
