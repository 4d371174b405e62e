#pragma once
// Draws a remote object between the poses it was sent. State arrives every state interval
// (and a little irregularly), so drawing the newest pose makes the object step; instead
// each pose is kept with the time it arrived and the object is drawn `delay` seconds in the
// past, between the two poses around that moment. Past the newest pose it stays there (no
// guessing ahead); after a rest longer than `delay` the move starts from the rest; a jump longer than `snapDistance` (a teleport) is drawn at once.
// Only for drawing: the simulation keeps reading the ticks' values.
#include "engine/math/Quaternion.h"
#include "engine/math/Vector3.h"

#include <array>
#include <cstddef>

namespace engine::net {

class PoseInterpolator {
public:
    explicit PoseInterpolator(double delay = 0.05, float snapDistance = 4.0f) : delay_(delay), snap_(snapDistance) {}

    // A pose as received at `time` (seconds of any steady clock). A pose that arrives
    // earlier than the newest one is taken as arriving with it.
    void Push(double time, Vector3 position, Quaternion rotation);
    // Forgets every pose: the next one is drawn as it is.
    void Reset() { count_ = 0; }
    bool Empty() const { return count_ == 0; }
    // The pose to draw at `time`; false (and nothing written) before any pose arrived.
    bool Sample(double time, Vector3& position, Quaternion& rotation) const;

private:
    struct Pose {
        double time = 0;
        Vector3 position;
        Quaternion rotation = Quaternion::identity;
    };
    static constexpr size_t kPoses = 8;
    const Pose& At(size_t i) const { return poses_[(first_ + i) % kPoses]; } // 0: oldest
    void Append(const Pose& pose);

    double delay_;
    float snap_;
    std::array<Pose, kPoses> poses_{};
    size_t first_ = 0;
    size_t count_ = 0;
};

} // namespace engine::net
