#pragma once
// Orders one talker's frames by their 16-bit sequence number and hands them out one per
// 20 ms once `delayFrames` are waiting. A frame that arrives after its turn, or twice, is
// dropped; a missing one is reported as lost (the decoder conceals it). A talk spurt that
// ends leaves the buffer empty; the next one starts it again after the delay. A jump far
// ahead (a new spurt after a long pause) restarts the order.
#include <cstdint>
#include <map>
#include <optional>
#include <vector>

namespace engine::voice {

class JitterBuffer {
public:
    explicit JitterBuffer(int delayFrames = 3, int capacityFrames = 50);

    void Push(std::uint16_t sequence, std::vector<std::uint8_t> frame);

    enum class Result { Frame, Lost, Empty };
    // The next frame in order: Frame (with `frame` set), Lost (its turn came and it is not
    // here, later ones are), or Empty (nothing to play: not started, or the spurt ended).
    Result Pop(std::vector<std::uint8_t>& frame);

    bool Playing() const { return playing_; }
    size_t Waiting() const { return frames_.size(); }
    std::uint64_t dropped() const { return dropped_; }

private:
    // Signed distance from a to b on the 16-bit circle.
    static int Ahead(std::uint16_t a, std::uint16_t b) { return static_cast<std::int16_t>(static_cast<std::uint16_t>(b - a)); }

    int delay_;
    int capacity_;
    bool playing_ = false;
    std::uint16_t next_ = 0;
    std::map<int, std::vector<std::uint8_t>> frames_; // by distance from next_
    std::uint64_t dropped_ = 0;
};

} // namespace engine::voice
