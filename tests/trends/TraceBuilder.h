// Bucketed traces written out by hand, as the journal's reader gives them back: a range cut
// into buckets, of which only those that hold samples are listed.
#pragma once

#include <optional>

#include "JournalSamples.h"

namespace windrel::trends::test {

using journal::SampleRange;
using journal::SampleSeries;

class TraceBuilder {
 public:
  // `buckets` buckets of `bucketLength` each from `from`.
  TraceBuilder(journal::Time from, int buckets, std::chrono::milliseconds bucketLength)
      : bucketLength_(bucketLength) {
    trace_.from = from;
    trace_.to = from + bucketLength * buckets;
    trace_.buckets = buckets;
  }

  // Bucket `index` (after every bucket added so far) with one sample of each value.
  TraceBuilder& Bucket(int index, double spindleSpeed, double traversePosition, double layer,
                       double row) {
    journal::SampleBucket& bucket = Add(index);
    Set(bucket, SampleSeries::SpindleSpeed, spindleSpeed);
    Set(bucket, SampleSeries::SpindlePosition, index * 10.0);
    Set(bucket, SampleSeries::Layer, layer);
    Set(bucket, SampleSeries::TraversePosition, traversePosition);
    Set(bucket, SampleSeries::TraverseSpeed, 30.0);
    Set(bucket, SampleSeries::CurrentRow, row);
    return *this;
  }

  // The last bucket added gets `range` for `series`, or a gap where it is none.
  TraceBuilder& With(SampleSeries series, std::optional<SampleRange> range) {
    trace_.filled.back().values[static_cast<std::size_t>(series)] = range;
    return *this;
  }

  journal::SampleTrace Build() const { return trace_; }
  journal::Time Start(int index) const { return trace_.from + bucketLength_ * index; }

 private:
  journal::SampleBucket& Add(int index) {
    journal::SampleBucket bucket;
    bucket.index = index;
    bucket.first = Start(index);
    bucket.last = Start(index);
    bucket.samples = 1;
    trace_.filled.push_back(bucket);
    return trace_.filled.back();
  }
  static void Set(journal::SampleBucket& bucket, SampleSeries series, double value) {
    bucket.values[static_cast<std::size_t>(series)] = SampleRange{value, value};
  }

  std::chrono::milliseconds bucketLength_;
  journal::SampleTrace trace_;
};

}  // namespace windrel::trends::test
