#pragma once
// The view tables on the wire, shared by the model and the simulated instrument.
//
// 130 one display page per command: "R130" + page (two digits) answers 8 fields of 4
// characters, "W130" + page + the 8 fields (each right-aligned in 4 characters) writes it;
// every page written is closed with "W1319875" (parameter 131, value 9875).
#include "tables/answer_shapes.h"

namespace ViewWire {
inline constexpr int kPage = 130;
inline constexpr int kClosing = 131;

inline constexpr int kPageCount = 6;
inline constexpr int kSlotCount = 8;
inline constexpr int kFieldWidth = 4;
inline constexpr int kPageDigits = 2;
inline constexpr int kAnswerLength = kSlotCount * kFieldWidth;

// A page answer: one to eight whole right-aligned integer fields (the slots an answer
// leaves out read as 0).
inline bool IsPageAnswer(QByteArrayView answer) {
  return !answer.isEmpty() && answer.size() % kFieldWidth == 0 &&
         IsFixedFields(answer, int(answer.size() / kFieldWidth), kFieldWidth, IsIntegerField) &&
         answer.size() <= kAnswerLength;
}
} // namespace ViewWire
