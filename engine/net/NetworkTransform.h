#pragma once
// Replicates an object's world position and rotation: the state authority writes its
// transform after each tick, the other peers place the object in the render step. On the
// wire the position goes to a millimetre within 1 km of the origin and the rotation as its
// three smallest components (about 0.1 degree). Remote peers draw the object between the
// poses they received (see PoseInterpolator.h), so it moves smoothly although state
// arrives every state interval; what the simulation reads stays the ticks' values.
#include "engine/math/Quaternion.h"
#include "engine/math/Vector3.h"
#include "engine/net/NetworkBehaviour.h"
#include "engine/net/Networked.h"
#include "engine/net/PoseInterpolator.h"
#include "engine/net/SimulationInterfaces.h"
#include "engine/net/WirePrecision.h"

namespace engine::net {

class NetworkTransform : public NetworkBehaviour, public IAfterTick {
    ENGINE_COMPONENT(NetworkTransform)

public:
    Networked<Vector3> Position{this, "Position", {}, PositionPrecision{}};
    Networked<Quaternion> Rotation{this, "Rotation", Quaternion::identity, RotationPrecision{}};

    // Moves the object at once on the state authority (and writes the pose).
    void Teleport(Vector3 position, Quaternion rotation);

    void Spawned() override;
    void AfterTick() override;
    void Render() override;

private:
    PoseInterpolator smoothing_;
    Vector3 received_;
    Quaternion receivedRotation_ = Quaternion::identity;
};

} // namespace engine::net
