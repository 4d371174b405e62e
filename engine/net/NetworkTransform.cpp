#include "engine/net/NetworkTransform.h"

#include "engine/core/Transform.h"
#include "engine/net/NetworkRunner.h"

namespace engine::net {

void NetworkTransform::Teleport(Vector3 position, Quaternion rotation) {
    if (!HasStateAuthority()) return;
    transform()->SetPositionAndRotation(position, rotation);
    Position = position;
    Rotation = rotation;
}

void NetworkTransform::Spawned() {
    if (HasStateAuthority()) {
        Position = transform()->position();
        Rotation = transform()->rotation();
    } else {
        transform()->SetPositionAndRotation(Position, Rotation);
    }
}

void NetworkTransform::AfterTick() {
    if (!HasStateAuthority()) return;
    Vector3 p = transform()->position();
    Quaternion r = transform()->rotation();
    if (!(Position.Get() == p)) Position = p;
    if (!(Rotation.Get() == r)) Rotation = r;
}

void NetworkTransform::Render() {
    if (HasStateAuthority()) {
        smoothing_.Reset();
        return;
    }
    // The render step's time on the runner's clock, so poses are timed as the frames are.
    const auto* runner = Runner();
    const double now = (static_cast<double>(runner->Tick()) + runner->LocalAlpha()) / runner->TickRate();
    Vector3 p = Position;
    Quaternion r = Rotation;
    // Exactly, not within the rotation's tolerance, so each step of a slow turn is drawn.
    const Quaternion& q = receivedRotation_;
    bool turned = r.x != q.x || r.y != q.y || r.z != q.z || r.w != q.w;
    if (smoothing_.Empty() || !(p == received_) || turned) {
        smoothing_.Push(now, p, r);
        received_ = p;
        receivedRotation_ = r;
    }
    if (smoothing_.Sample(now, p, r)) transform()->SetPositionAndRotation(p, r);
}

} // namespace engine::net
