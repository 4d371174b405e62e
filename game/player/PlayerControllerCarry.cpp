// Apes carrying apes: the pick-up hand-over (on the carrier's client, then the carried
// player's), the carry link every peer follows, jumping off, and the drop with its throw.
#include "engine/log/Log.h"
#include "engine/core/Transform.h"
#include "engine/kcc/CharacterController.h"
#include "engine/net/NetworkObject.h"
#include "engine/net/NetworkRunner.h"
#include "game/core/PlayerCapabilityServices.h"
#include "game/session/PlayerNetworkData.h"
#include "game/player/PlayerController.h"
#include "game/player/PlayerAnimatorController.h"
#include "game/player/PlayerIKController.h"
#include "game/player/PlayerSystem.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace Player {

namespace {

PlayerController* ControllerOf(engine::net::NetworkRunner* runner, engine::net::PlayerRef player) {
    engine::net::NetworkObject* object = runner ? runner->GetPlayerObject(player) : nullptr;
    return object ? object->GetComponent<PlayerController>() : nullptr;
}

// Accepts null and returns null when there are no hands or nobody is held, which lets the stack
// walk in Interact use it as its end condition.
PlayerController* Held(const PlayerController* pc) {
    auto* hands = pc ? pc->InteractController() : nullptr;
    return hands ? hands->HeldPlayer() : nullptr;
}

void Hold(PlayerController* carrier, PlayerController* carried) {
    if (auto* hands = carrier ? carrier->InteractController() : nullptr) hands->HoldPlayer(carried);
}

// The carrier forgets a carry that ended or never happened, without telling anybody.
void Forget(PlayerController* carrier) {
    if (auto* hands = carrier ? carrier->InteractController() : nullptr) hands->CleanStuckCarriedPlayer();
}

} // namespace

// Asked twice in a pick-up: in Interact before anything is sent, and again in
// OnNotifyPlayerPickedUp, since the ape's state may change while the message travels. Missing
// network data counts as not ready and so doesn't block the carry.
bool PlayerController::CanBeCarried() const {
    bool ready = NetworkData.IsAlive() && NetworkData->IsReady.Get();
    return !IsBeingCarried() && MovementEnabled() && !ready && !IsStunned() && !IsJumping() && !IsInteracting();
}

// True when two apes carry each other. setCarryPosition then leaves the ape alone, as each would
// otherwise chase the other's back.
bool PlayerController::carriedAndCarryingSameMonkey() const {
    PlayerController* held = Held(this);
    return IsBeingCarried() && held && held->IsValid() && held->PlayerRef.Get() == carryingPlayerRef.Get();
}

// This ape is the one being picked up. The link isn't set here: the carrier holds it locally at
// once, and the link follows when OnNotifyPlayerPickedUp accepts.
void PlayerController::Interact(PlayerController* carrier) {
    if (!carrier || !CanBeCarried()) return;
    engine::net::PlayerRef target = PlayerRef.Get();
    if (!Held(carrier)) {
        Hold(carrier, this);
        Rpc_NotifyPlayerPickedUp(target, carrier->PlayerRef.Get());
        return;
    }
    // Onto the top of the carrier's stack.
    PlayerController* top = carrier;
    int budget = 11;
    // Climbs from ape to held ape until one holds nobody. The budget also ends a ring of apes:
    // nine held apes can be passed, and finding a tenth gives up.
    while (PlayerController* held = Held(top)) {
        // This ape is already held in the stack, so the climb stops at its holder and doesn't go
        // on to the ape itself.
        if (held == this) break;
        if (--budget < 2) {
            Forget(carrier);
            engine::Debug::LogWarning(
                "Too many attempts to find top player while carrying, dropping held player for safety. Carrier: " +
                    carrier->PlayerRef.Get().ToString(),
                this);
            return;
        }
        top = held;
    }
    // The top ape has to do the holding and be the sender of the pick-up, so the hand-over is
    // passed to it and finished in OnNotifyForcePickupOtherPlayer.
    top->Rpc_NotifyForcePickupOtherPlayer(top->PlayerRef.Get(), target);
}

