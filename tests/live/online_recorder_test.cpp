// The CSV recording and the trend's bounded history.
#include "live/online_recorder.h"
#include "live/trend_history.h"
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {
// Starts every slot at Online::kEmptyCode, then writes the given codes into the first slots in
// order. For example, Codes({0, 13, 34}) fills slots 0 to 2 and leaves the rest empty, and
// Codes({}) leaves every slot empty.
TSlotCodes Codes(std::initializer_list<int> used) {
  TSlotCodes codes;
  codes.fill(Online::kEmptyCode);
  int k = 0;
  for (int code : used) codes[size_t(k++)] = code;
  return codes;
}
// The 250 ms part shows in the recorded time column as ".250".
const QDateTime kStamp(QDate(2026, 3, 1), QTime(10, 0, 0, 250));
} // namespace

TEST(OnlineRecorder, HeaderWhenTheSlotsChangeAndOnlyLinesWithSlots) {
  QTemporaryDir dir;
  const QString path = dir.filePath("r.csv");
  TOnlineRecorder recorder;
  ASSERT_TRUE(recorder.Start(path));
  TSlotValues values {};
  values[0] = 21.47;
  values[1] = 1.234;
  values[2] = -3;
  // A call with no slot in use still returns true but writes nothing, so 4 calls give 3 lines.
  EXPECT_TRUE(recorder.Record(kStamp, Codes({}), values)); // nothing in use: not recorded
  EXPECT_TRUE(recorder.Record(kStamp, Codes({0, 13, 34}), values));
  EXPECT_TRUE(recorder.Record(kStamp.addMSecs(1000), Codes({0, 13, 34}), values));
  EXPECT_TRUE(recorder.Record(kStamp.addMSecs(2000), Codes({4}), values));
  // Header lines are not counted, only the three values lines.
  EXPECT_EQ(recorder.LinesWritten(), 3);
  recorder.Stop();
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  // Expected file: a UTF-8 byte-order mark, CRLF line ends, and a header only where the slot codes
  // change. The same 21.47 in slot 0 is written as 21.5 under TAir but as 21 under CO, so rounding
  // follows the quantity, not the slot.
  EXPECT_EQ(file.readAll(), "\xEF\xBB\xBF"
                            "Time,TAir [\xC2\xB0"
                            "C],Lmbda\r\n"
                            "2026-03-01 10:00:00.250,21.5,1.23\r\n"
                            "2026-03-01 10:00:01.250,21.5,1.23\r\n"
                            "Time,CO [ppm]\r\n"
                            "2026-03-01 10:00:02.250,21\r\n");
}

TEST(OnlineRecorder, AFailedWriteStopsTheRecordingAndSaysWhy) {
  TOnlineRecorder recorder;
  // /dev/full opens, but every write to it fails, so the first Record must fail. Where the device
  // is absent, the test is skipped.
  if (!recorder.Start("/dev/full")) GTEST_SKIP() << "no /dev/full";
  EXPECT_FALSE(recorder.Record(kStamp, Codes({3}), TSlotValues {}));
  EXPECT_FALSE(recorder.Recording());
  EXPECT_FALSE(recorder.LastError.isEmpty());
  QTemporaryDir dir;
  // Start fails on a directory that does not exist, and LastError says why.
  EXPECT_FALSE(recorder.Start(dir.filePath("missing/r.csv")));
  EXPECT_FALSE(recorder.LastError.isEmpty());
}

TEST(TrendHistory, BoundedAndThinnedWithPeaksKept) {
  // Capacity 100, fed with 250 samples 100 ms apart. Sample 230 is a spike of 1000 among values 0
  // to 6.
  TTrendHistory history(100);
  TSlotValues values {};
  for (int i = 0; i < 250; ++i) {
    values[0] = i == 230 ? 1000.0 : double(i % 7);
    history.Add(qint64(i) * 100, Codes({3}), values);
  }
  // Only the newest 100 of the 250 samples remain.
  EXPECT_EQ(history.Size(), 100);
  const QList<QPointF> all = history.Points(0, 24900, 60000, 1000);
  ASSERT_EQ(all.size(), 100); // only what is kept
  // x is in seconds before the given time 24900. The oldest kept sample is number 150 at 15000 ms,
  // so (15000 - 24900) / 1000 = -9.9, and the newest, at 24900, gives 0.
  EXPECT_NEAR(all.first().x(), -9.9, 1e-9);
  EXPECT_DOUBLE_EQ(all.last().x(), 0.0);
  // Asked for at most 20 points: the thinned list must still hold the spike and keep x strictly
  // rising.
  const QList<QPointF> thin = history.Points(0, 24900, 60000, 20);
  EXPECT_LE(thin.size(), 20);
  EXPECT_TRUE(std::any_of(thin.begin(), thin.end(), [](const QPointF &p) { return p.y() == 1000.0; }));
  for (int i = 1; i < thin.size(); ++i) EXPECT_LT(thin[i - 1].x(), thin[i].x());
  // Only the last second.
  EXPECT_EQ(history.Points(0, 24900, 1000, 1000).size(), 11);
  // Other quantities in the slots: the old samples no longer belong to them.
  history.Add(25000, Codes({4}), values);
  // A sample whose slots hold other codes drops all earlier samples.
  EXPECT_EQ(history.Size(), 1);
}
