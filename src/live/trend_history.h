#pragma once
// The live trend's memory: at most one sample per 100 ms tick, kept for a bounded number of
// samples, and the points of one slot over the last minutes thinned to what a chart can
// draw quickly (the lowest and highest value of each time bucket, so peaks stay visible).
#include "live/online_protocol.h"
#include <QList>
#include <QPointF>
#include <vector>

class TTrendHistory {
public:
  // 10 minutes of 100 ms ticks.
  static constexpr int kDefaultCapacity = 6000;

  explicit TTrendHistory(int capacity = kDefaultCapacity);
  // A sample at this time (milliseconds); samples of other slots' quantities are dropped
  // when the codes change.
  void Add(qint64 msecs, const TSlotCodes &codes, const TSlotValues &values);
  void Clear();
  int Size() const { return size_; }
  int Capacity() const { return int(samples_.size()); }
  const TSlotCodes &Codes() const { return codes_; }

  // Points (x = seconds before now, negative; y = value) of one slot within the last
  // windowMs milliseconds, at most maxPoints of them.
  QList<QPointF> Points(int slot, qint64 nowMsecs, qint64 windowMsecs, int maxPoints) const;

private:
  struct TSample {
    qint64 msecs;
    TSlotValues values;
  };
  const TSample &At(int i) const { return samples_[size_t((first_ + i) % int(samples_.size()))]; }

  std::vector<TSample> samples_;
  int first_ = 0;
  int size_ = 0;
  TSlotCodes codes_ {};
};
