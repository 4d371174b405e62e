/*
 * Simulates and draws the hose, and keeps its nozzle within reach. Awake builds the rope from the
 * component's settings; each LateUpdate then fits the node count to the nozzle's distance, steps
 * the rope and passes its nodes to the line renderer. Separately, the network tick runs the leash
 * on the hose's state authority, which sends a stray nozzle back to the position recorded in
 * Awake.
 */
#include "game/stations/botany/WateringHoseComponent.h"

#include "engine/core/FieldCodecs.h"
#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/render/LineRenderer.h"
#include "engine/render/Renderer.h"
#include "framework/audio/AudioManager.h"
#include "game/interactable/pickupable/TaskItems.h"
#include "game/utilities/AuthorityHandler.h"
#include "game/utilities/NetworkExtensions.h"

#include <algorithm>
#include <cmath>

namespace Orvane::Interactable {

using engine::Vector3;

int WateringHoseComponent::NodeCountFor(float distance, float segmentLength_, float maxLength_, int minNodes_,
                                        int maxNodes_) {
    const float span = std::min(distance, maxLength_);
    // A chain of n segments needs n + 1 nodes: 3.1 units at 0.2 per segment is 15.5, rounded up to
    // 16, so 17 nodes. A segment length of zero or less skips the division and uses the minimum.
    const int target = segmentLength_ > 0 ? static_cast<int>(std::ceil(span / segmentLength_)) + 1 : minNodes_;
    // std::clamp requires ordered bounds, so the upper one is raised if maxNodes is below
    // minNodes.
    return std::clamp(target, minNodes_, std::max(minNodes_, maxNodes_));
}

void WateringHoseComponent::Awake() {
    Stations::RopeSettings settings;
    settings.gravityStrength = gravityStrength;
    settings.numIterations = numIterations;
    settings.velocityDampen = velocityDampen;
    settings.stiffness = stiffness;
    settings.velocityMax = velocityMax;
    settings.environmentLayerMask = environmentLayerMask;
    // The capacity set here later serves as the upper node limit in RopeFrame.
    rope = std::make_unique<Stations::RopeSimulation>(std::max(maxNodes, 2), settings);
    rope->SetNodeCount(std::max(minNodes, 2), {});
    if (lineRenderer.IsAlive()) lineRenderer->SetPositionCount(rope->NodeCount());
    // This is the leash's centre and the place the nozzle returns to, so it is taken before play
    // moves the nozzle.
    if (nozzle.IsAlive()) nozzleStartingPosition = nozzle->transform()->position();
}

::AuthorityHandler* WateringHoseComponent::AuthorityHandler() {
    if (!authorityHandler.IsAlive()) authorityHandler = gameObject()->GetComponentInParent<::AuthorityHandler>();
    return authorityHandler.Get();
}

void WateringHoseComponent::SetVisible(bool visible) {
    // Only drawing is switched; the rope keeps simulating while hidden and is in its current shape
    // when shown again.
    for (engine::render::Renderer* renderer : gameObject()->GetComponentsInChildren<engine::render::Renderer>(true))
        renderer->SetEnabled(visible);
}

Vector3 WateringHoseComponent::NozzlePoint() const {
    engine::Transform* root = nozzle.IsAlive() ? nozzle->NozzleVisualRoot() : nullptr;
    return root ? root->position() : Vector3::zero;
}

void WateringHoseComponent::LateUpdate() {
    if (!Extensions::NetworkBehaviourExtensions::IsValidAndNotUnloading(this)) return;
    RopeFrame();
}

void WateringHoseComponent::RopeFrame() {
    if (!rope || !baseAttachment.IsAlive() || !nozzle.IsAlive()) return;
    const Vector3 base = baseAttachment->position();
    const Vector3 end = NozzlePoint();
    const int target = NodeCountFor(Vector3::Distance(base, end), segmentLength, maxLength, minNodes, rope->Capacity());
    rope->SetNodeCount(target, end);
    // Done on the first frame that has both ends, so the rope starts stretched between them.
    if (!isInitialized) {
        isInitialized = true;
        rope->LayStraight(base, end);
    }
    // Spreads the span over the segments: 3.1 units across 17 nodes gives 3.1 / 16, about 0.194.
    // Beyond maxLength the rest length stops growing.
    const float rest = std::min(Vector3::Distance(base, end), maxLength) / static_cast<float>(std::max(target - 1, 1));
    rope->Step(engine::Time::fixedDeltaTime(), base, end, rest, true, lineRenderer.Get());
    if (lineRenderer.IsAlive()) {
        const auto nodes = rope->Nodes();
        lineRenderer->SetPositions(std::vector<Vector3>(nodes.begin(), nodes.end()));
    }
    if (hoseSoundEmitter.IsAlive())
        if (auto* listener = KestrumGames::Audio::AudioManager::CurrentListener())
            hoseSoundEmitter->SetPosition(rope->NearestPoint(listener->transform()->position()));
}

void WateringHoseComponent::FixedUpdateNetwork() {
    if (HasStateAuthority()) Leash();
}

void WateringHoseComponent::Leash() {
    WateringHoseNozzlePickupable* n = nozzle.Get();
    if (!n) return;
    // Once travel is ordered, the flag blocks further orders until the nozzle reports that it is
    // travelling; then IsTraveling does the blocking until the trip ends. Without the flag, a
    // delayed reply would let later ticks send the order again.
    if (didMarkHoseTraveling || n->IsTraveling.Get()) {
        if (n->IsTraveling.Get()) didMarkHoseTraveling = false;
        return;
    }
    const Vector3 at = n->transform()->position();
    // Height is ignored. With a limit of 25, offsets of 15 and 20 give exactly 25 and are still
    // allowed.
    const float dx = at.x - nozzleStartingPosition.x, dz = at.z - nozzleStartingPosition.z;
    if (std::sqrt(dx * dx + dz * dz) <= maxHorizontalDistanceFromStart) return;
    didMarkHoseTraveling = true;
    // The nozzle may belong to a different peer than the hose. Orders run directly when it is ours
    // and otherwise go by RPC to its state authority.
    const bool nozzleHere = n->HasStateAuthority();
    // The drop is ordered before the travel, so the holder lets go before the nozzle flies home.
    if (n->IsHeld()) {
        if (nozzleHere) n->Drop({}, true, true, 1.0f);
        else n->Rpc_Drop(n->Object()->StateAuthority());
    }
    if (nozzleHere) n->TravelToPosition(nozzleStartingPosition, autoTravelDuration);
    else n->Rpc_TravelToPosition(n->Object()->StateAuthority(), nozzleStartingPosition, autoTravelDuration);
}

void WateringHoseComponent::Reflect(engine::FieldVisitor& v) {
    NetworkBehaviour::Reflect(v);
    v("lineRenderer", lineRenderer);
    v("baseAttachment", baseAttachment);
    v("nozzle", nozzle);
    v("hoseSoundEmitter", hoseSoundEmitter);
    v("segmentLength", segmentLength);
    v("maxLength", maxLength);
    v("minNodes", minNodes);
    v("maxNodes", maxNodes);
    v("autoTravelDuration", autoTravelDuration);
    v("gravityStrength", gravityStrength);
    v("velocityDampen", velocityDampen);
    v("velocityMax", velocityMax);
    v("stiffness", stiffness);
    v("numIterations", numIterations);
    v("maxHorizontalDistanceFromStart", maxHorizontalDistanceFromStart);
    v("environmentLayerMask", environmentLayerMask);
}

} // namespace Orvane::Interactable