void PlayerController::OnNotifyForcePickupOtherPlayer(engine::net::PlayerRef, engine::net::PlayerRef playerRefToPickUp,
                                                      const engine::net::RpcInfo& info) {
    // Only an ape below this one in its stack hands it a new ape.
    bool fromBelow = info.IsInvokeLocal;
    const PlayerController* below = this;
    // Follows the carry links downwards and accepts the sender if it is any carrier on the way. If
    // A carries B and B carries C, a message from A to C matches on the second step. An ape that
    // isn't carried accepts only a local call.
    for (int budget = 11; !fromBelow && below && below->IsBeingCarried() && budget > 0; --budget) {
        if (below->carryingPlayerRef.Get() == info.Source) fromBelow = true;
        auto* system = PlayerSystem::Instance();
        below = system ? system->GetPlayer(below->carryingPlayerRef.Get()) : nullptr;
    }
    if (!fromBelow) {
        engine::Debug::LogWarning("Rpc_NotifyForcePickupOtherPlayer refused from player " + info.Source.ToString(), this);
        return;
    }
    PlayerController* other = ControllerOf(Runner(), playerRefToPickUp);
    if (!other) return;
    // Held first and announced second, the same order as in Interact, with this ape named as the
    // carrier.
    Hold(this, other);
    other->Rpc_NotifyPlayerPickedUp(playerRefToPickUp, PlayerRef.Get());
}

void PlayerController::OnNotifyPlayerPickedUp(engine::net::PlayerRef, engine::net::PlayerRef carrier,
                                              const engine::net::RpcInfo& info) {
    // The engine has checked that the carrier sent it; its stack must also be within reach
    // (a stack's top rides high above the ape that walked up).
    auto* system = PlayerSystem::Instance();
    PlayerController* holder = system ? system->GetPlayer(carrier) : nullptr;
    bool inReach = false;
    const PlayerController* below = holder;
    // One ape of the stack within reach is enough. If A stands beside this ape and carries B, B
    // may pick it up although B itself is too high.
    for (int budget = 11; below && !inReach && budget > 0; --budget) {
        inReach = engine::Vector3::Distance(below->transform()->position(), transform()->position()) <= kMaxCarryReach;
        // No null check on system is needed: below starts from holder, which is null without a
        // system.
        below = below->IsBeingCarried() ? system->GetPlayer(below->carryingPlayerRef.Get()) : nullptr;
    }
    if (!holder || !inReach) {
        engine::Debug::LogWarning("Rpc_NotifyPlayerPickedUp refused from player " + info.Source.ToString() +
                                      ": the carrier is out of reach",
                                  this);
        return;
    }
    // A repeated message must not restart the carry time, and it has to be caught before
    // CanBeCarried, which would refuse it and make the carrier let go.
    if (carryingPlayerRef.Get() == carrier) {
        engine::Debug::LogWarning("Monkey already being carried by this one, so leave it as it is and dont call anything", this);
        return;
    }
    if (!CanBeCarried()) {
        // The carrier forgets a carry it could not make.
        if (Held(holder) == this) Forget(holder);
        return;
    }
    // Setting the link is what makes the carry real; OnCarryingPlayerChanged derives the tracked
    // transform and the carrier pointer from it.
    carryingPlayerRef = carrier;
    BeingCarriedStartedTime = Runner() ? Runner()->SimulationTime() : 0.0f;
}

void PlayerController::OnCarryingPlayerChanged() {
    engine::net::PlayerRef carrierRef = carryingPlayerRef.Get();
    if (carrierRef != engine::net::PlayerRef::None()) {
        auto* system = PlayerSystem::Instance();
        PlayerController* carrier = system ? system->GetPlayer(carrierRef) : nullptr;
        // With the carrier not found, the tracking transform and carrier pointer keep their
        // earlier values.
        if (!carrier) return;
        Hold(carrier, this);
        auto* hands = carrier->InteractController();
        engine::Transform* back = hands ? hands->HoldingOnBackTransform() : nullptr;
        // Without a back mount the ape follows the carrier's root instead.
        BeingCarryTrackingTransform = back ? back : carrier->transform();
        beingCarryPlayer = carrier;
        return;
    }
    BeingCarryTrackingTransform = nullptr;
    // The link already reads none here, so the former carrier can only come from beingCarryPlayer.
    // It forgets the ape only if it still holds this one.
    if (PlayerController* carrier = beingCarryPlayer.Get(); carrier && Held(carrier) == this) Forget(carrier);
    if (auto* animator = animatorController.Get()) animator->ForceUpdateCarryingVisuals();
}

// UpdateCamera passes true and gets the carrier's pose as drawn; with false the point is converted
// to the carrier's simulated pose.
void PlayerController::setCarryPosition(bool applyPredictionSmoothing) {
    if (carriedAndCarryingSameMonkey() || !BeingCarryTrackingTransform.IsAlive() || !CharacterMotor.IsAlive()) return;
    engine::Vector3 at = BeingCarryTrackingTransform->position();
    // In the tick the carried ape follows its carrier's tick pose, not where a remote carrier is drawn.
    PlayerController* carrier = beingCarryPlayer.Get();
    if (!applyPredictionSmoothing && carrier && carrier->CharacterMotor.IsAlive())
        at = carrier->CharacterMotor->SimulationPoint(at);
    CharacterMotor->SetPosition(at, applyPredictionSmoothing, applyPredictionSmoothing);
}

