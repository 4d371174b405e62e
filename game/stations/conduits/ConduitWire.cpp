/*
 * Drives a cable between two plugs in two loops that meet through shared flags. LateUpdate runs
 * RopeFrame, which steps the rope, copies its nodes to the line renderer, then places the sound
 * and the transform from the result. FixedUpdateNetwork decides whether the next rope step may
 * collide, then tests the drawn line for a break, at most once per rope step. A break drops and
 * flies plugs, which pauses further checks until they land. The charged variant adds a tick that
 * casts rays along the same drawn line to find players to stun.
 */
#include "game/stations/conduits/ConduitWire.h"

#include "engine/core/EventListFields.h"
#include "engine/core/FieldCodecs.h"
#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/log/Log.h"
#include "engine/text/Format.h"
#include "engine/net/NetworkObject.h"
#include "engine/net/NetworkRunner.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Physics.h"
#include "engine/render/LineRenderer.h"
#include "framework/atoms/AtomBaseVariable.h"
#include "framework/audio/AudioManager.h"
#include "game/interactable/PlayerInteractController.h"
#include "game/player/PlayerController.h"
#include "game/player/PlayerSystem.h"
#include "game/utilities/AuthorityHandler.h"
#include "game/utilities/NetworkExtensions.h"

#include <algorithm>

