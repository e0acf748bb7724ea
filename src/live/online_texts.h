#pragma once
// Items of the message tables the live views show.
inline constexpr int kTableOnline = 3;      // StrTable: "Online"
inline constexpr int kTableWait = 4;        // StrTable: "Wait..."
inline constexpr int kTableNoData = 5;      // StrTable: "No data"
inline constexpr int kMessageActive = 6;    // StrMessage: "Active"
inline constexpr int kMessageNotActive = 7; // StrMessage: "Not Active"
inline constexpr int kMessageLineLost = 10; // StrMessage: "Line lost"
inline constexpr int kErrorNoAnswer = 18;   // StrError: "No answer from Instrument"
