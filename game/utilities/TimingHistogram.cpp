/*
 * Turns each duration into whole microseconds and updates the running figures at once, so the
 * queries read stored values and never walk the samples. Only the deque of recent samples is
 * bounded; the total, the extremes and the violation counts cover everything since the last reset.
 */
#include "game/utilities/TimingHistogram.h"

#include "engine/text/Format.h"
#include "engine/log/Log.h"
#include "engine/math/Mathf.h"

#include <limits>

namespace Orvane::Utilities {

int TimingHistogram::ToMicroseconds(double time) {
    // 0.0000012 s is 1.2 microseconds and gives 2.
    return engine::Mathf::CeilToInt(static_cast<float>(time * 1000.0 * 1000.0));
}

void TimingHistogram::RecordSample(double time) {
    int us = ToMicroseconds(time);
    // The comparison is strict and each threshold is tested alone: with thresholds 100, 200 and
    // 300, a sample of 200 raises only the first count.
    if (thresholds_)
        for (size_t i = 0; i < thresholds_->size(); ++i)
            if (us > (*thresholds_)[i]) ++thresholdViolationCounts_[i];
    microsecondSamples_.push_back(us);
    // Sample 101 pushes out the oldest one, while totalSamples_ goes on counting.
    if (static_cast<int>(microsecondSamples_.size()) > maxSamples_) microsecondSamples_.pop_front();
    // The first sample seeds all three figures; otherwise the initial 0 would remain as the
    // minimum.
    if (totalSamples_ == 0) {
        minSample_ = us;
        maxSample_ = us;
        runningAverageSample_ = static_cast<float>(us);
    } else if (us < minSample_) {
        minSample_ = us;
    } else if (us > maxSample_) {
        maxSample_ = us;
    } else {
        // New extremes stay out of the average; the divisor still counts them.
        runningAverageSample_ +=
            (static_cast<float>(us) - runningAverageSample_) / static_cast<float>(totalSamples_ + 1);
    }
    ++totalSamples_;
}

bool TimingHistogram::GetMicrosecondStats(int& minSample, int& maxSample, int& average) const {
    if (totalSamples_ == 0) {
        minSample = maxSample = average = 0;
        return false;
    }
    minSample = minSample_;
    maxSample = maxSample_;
    average = engine::Mathf::RoundToInt(runningAverageSample_);
    return true;
}

bool TimingHistogram::HasEnoughSamples() const { return totalSamples_ > 10; }

void TimingHistogram::SetThresholds(std::vector<int> thresholds) {
    // Sized before the move below empties the parameter. Both vectors must keep equal lengths,
    // because they are read with the same index.
    thresholdViolationCounts_.assign(thresholds.size(), 0);
    thresholds_ = std::move(thresholds);
}

void TimingHistogram::ResetSamples() {
    microsecondSamples_.clear();
    totalSamples_ = 0;
    runningAverageSample_ = 0.0f;
    minSample_ = 0;
    maxSample_ = 0;
    if (thresholds_) thresholdViolationCounts_.assign(thresholds_->size(), 0);
}

float TimingHistogram::GetViolationFactorMicroseconds(int threshold) const {
    const float total = static_cast<float>(totalSamples_);
    // Without samples every answer is 0 / 0.
    auto fraction = [&](int count) {
        return totalSamples_ == 0 ? std::numeric_limits<float>::quiet_NaN() : static_cast<float>(count) / total;
    };
    if (!thresholds_) return fraction(0);
    // Finds the threshold by exact value; 3 violations in 12 samples give 0.25.
    for (size_t i = 0; i < thresholds_->size(); ++i)
        if ((*thresholds_)[i] == threshold) return fraction(thresholdViolationCounts_[i]);
    engine::Debug::LogError(
        engine::Format("Passed invalid threshold: {0} to GetViolationFactorMicroseconds", threshold));
    return fraction(0);
}

} // namespace Orvane::Utilities
