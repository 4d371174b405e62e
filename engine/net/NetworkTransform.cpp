#include "engine/net/NetworkTransform.h"

#include "engine/core/Transform.h"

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
    if (HasStateAuthority()) return;
    transform()->SetPositionAndRotation(Position, Rotation);
}

} // namespace engine::net
