#pragma once
// The cable between a conduit's two plugs. Every peer simulates it locally as a rope and draws
// it as a line; the cable's sound sits at the rope point nearest the listener. On the wire's
// state authority (normally whoever last picked up a plug) each tick checks for a break: a
// cable pulled across an obstacle, or a plug fallen out of the world, drops the held plugs and
// flies every unslotted plug back home. Plugs held on other peers are reached through their
// RPCs, which they honour only from the wire's state authority.
//
// The connect-conduit wire also carries charge: while charged it shocks any ape touching the
// cable but those holding its plugs, then spares that ape for a short cooldown; an ape who
// lets go of a live plug is spared the same way.
#include "engine/core/EventList.h"
#include "engine/core/Ref.h"
#include "engine/net/NetworkBehaviour.h"
#include "engine/net/NetworkId.h"
#include "engine/net/NetworkLinkedList.h"
#include "engine/net/Networked.h"
#include "engine/physics/RaycastHit.h"
#include "game/interactable/pickupable/TaskItems.h"
#include "game/stations/conduits/RopeSimulation.h"
#include "game/stations/conduits/WireBreakProbe.h"

#include <array>
#include <memory>
#include <tuple>
#include <vector>

class AuthorityHandler;
namespace engine {
class Transform;
} // namespace engine
namespace engine::physics {
class Collider;
} // namespace engine::physics
namespace engine::render {
class LineRenderer;
}
namespace KestrumGames::Atoms {
class FloatAtomVariable;
}

namespace Orvane::Stations {

class BaseConduitWireComponent : public engine::net::NetworkBehaviour, public Orvane::Interactable::IConduitWire {
    ENGINE_COMPONENT(BaseConduitWireComponent)
public:
    engine::Ref<engine::render::LineRenderer> LineRenderer;
    // Exactly two: the start plug, then the end plug.
    std::vector<engine::Ref<Orvane::Interactable::BaseConduitPlugPickupable>> Plugs;
    std::vector<engine::Ref<engine::physics::Collider>> IgnoreBreakingColliders;
    engine::Ref<engine::Transform> BreakingStartPlugPosition, BreakingEndPlugPosition;
    float BreakingWidthBuffer = 2;
    float BreakingPlugDistanceBuffer = 1;
    float BreakingPlugTravelDuration = 0.5f;
    bool UsePBDRopePhysics = true;
    int TotalNodes = 40;
    float GravityStrength = 10;
    // Lowest height of the wire's own transform; a plug at or below it breaks the wire.
    float MinYValue = -3.3f;
    float VelocityDampen = 0.95f;
    float Stiffness = 0.8f;
    float VelocityMax = 1;
    float ConstraintDistBuffer = 1;
    int NumIterations = 10;
    int EnvironmentLayerMask = 0;
    bool DebugDrawGizmos = true;
    engine::Ref<engine::Transform> wireSoundEmitter;

    ::AuthorityHandler* AuthorityHandler();
    Orvane::Interactable::BaseConduitPlugPickupable* StartPlug() const override;
    Orvane::Interactable::BaseConduitPlugPickupable* EndPlug() const override;
    bool IsBeingCarried() const;
    void SetPredictivePlugTransforms(std::vector<Orvane::Interactable::PredictivePlugEnd> ends) override;
    void SetPredictivePlugs(std::vector<Orvane::Interactable::PredictivePlugEnd> ends) { SetPredictivePlugTransforms(std::move(ends)); }
    void ClearPredictivePlugs() override { predictivePlugTransforms.clear(); }
    bool HasPredictivePlugs() const { return !predictivePlugTransforms.empty(); }
    engine::Vector3 GetStartPosition() const;
    engine::Vector3 GetEndPosition() const;
    float GetNodeDistance(engine::Vector3 start, engine::Vector3 end) const;
    engine::Vector3 GetNearestPointOnWire(engine::Vector3 point) const;
    const RopeSimulation* Rope() const { return rope.get(); }
    bool IsWireBreakTraveling() const { return isWireBreakTraveling; }

    // The frame's rope step (simulate, draw, place sound and transform).
    void RopeFrame();
    void SimulateNodes(float dt);
    // The authority's check; true when it broke the wire.
    bool HandleWireBreakCheck();
    void WireBreak();

    void Awake() override;
    void LateUpdate() override;
    void FixedUpdateNetwork() override;
    void Reflect(engine::FieldVisitor& v) override;

protected:
    // The drawn line (the rope's nodes when there is no line renderer).
    std::vector<engine::Vector3> DrawnPoints() const;
    std::array<engine::physics::RaycastHit, 24> raycastHits{};

private:
    engine::Vector3 EndPosition(Orvane::Interactable::BaseConduitPlugPickupable* plug, size_t predictiveIndex) const;
    void DrawNodes();
    void PlaceTransform();
    void TravelHome(Orvane::Interactable::BaseConduitPlugPickupable* plug, engine::Transform* home);

    std::unique_ptr<RopeSimulation> rope;
    WireBreakProbe breakProbe;
    std::vector<Orvane::Interactable::PredictivePlugEnd> predictivePlugTransforms;
    engine::Ref<::AuthorityHandler> authorityHandler;
    bool isInitialized = false;
    bool hasSimulatedNodesForWireBreakCheck = false;
    bool startCollisionCheck = false;
    bool isWireBreakTraveling = false;
};

struct PlayerCooldownData {
    // The ape's network object.
    engine::net::NetworkId Id;
    // Seconds left.
    float Time = 0;
    friend bool operator==(const PlayerCooldownData&, const PlayerCooldownData&) = default;
    static constexpr auto NetworkFields() { return std::tuple{&PlayerCooldownData::Id, &PlayerCooldownData::Time}; }
};

class ConnectConduitWireComponent : public BaseConduitWireComponent {
    ENGINE_COMPONENT(ConnectConduitWireComponent)
public:
    static constexpr int kMaxCooldowns = 12;
    engine::net::Networked<bool> IsCharged{this, "IsCharged", false, &ConnectConduitWireComponent::OnChargedChanged};
    engine::net::NetworkLinkedList<PlayerCooldownData, kMaxCooldowns> PlayerCooldowns{this, "PlayerCooldowns"};

    int PlayerLayerMask = 0;
    float StunCooldown = 0.5f;
    float ImpulseUpwardForce = 2;
    engine::Ref<KestrumGames::Atoms::FloatAtomVariable> MinStunTime;
    engine::EventList<> OnCharged, OnNotCharged;

    void SetCharged(bool value) { IsCharged = value; }
    bool HasCooldown(engine::net::NetworkId player) const;
    // The charge step of one tick of `dt` seconds (on the wire's state authority).
    void ChargeTick(float dt);

    void FixedUpdateNetwork() override;
    void Reflect(engine::FieldVisitor& v) override;

private:
    void OnChargedChanged();
    void AddCooldown(engine::net::NetworkId player);
    float MinStunSeconds() const;
    std::vector<engine::net::PlayerRef> plugHoldingPlayers, prevPlugHoldingPlayers;
};

class MatchConduitsWireComponent : public BaseConduitWireComponent {
    ENGINE_COMPONENT(MatchConduitsWireComponent)
};

} // namespace Orvane::Stations