namespace Orvane::Stations {

using engine::Vector3;
using Plug = Orvane::Interactable::BaseConduitPlugPickupable;

namespace {
bool LiveBehaviour(const engine::net::NetworkBehaviour* b) { return Extensions::NetworkBehaviourExtensions::IsValidAndNotUnloading(b); }
} // namespace

// Builds the rope from the settings as they stand now; they are handed over once, so later changes
// to these fields do not reach it. TotalNodes is rewritten here and GetNodeDistance divides by it,
// so the rope, the line renderer and the rest length agree on the count. Without rope physics two
// nodes remain, both pinned to the plugs, which draws a straight line.
void BaseConduitWireComponent::Awake() {
    if (!UsePBDRopePhysics) TotalNodes = 2;
    TotalNodes = std::max(TotalNodes, 2);
    RopeSettings settings;
    settings.gravityStrength = GravityStrength;
    settings.numIterations = NumIterations;
    settings.velocityDampen = VelocityDampen;
    settings.stiffness = Stiffness;
    settings.velocityMax = VelocityMax;
    settings.environmentLayerMask = EnvironmentLayerMask;
    rope = std::make_unique<RopeSimulation>(TotalNodes, settings);
    if (LineRenderer.IsAlive()) LineRenderer->SetPositionCount(TotalNodes);
}

::AuthorityHandler* BaseConduitWireComponent::AuthorityHandler() {
    // Looked up on first use and again if the cached handler has died. The result is null when no
    // parent has one.
    if (!authorityHandler.IsAlive()) authorityHandler = gameObject()->GetComponentInParent<::AuthorityHandler>();
    return authorityHandler.Get();
}

Plug* BaseConduitWireComponent::StartPlug() const { return Plugs.size() > 0 ? Plugs[0].Get() : nullptr; }
Plug* BaseConduitWireComponent::EndPlug() const { return Plugs.size() > 1 ? Plugs[1].Get() : nullptr; }

bool BaseConduitWireComponent::IsBeingCarried() const {
    const Plug* s = StartPlug();
    const Plug* e = EndPlug();
    // One carried end is enough, and a missing plug counts as not carried.
    return (s && s->IsBeingCarried()) || (e && e->IsBeingCarried());
}

void BaseConduitWireComponent::SetPredictivePlugTransforms(std::vector<Orvane::Interactable::PredictivePlugEnd> ends) {
    predictivePlugTransforms = std::move(ends);
}

// Picks where one end of the cable is drawn, first match wins: a predicted position, the visual in
// the holder's hands, the plug's WireRoot, the plug's own transform. A prediction applies even
// when the plug is null; a null plug without one gives the zero vector.
Vector3 BaseConduitWireComponent::EndPosition(Plug* plug, size_t predictiveIndex) const {
    Vector3 predicted;
    if (predictiveIndex < predictivePlugTransforms.size() && predictivePlugTransforms[predictiveIndex].Position(predicted))
        return predicted;
    if (!plug) return Vector3::zero;
    // Any missing link in this chain falls through to the plug's own position, so a held plug
    // whose visual is not there yet still has an end point.
    if (plug->IsHeld())
        if (auto* holder = plug->HoldingPlayerController())
            if (auto* hands = Orvane::Interactable::PlayerInteractController::Of(holder))
                if (engine::GameObject* visual = hands->HoldingPickupableVisual()) return visual->transform()->position();
    return plug->WireRoot.IsAlive() ? plug->WireRoot->position() : plug->transform()->position();
}

Vector3 BaseConduitWireComponent::GetStartPosition() const { return EndPosition(StartPlug(), 0); }
Vector3 BaseConduitWireComponent::GetEndPosition() const { return EndPosition(EndPlug(), 1); }

// Rest length of one segment. With 40 nodes there are 39 segments, so ends 3.9 apart and a buffer
// of 1 give 0.1 each, summing to the straight distance. A buffer above 1 leaves slack for the
// cable to sag.
float BaseConduitWireComponent::GetNodeDistance(Vector3 start, Vector3 end) const {
    return ConstraintDistBuffer * Vector3::Distance(start, end) / static_cast<float>(std::max(TotalNodes - 1, 1));
}

Vector3 BaseConduitWireComponent::GetNearestPointOnWire(Vector3 point) const {
    return rope ? rope->NearestPoint(point) : Vector3::zero;
}

void BaseConduitWireComponent::LateUpdate() {
    // Both plugs must be live before the rope is first laid, since their positions fix its
    // starting shape.
    if (!LiveBehaviour(this) || !LiveBehaviour(StartPlug()) || !LiveBehaviour(EndPlug())) return;
    RopeFrame();
}

void BaseConduitWireComponent::RopeFrame() {
    if (!rope) return;
    // The nodes all start at the world origin. Laying them between the plugs on the first frame
    // keeps the cable from springing across the world.
    if (!isInitialized) {
        isInitialized = true;
        rope->LayStraight(GetStartPosition(), GetEndPosition());
    }
    SimulateNodes(engine::Time::fixedDeltaTime());
    DrawNodes();
    if (wireSoundEmitter.IsAlive())
        if (auto* listener = KestrumGames::Audio::AudioManager::CurrentListener())
            wireSoundEmitter->SetPosition(GetNearestPointOnWire(listener->transform()->position()));
    // Comes after DrawNodes because it reads the points back from the line renderer.
    PlaceTransform();
}

void BaseConduitWireComponent::SimulateNodes(float dt) {
    // Tells the next break check that the line has changed since the last one.
    hasSimulatedNodesForWireBreakCheck = true;
    // Both ends are read once, so the pinned positions and the rest length come from the same pair
    // of points.
    const Vector3 s = GetStartPosition(), e = GetEndPosition();
    rope->Step(dt, s, e, GetNodeDistance(s, e), startCollisionCheck, LineRenderer.Get());
}

void BaseConduitWireComponent::DrawNodes() {
    if (!LineRenderer.IsAlive() || !rope) return;
    const auto nodes = rope->Nodes();
    LineRenderer->SetPositions(std::vector<Vector3>(nodes.begin(), nodes.end()));
}

std::vector<Vector3> BaseConduitWireComponent::DrawnPoints() const {
    if (LineRenderer.IsAlive()) return LineRenderer->GetPositions();
    if (!rope) return {};
    const auto nodes = rope->Nodes();
    return {nodes.begin(), nodes.end()};
}

void BaseConduitWireComponent::PlaceTransform() {
    const auto points = DrawnPoints();
    if (points.empty()) return;
    const WireMiddlePose pose = GetWireMiddlePose(points);
    Vector3 position = pose.position;
    // Only the transform is lifted, not the drawn line: a middle point at -5 puts it at -3.3 with
    // the default limit. The break check takes its up and right axes from this transform.
    position.y = std::max(position.y, MinYValue);
    transform()->SetPosition(position);
    // A zero direction gives no heading to look along, so the old rotation stays.
    if (pose.direction != Vector3::zero)
        transform()->SetRotation(engine::Quaternion::LookRotation(pose.direction, transform()->up()));
}

void BaseConduitWireComponent::FixedUpdateNetwork() {
    const Plug* s = StartPlug();
    const Plug* e = EndPlug();
    // Only the wire's state authority, which checks for breaks, lays the cable around the room,
    // and only while a plug is out: a peer that handed the wire on, or a cable between two
    // seated plugs, kept checking its collisions for good.
    startCollisionCheck = HasStateAuthority() && s && e && (!s->IsSlotted.Get() || !e->IsSlotted.Get());
    // The collision flag is set before this return, so losing authority or a plug also clears it
    // for the next rope step.
    if (!HasStateAuthority() || !s || !e) return;
    HandleWireBreakCheck();
}

// Looks for a reason to break, cheapest first: a plug too low, then the probe along the line. The
// simulated flag is used up even when a later test returns early, so several network ticks between
// two frames do not test the same line again.
bool BaseConduitWireComponent::HandleWireBreakCheck() {
    if (!hasSimulatedNodesForWireBreakCheck) return false;
    hasSimulatedNodesForWireBreakCheck = false;
    Plug* s = StartPlug();
    Plug* e = EndPlug();
    if (!s || !e || (s->IsSlotted.Get() && e->IsSlotted.Get())) return false;
    // After a break the plugs fly home and may cross obstacles on the way. Checks stay off until
    // neither is travelling, then resume in this same call.
    if (isWireBreakTraveling) {
        if (s->IsTraveling.Get() || e->IsTraveling.Get()) return false;
        isWireBreakTraveling = false;
    }
    if (s->transform()->position().y <= MinYValue || e->transform()->position().y <= MinYValue) {
        WireBreak();
        return true;
    }
    std::vector<engine::physics::Collider*> ignore;
    // Rebuilt for each check, so colliders that have been destroyed drop out of the list.
    for (const auto& c : IgnoreBreakingColliders)
        if (c.IsAlive()) ignore.push_back(c.Get());
    WireBreakSettings settings{BreakingWidthBuffer, BreakingPlugDistanceBuffer, EnvironmentLayerMask};
    const auto points = DrawnPoints();
    const int breaks = breakProbe.Check(points, GetStartPosition(), GetEndPosition(), transform()->up(), transform()->right(),
                                        LineRenderer.Get(), TotalNodes, settings, ignore,
                                        [this](engine::physics::Collider* hit, Vector3 at) {
                                            engine::Debug::Log(engine::Format("BaseWireComponent breaking on {0} at {1}",
                                                                              hit->name(), at.ToString()),
                                                               this);
                                            WireBreak();
                                        });
    return breaks > 0;
}

// Releases held plugs before sending any home, so a plug is not told to travel while a hand still
// holds it. Each plug may be owned by a different peer: an owned one is called directly, the
// others through an RPC aimed at their state authority.
void BaseConduitWireComponent::WireBreak() {
    for (const auto& ref : Plugs) {
        Plug* plug = ref.Get();
        if (!plug || !plug->IsHeld()) continue;
        if (plug->HasStateAuthority()) plug->Drop({}, true, true, 1.0f);
        else if (plug->Object()) plug->Rpc_Drop(plug->Object()->StateAuthority());
    }
    TravelHome(StartPlug(), BreakingStartPlugPosition.Get());
    TravelHome(EndPlug(), BreakingEndPlugPosition.Get());
}

void BaseConduitWireComponent::TravelHome(Plug* plug, engine::Transform* home) {
    // A slotted plug keeps its seat, so a break with one end plugged in sends only the loose end
    // back. With no home set, the plug stays where it was dropped.
    if (!plug || plug->IsSlotted.Get() || !home) return;
    // Set for the remote case too, since HandleWireBreakCheck must pause whichever peer moves the
    // plug.
    isWireBreakTraveling = true;
    if (plug->HasStateAuthority()) plug->TravelToPosition(home->position(), BreakingPlugTravelDuration);
    else if (plug->Object())
        plug->Rpc_TravelToPosition(plug->Object()->StateAuthority(), home->position(), BreakingPlugTravelDuration);
}

// The strings are separate from the member names, so renaming a member does not rename its field.
// Runtime state such as the break flags and predicted ends is left out. A visit after Awake sees
// the adjusted TotalNodes.
void BaseConduitWireComponent::Reflect(engine::FieldVisitor& v) {
    NetworkBehaviour::Reflect(v);
    v("LineRenderer", LineRenderer);
    v("Plugs", Plugs);
    v("IgnoreBreakingColliders", IgnoreBreakingColliders);
    v("BreakingStartPlugPosition", BreakingStartPlugPosition);
    v("BreakingEndPlugPosition", BreakingEndPlugPosition);
    v("BreakingWidthBuffer", BreakingWidthBuffer);
    v("BreakingPlugDistanceBuffer", BreakingPlugDistanceBuffer);
    v("BreakingPlugTravelDuration", BreakingPlugTravelDuration);
    v("UsePBDRopePhysics", UsePBDRopePhysics);
    v("TotalNodes", TotalNodes);
    v("GravityStrength", GravityStrength);
    v("MinYValue", MinYValue);
    v("VelocityDampen", VelocityDampen);
    v("Stiffness", Stiffness);
    v("VelocityMax", VelocityMax);
    v("ConstraintDistBuffer", ConstraintDistBuffer);
    v("NumIterations", NumIterations);
    v("EnvironmentLayerMask", EnvironmentLayerMask);
    v("DebugDrawGizmos", DebugDrawGizmos);
    v("wireSoundEmitter", wireSoundEmitter);
}

// ---- the charged wire

float ConnectConduitWireComponent::MinStunSeconds() const { return MinStunTime ? MinStunTime->Value() : 0.0f; }

bool ConnectConduitWireComponent::HasCooldown(engine::net::NetworkId player) const {
    for (int i = 0; i < PlayerCooldowns.Count(); ++i)
        if (PlayerCooldowns.Get(i).Id == player) return true;
    return false;
}

// The time covers the stun itself plus the grace after it: a minimum stun of 1 second and the
// default StunCooldown of 0.5 give 1.5 seconds.
void ConnectConduitWireComponent::AddCooldown(engine::net::NetworkId player) {
    if (PlayerCooldowns.Count() >= kMaxCooldowns) {
        engine::Debug::LogWarning("ConnectConduitWire: no room for another cooldown", this);
        return;
    }
    PlayerCooldowns.Add({player, MinStunSeconds() + StunCooldown});
}

void ConnectConduitWireComponent::FixedUpdateNetwork() {
    BaseConduitWireComponent::FixedUpdateNetwork();
    if (HasStateAuthority() && Runner()) ChargeTick(Runner()->DeltaTime());
}

void ConnectConduitWireComponent::ChargeTick(float dt) {
    // Runs backwards because removing an entry shifts the ones after it. It also comes before the
    // charge test, so cooldowns keep running out while the wire is dead.
    for (int i = PlayerCooldowns.Count() - 1; i >= 0; --i) {
        PlayerCooldownData entry = PlayerCooldowns.Get(i);
        entry.Time -= dt;
        if (entry.Time <= 0) PlayerCooldowns.RemoveAt(i);
        else PlayerCooldowns.Set(i, entry);
    }
    if (!IsCharged.Get()) return;
    plugHoldingPlayers.clear();
    for (const auto& plug : Plugs)
        if (plug.IsAlive() && plug->IsHeld()) plugHoldingPlayers.push_back(plug->HoldingPlayer.Get());
    auto* players = PlayerSystem::Instance();
    // Finds who let go. Going from holders A and B to A alone gives B a cooldown. One player
    // holding both plugs is listed twice, so dropping one shrinks the list, but the search below
    // still finds them and adds nothing.
    if (plugHoldingPlayers.size() < prevPlugHoldingPlayers.size())
        for (engine::net::PlayerRef was : prevPlugHoldingPlayers) {
            if (std::find(plugHoldingPlayers.begin(), plugHoldingPlayers.end(), was) != plugHoldingPlayers.end()) continue;
            if (auto* ape = players ? players->GetPlayer(was) : nullptr)
                if (ape->Object()) AddCooldown(ape->Object()->Id());
        }
    prevPlugHoldingPlayers = plugHoldingPlayers;

    const auto points = DrawnPoints();
    // One ray per drawn segment, limited to that segment's length, so the test follows the sag of
    // the cable and not the straight line between the plugs.
    for (size_t k = 0; k + 1 < points.size(); ++k) {
        const Vector3 along = points[k + 1] - points[k];
        const float length = along.magnitude();
        // Coincident points have no direction, and dividing by their length would spoil the ray.
        if (length <= 1e-5f) continue;
        const int n = engine::physics::Physics::RaycastNonAlloc(points[k], along / length, raycastHits, length, PlayerLayerMask);
        for (int h = 0; h < n; ++h) {
            engine::physics::Collider* c = raycastHits[static_cast<size_t>(h)].collider.Get();
            auto* ape = c ? c->gameObject()->GetComponentInParent<::Player::PlayerController>() : nullptr;
            if (!ape || !ape->Object()) continue;
            const engine::net::PlayerRef who = ape->Object()->StateAuthority();
            if (std::find(plugHoldingPlayers.begin(), plugHoldingPlayers.end(), who) != plugHoldingPlayers.end()) continue;
            // Also covers this same tick: a player crossing several segments is stunned by the
            // first, and the cooldown added below makes the later ones skip them.
            if (HasCooldown(ape->Object()->Id())) continue;
            const float minStun = MinStunSeconds();
            using Stun = ::Player::PlayerController::StunTypeEnum;
            // The stun has to run on the peer that owns the player, so a remote one is reached by
            // RPC.
            if (ape->HasStateAuthority()) ape->ApplyImpulseStun(Vector3::zero, 0, ImpulseUpwardForce, minStun, false, Stun::Shock, 0);
            else ape->Rpc_ApplyImpulseStun(Vector3::zero, 0.0f, ImpulseUpwardForce, minStun, false, Stun::Shock, 0.0f);
            AddCooldown(ape->Object()->Id());
        }
    }
}

// Bound to IsCharged as its change callback, so SetCharged only writes the value and the events
// follow from the change.
void ConnectConduitWireComponent::OnChargedChanged() {
    if (IsCharged.Get()) OnCharged.Invoke();
    else OnNotCharged.Invoke();
}

void ConnectConduitWireComponent::Reflect(engine::FieldVisitor& v) {
    BaseConduitWireComponent::Reflect(v);
    v("PlayerLayerMask", PlayerLayerMask);
    v("StunCooldown", StunCooldown);
    v("ImpulseUpwardForce", ImpulseUpwardForce);
    v("MinStunTime", MinStunTime);
    v("OnCharged", OnCharged);
    v("OnNotCharged", OnNotCharged);
}

} // namespace Orvane::Stations
