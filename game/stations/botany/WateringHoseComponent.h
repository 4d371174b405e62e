#pragma once
// The watering station's hose: a rope from a fixed base to the nozzle, simulated by every peer
// for itself (no networked state), its node count following the nozzle's distance. On the
// hose's state authority a leash watches the nozzle: carried or thrown more than 25 m
// (horizontally) from where it started, it is dropped and flown home. The hose's sound sits on
// the rope point nearest the listener.
#include "engine/core/Ref.h"
#include "engine/net/NetworkBehaviour.h"
#include "game/stations/conduits/RopeSimulation.h"

#include <memory>

class AuthorityHandler;
namespace engine::render {
class LineRenderer;
}
namespace engine {
class Transform;
}
namespace Orvane::Interactable {
class WateringHoseNozzlePickupable;
} // namespace Orvane::Interactable

namespace Orvane::Interactable {

class WateringHoseComponent : public engine::net::NetworkBehaviour {
    ENGINE_COMPONENT(WateringHoseComponent)
public:
    engine::Ref<engine::render::LineRenderer> lineRenderer;
    engine::Ref<engine::Transform> baseAttachment;
    engine::Ref<WateringHoseNozzlePickupable> nozzle;
    engine::Ref<engine::Transform> hoseSoundEmitter;
    float segmentLength = 0.2f;
    float maxLength = 12;
    int minNodes = 8;
    int maxNodes = 128;
    float autoTravelDuration = 1.5f;
    float gravityStrength = 10;
    float velocityDampen = 0.95f;
    float velocityMax = 1;
    float stiffness = 0.8f;
    int numIterations = 8;
    float maxHorizontalDistanceFromStart = 25;
    int environmentLayerMask = 0;

    // Nodes for a nozzle `distance` from the base.
    static int NodeCountFor(float distance, float segmentLength, float maxLength, int minNodes, int maxNodes);

    ::AuthorityHandler* AuthorityHandler();
    void SetVisible(bool visible);
    const Stations::RopeSimulation* Rope() const { return rope.get(); }
    engine::Vector3 NozzleStartingPosition() const { return nozzleStartingPosition; }
    // The rope frame and the leash, callable on their own.
    void RopeFrame();
    void Leash();

    void Awake() override;
    void LateUpdate() override;
    void FixedUpdateNetwork() override;
    void Reflect(engine::FieldVisitor& v) override;

private:
    engine::Vector3 NozzlePoint() const;
    std::unique_ptr<Stations::RopeSimulation> rope;
    engine::Ref<::AuthorityHandler> authorityHandler;
    engine::Vector3 nozzleStartingPosition{};
    bool isInitialized = false;
    bool didMarkHoseTraveling = false;
};

} // namespace Orvane::Interactable
