/*
 * Casts a ray or a sphere along the object's forward axis on demand and answers whether the
 * contact has lasted long enough. Update turns the latest probe result into elapsed time, which
 * IsTriggered compares with MinTime.
 */
#include "game/player/PlayerSensor.h"

#include "engine/core/FieldCodecs.h"
#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/physics/Physics.h"

namespace Orvane::Player {

bool PlayerSensor::IsTriggered(engine::physics::RaycastHit& hit) {
    float now = engine::Time::time();
    if (probed && lastCacheTime == now && lastCheckPassed && passTime >= MinTime) {
        hit = lastHitInfo;
        return true;
    }
    probed = true;
    lastCacheTime = now;
    engine::Transform* t = transform();
    engine::physics::RaycastHit result;
    using QTI = engine::physics::QueryTriggerInteraction;
    if (Type == SensorType::SphereCast)
        lastCheckPassed =
            engine::physics::Physics::SphereCast(t->position(), Radius, t->forward(), result, Distance, Mask, QTI::Ignore);
    else
        lastCheckPassed = engine::physics::Physics::Raycast(t->position(), t->forward(), result, Distance, Mask, QTI::Ignore);
    lastHitInfo = lastCheckPassed ? result : engine::physics::RaycastHit{};
    // The hit is handed out even while the answer is still false: with MinTime 0.5 and passTime
    // 0.3 it holds the contact. After a miss it is an empty RaycastHit.
    hit = lastHitInfo;
    return lastCheckPassed && passTime >= MinTime;
}

void PlayerSensor::Update() {
    if (lastCheckPassed)
        passTime += engine::Time::deltaTime();
    else
        passTime = 0;
}

void PlayerSensor::Reflect(engine::FieldVisitor& v) {
    v("Type", Type);
    v("Distance", Distance);
    v("Radius", Radius);
    v("Mask", Mask);
    v("MinTime", MinTime);
}

} // namespace Orvane::Player
