/*
 * Turns a trigger contact into a knock-back for the ape that walked in, and into a wait before it
 * can happen again. A contact runs through one set of tests that passes only for this peer's own
 * ape, so the push is applied locally first and then reported to all peers by RPC. The state
 * authority records that report as a countdown in PlayerSlipTimes and shortens it each network
 * tick. The tests read the same dictionary, so a player with an entry there cannot slip.
 */
#include "game/stations/hazards/PlayerSlipComponent.h"

#include "engine/core/EventListFields.h"
#include "engine/core/GameObject.h"
#include "engine/kcc/CharacterController.h"
#include "engine/net/NetworkRunner.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "framework/atoms/AtomBaseVariable.h"
#include "game/interactable/PlayerInteractController.h"
#include "game/interactable/PlayerTargetableController.h"
#include "game/interactable/pickupable/Pickupable.h"
#include "game/player/PlayerController.h"
#include "game/stations/StationApes.h"

#include <limits>
#include <vector>

namespace Orvane::Interactable {

using engine::net::PlayerRef;
using ::Player::PlayerController;

namespace {
// The smallest positive float, so comparing a squared speed with it asks in effect whether there
// is any motion: 0 fails, 0.0001 passes.
constexpr float kEpsilon = std::numeric_limits<float>::denorm_min();

} // namespace

float PlayerSlipComponent::StunTime() const { return MinStunTime ? MinStunTime->Value() : 0.0f; }

void PlayerSlipComponent::OnTriggerEnter(engine::physics::Collider* other) {
    PlayerController* ape = Stations::ApeOfCollider(other);
    if (ape && ape->PlayerRef.Get().IsRealPlayer()) ImpulsePlayer(ape);
}

bool PlayerSlipComponent::ShouldCauseSlip(PlayerController* player) const {
    if (!player || !Runner() || !Object()) return false;
    if (player != PlayerController::Local()) return false;
    if (PlayerSlipTimes.ContainsKey(player->PlayerRef.Get())) return false;
    if (player->IsStunned() || player->IsDowned()) return false;
    const PlayerInteractController* hands = PlayerInteractController::Of(player);
    if (hands && hands->ActiveInteractable()) return false;
    const engine::kcc::CharacterController* motor = player->CharacterMotor.Get();
    // Tests the movement the ape wants, not its actual speed: an ape merely carried into the
    // trigger has no desired velocity and keeps its footing.
    if (!motor || !(motor->Data().DesiredVelocity().sqrMagnitude() > kEpsilon)) return false;
    if (const Orvane::Pickupable::Pickupable* item = Pickupable.Get()) {
        if (item->IsHeld()) return false;
        const engine::physics::Rigidbody* body = item->RigidBody();
        if (body && body->velocity().sqrMagnitude() > kEpsilon) return false;
    }
    return true;
}

void PlayerSlipComponent::ImpulsePlayer(PlayerController* player) {
    if (!ShouldCauseSlip(player)) return;
    const engine::Vector3 from = transform()->position();
    const float stun = StunTime();
    Stations::KnockBackApe(player, from, ImpulseDirectionalForce, ImpulseUpwardForce, stun);
    Rpc_PlayerSlipped(player->PlayerRef.Get());
}

void PlayerSlipComponent::OnPlayerSlipped(PlayerRef player, const engine::net::RpcInfo&) {
    // A second report before the first one's cooldown arrived keeps the first.
    if (HasStateAuthority() && !PlayerSlipTimes.ContainsKey(player) && !PlayerSlipTimes.IsFull())
        PlayerSlipTimes.Add(player, StunTime() + BufferTime);
    // Stands outside the authority test, so the event fires on each receiving peer, even when the
    // report adds no cooldown.
    OnSlip.Invoke();
}

void PlayerSlipComponent::FixedUpdateNetwork() {
    if (!HasStateAuthority()) return;
    const float dt = Runner()->DeltaTime();
    std::vector<PlayerRef> done;
    for (const auto& [player, left] : PlayerSlipTimes.Entries()) {
        // With 0.05 s left and a 0.02 s tick the entry goes to 0.03, then 0.01, and is removed on
        // the third tick because the result would fall below 0.
        if (left - dt > 0) PlayerSlipTimes.Set(player, left - dt);
        else done.push_back(player);
    }
    // Removal waits for the loop to end, so no entry disappears while the dictionary is being
    // walked.
    for (PlayerRef player : done) PlayerSlipTimes.Remove(player);
}

void PlayerSlipComponent::Reflect(engine::FieldVisitor& v) {
    NetworkBehaviour::Reflect(v);
    v("Pickupable", Pickupable);
    v("ImpulseDirectionalForce", ImpulseDirectionalForce);
    v("ImpulseUpwardForce", ImpulseUpwardForce);
    v("MinStunTime", MinStunTime);
    v("BufferTime", BufferTime);
    v("OnSlip", OnSlip);
}

} // namespace Orvane::Interactable