// Resets this ape's side alone. The carrier's hands aren't touched, so a caller that ends a carry
// must see to them separately. A start time of -1 marks no carry.
void PlayerController::ClearCarry() {
    carryingPlayerRef = engine::net::PlayerRef::None();
    BeingCarryTrackingTransform = nullptr;
    beingCarryPlayer = nullptr;
    BeingCarriedStartedTime = -1.0f;
    if (auto* ik = playerIKController.Get()) ik->ClearIKTarget();
    ZeroForceAndInertia();
}

void PlayerController::SelfExitFromCarry() {
    engine::net::NetworkRunner* runner = Runner();
    // Dates the start one second before now, so at time 50 it becomes 49. This happens on
    // whichever peer calls, while the request below is left to the one with input authority.
    BeingCarriedStartedTime = (runner ? runner->SimulationTime() : 0.0f) - 1.0f;
    if (!HasInputAuthority()) return;
    auto* system = PlayerSystem::Instance();
    PlayerController* carrier = system ? system->GetPlayer(carryingPlayerRef.Get()) : nullptr;
    if (carrier) {
        if (auto* hands = carrier->InteractController()) {
            // The link stays set after this request; it is cleared when the drop message arrives,
            // so ClearCarry must not run here.
            hands->RequestDropPlayer(PlayerRef.Get());
            return;
        }
    }
    engine::Debug::LogError("[Throw] ERROR NO CARRIER PLAYER CONTROLLER", this);
    ClearCarry();
}

// A zero direction stands for the carrier's forward, which OnNotifyPlayerDropped fills in.
void PlayerController::Drop(float forceModifier) { Drop(engine::Vector3::zero, forceModifier); }

void PlayerController::Drop(engine::Vector3 throwDirection, float forceModifier) {
    // The carrier lets go locally before the message is sent, so its hands are free without
    // waiting for the reply.
    if (PlayerController* carrier = beingCarryPlayer.Get(); carrier && Held(carrier) == this) Forget(carrier);
    RPC_NotifyPlayerDropped(PlayerRef.Get(), transform()->position(), throwDirection, forceModifier);
}

// Ends the carry and records the throw. An ape held by this one is dropped in turn with a force of
// 1, and its own handler does the same, so a stack comes apart from the thrown ape upwards.
void PlayerController::OnNotifyPlayerDropped(engine::net::PlayerRef, engine::Vector3 origin, engine::Vector3 throwDirection,
                                             float forceModifier, const engine::net::RpcInfo& info) {
    engine::net::PlayerRef carrierRef = carryingPlayerRef.Get();
    // The test for none keeps a source that is itself none from passing as the carrier of an ape
    // nobody carries.
    bool fromCarrier = carrierRef != engine::net::PlayerRef::None() && info.Source == carrierRef;
    if (!info.IsInvokeLocal && !fromCarrier && info.Source != StateAuthority()) {
        engine::Debug::LogWarning("RPC_NotifyPlayerDropped refused from player " + info.Source.ToString(), this);
        return;
    }
    auto* system = PlayerSystem::Instance();
    PlayerController* carrier = system ? system->GetPlayer(carrierRef) : nullptr;
    // The carrier had to be looked up first, because this wipes the link. Without a carrier the
    // carry still ends, but no throw is recorded.
    ClearCarry();
    if (carrier) {
        bool none = std::abs(throwDirection.x) <= 0.001f && std::abs(throwDirection.y) <= 0.001f &&
                    std::abs(throwDirection.z) <= 0.001f;
        engine::Vector3 direction = none ? carrier->transform()->forward() : throwDirection;
        float length = direction.magnitude();
        // A throw starts within the carrier's reach.
        engine::Vector3 at = carrier->transform()->position();
        if (engine::Vector3::Distance(origin, at) > kMaxCarryReach) {
            engine::Debug::LogWarning("RPC_NotifyPlayerDropped from player " + info.Source.ToString() +
                                          ": the throw's origin is out of the carrier's reach; thrown from the carrier",
                                      this);
            origin = at;
        }
        // Stores a unit direction, so a longer vector throws no harder: (0, 3, 4) has length 5 and
        // becomes (0, 0.6, 0.8). Strength comes from the clamped modifier alone.
        dropThrowRay = std::make_pair(origin, length > 0.00001f ? direction / length : engine::Vector3::zero);
        throwForceModifier = std::clamp(forceModifier, 0.0f, kMaxThrowForceModifier);
    }
    // A thrown ape lets go of the one on its back.
    if (PlayerController* held = Held(this)) held->Drop(1.0f);
}

} // namespace Player
