#pragma once
// Durations recorded in microseconds against optional thresholds: minimum, maximum, a
// running average, the most recent samples and how often each threshold was exceeded.
// One thread only.
#include <deque>
#include <optional>
#include <vector>

namespace Orvane::Utilities {

class TimingHistogram {
public:
    // Seconds to whole microseconds, rounded up (in single precision).
    static int ToMicroseconds(double time);

    void RecordSample(double time);
    // False (all three 0) before the first sample; the average is rounded to the nearest
    // whole number, halves to the even neighbour.
    bool GetMicrosecondStats(int& minSample, int& maxSample, int& average) const;
    // More than 10 samples recorded.
    bool HasEnoughSamples() const;
    // Keeps the thresholds (microseconds) and starts their violation counts at zero.
    void SetThresholds(std::vector<int> thresholds);
    // Back to a new histogram's state; the thresholds stay set.
    void ResetSamples();
    // The fraction of samples above `threshold` (not a number before the first sample).
    float GetViolationFactorMicroseconds(int threshold) const;

    const std::deque<int>& microsecondSamples() const { return microsecondSamples_; }
    int totalSamples() const { return totalSamples_; }
    int maxSamples() const { return maxSamples_; }
    float runningAverageSample() const { return runningAverageSample_; }
    const std::vector<int>& thresholdViolationCounts() const { return thresholdViolationCounts_; }

private:
    std::deque<int> microsecondSamples_;
    int totalSamples_ = 0;
    int maxSamples_ = 100;
    int minSample_ = 0;
    int maxSample_ = 0;
    float runningAverageSample_ = 0.0f;
    std::optional<std::vector<int>> thresholds_;
    std::vector<int> thresholdViolationCounts_;
};

} // namespace Orvane::Utilities
