/*
 * Keeps a ring of recent poses that Push fills through Append and Sample reads at a moment
 * `delay_` behind the asked time. Times in the ring never go backwards, which lets Sample stop at
 * the first pose later than that moment.
 */
#include "engine/net/PoseInterpolator.h"

#include <algorithm>

namespace engine::net {

void PoseInterpolator::Push(double time, Vector3 position, Quaternion rotation) {
    if (count_ > 0) {
        const Pose& newest = At(count_ - 1);
        time = std::max(time, newest.time);
        if ((position - newest.position).magnitude() > snap_) {
            count_ = 0;
        } else if (time - newest.time > delay_) {
            // After a rest the object starts moving from where it rested, not from
            // somewhere along a stretch as long as the rest.
            Pose rest = newest;
            // With a delay of 0.05, a pose at 1.00 followed by one at 2.00 adds a copy at 1.95, so
            // Sample(2.025) looks at 1.975 and draws the object halfway.
            rest.time = time - delay_;
            Append(rest);
        }
    }
    Append(Pose{time, position, rotation});
}

void PoseInterpolator::Append(const Pose& pose) {
    if (count_ == kPoses) {
        // A full ring gives up its oldest pose; the slot this frees is the one written next.
        first_ = (first_ + 1) % kPoses;
        --count_;
    }
    poses_[(first_ + count_) % kPoses] = pose;
    ++count_;
}

bool PoseInterpolator::Sample(double time, Vector3& position, Quaternion& rotation) const {
    if (count_ == 0) return false;
    const double at = time - delay_;
    const Pose* from = &At(0);
    if (at <= from->time) {
        position = from->position;
        rotation = from->rotation;
        return true;
    }
    for (size_t i = 1; i < count_; ++i) {
        const Pose& to = At(i);
        if (at < to.time) {
            double span = to.time - from->time;
            auto t = static_cast<float>(span > 0 ? (at - from->time) / span : 1.0);
            position = Vector3::Lerp(from->position, to.position, t);
            rotation = Quaternion::Slerp(from->rotation, to.rotation, t);
            return true;
        }
        from = &to;
    }
    position = from->position;
    rotation = from->rotation;
    return true;
}

} // namespace engine::net
