/*
 * Keeps frames in a map keyed by their distance from the next sequence number due, so key 0 is the
 * frame whose turn it is. Push files a frame under its distance; Pop takes key 0 or reports it
 * lost, then moves every key down by one.
 */
#include "engine/voice/JitterBuffer.h"

#include <algorithm>

namespace engine::voice {

JitterBuffer::JitterBuffer(int delayFrames, int capacityFrames)
    : delay_(std::max(1, delayFrames)), capacity_(std::max(delayFrames + 1, capacityFrames)) {}

void JitterBuffer::Push(std::uint16_t sequence, std::vector<std::uint8_t> frame) {
    if (!playing_ && frames_.empty()) next_ = sequence;
    int ahead = Ahead(next_, sequence);
    if (!playing_ && ahead < 0) { // an earlier frame of the spurt that has not started yet
        std::map<int, std::vector<std::uint8_t>> moved;
        // If 10 was next and 8 arrives, `ahead` is -2, so the frame at key 0 moves to key 2 and 8
        // takes key 0.
        for (auto& [d, f] : frames_) moved[d - ahead] = std::move(f);
        frames_ = std::move(moved);
        next_ = sequence;
        ahead = 0;
    }
    if (ahead < 0 || frames_.count(ahead)) {
        ++dropped_; // too late, or a copy
        return;
    }
    if (ahead >= capacity_) { // far ahead: a new spurt
        frames_.clear();
        playing_ = false;
        next_ = sequence;
        ahead = 0;
    }
    frames_[ahead] = std::move(frame);
}

JitterBuffer::Result JitterBuffer::Pop(std::vector<std::uint8_t>& frame) {
    if (!playing_) {
        // The span counts, not the number of frames: with a delay of 3, keys 0 and 2 are enough to
        // start.
        if (frames_.empty() || frames_.rbegin()->first + 1 < delay_) return Result::Empty;
        playing_ = true;
    }
    if (frames_.empty()) {
        playing_ = false;
        return Result::Empty;
    }
    Result result = Result::Lost;
    auto first = frames_.begin();
    if (first->first == 0) {
        frame = std::move(first->second);
        frames_.erase(first);
        result = Result::Frame;
    }
    // Wraps from 65535 to 0, which Ahead allows for.
    ++next_;
    std::map<int, std::vector<std::uint8_t>> moved;
    for (auto& [d, f] : frames_) moved[d - 1] = std::move(f);
    frames_ = std::move(moved);
    return result;
}

} // namespace engine::voice
