/*
 * Keeps a fixed ring of samples. Add writes at (first_ + size_) % capacity until the ring is full,
 * then overwrites the oldest sample and advances first_, so At(0) is always the oldest and indexes
 * follow arrival order. A change of slot codes empties the ring. Points finds the first sample in
 * the time window by binary search, which assumes Add receives increasing times, and above
 * maxPoints it keeps each bucket's lowest and highest value.
 */
#include "live/trend_history.h"
#include <algorithm>

// A capacity below 1 becomes 1, so the modulo never divides by zero. Filling codes_ with
// kEmptyCode makes the first real codes start a fresh history.
TTrendHistory::TTrendHistory(int capacity) : samples_(size_t(std::max(1, capacity))) {
  codes_.fill(Online::kEmptyCode);
}

// Clear keeps codes_ and only forgets the samples.
void TTrendHistory::Clear() {
  first_ = 0;
  size_ = 0;
}

void TTrendHistory::Add(qint64 msecs, const TSlotCodes &codes, const TSlotValues &values) {
  if (codes != codes_) {
    Clear();
    codes_ = codes;
  }
  const int capacity = int(samples_.size());
  // Example with capacity 3 holding t1, t2 and t3 with first_ at 0: t4 overwrites index 0, first_
  // becomes 1, and At(0) is now t2.
  if (size_ == capacity) {
    samples_[size_t(first_)] = {msecs, values};
    first_ = (first_ + 1) % capacity;
  } else {
    samples_[size_t((first_ + size_) % capacity)] = {msecs, values};
    ++size_;
  }
}

QList<QPointF> TTrendHistory::Points(int slot, qint64 nowMsecs, qint64 windowMsecs, int maxPoints) const {
  QList<QPointF> points;
  if (slot < 0 || slot >= Online::kSlots || size_ == 0 || maxPoints < 2 || windowMsecs <= 0) return points;
  const qint64 from = nowMsecs - windowMsecs;
  // The first sample inside the window (samples are in time order).
  int lo = 0, hi = size_;
  while (lo < hi) {
    const int mid = (lo + hi) / 2;
    if (At(mid).msecs < from)
      lo = mid + 1;
    else
      hi = mid;
  }
  const int count = size_ - lo;
  if (count <= 0) return points;
  auto point = [&](int i) {
    const TSample &s = At(i);
    return QPointF(double(s.msecs - nowMsecs) / 1000.0, s.values[size_t(slot)]);
  };
  if (count <= maxPoints) {
    points.reserve(count);
    for (int i = lo; i < size_; ++i) points << point(i);
    return points;
  }
  // Buckets of equal sample count; each gives its lowest and highest sample in time order.
  const int buckets = maxPoints / 2;
  points.reserve(buckets * 2);
  for (int b = 0; b < buckets; ++b) {
    const int begin = lo + int(qint64(count) * b / buckets);
    const int end = lo + int(qint64(count) * (b + 1) / buckets);
    if (begin >= end) continue;
    int low = begin, high = begin;
    for (int i = begin + 1; i < end; ++i) {
      const double v = At(i).values[size_t(slot)];
      if (v < At(low).values[size_t(slot)]) low = i;
      if (v > At(high).values[size_t(slot)]) high = i;
    }
    points << point(std::min(low, high));
    if (low != high) points << point(std::max(low, high));
  }
  return points;
}
