/*
 * Runs the uses of a banana that is eaten and of tools swung at other players, one of which also
 * stuns. Starting a use only arms a timer. The item's FixedUpdateNetwork then advances it on the
 * state authority, so the outcome comes ticks later unless a banana's delay is zero or less. For a
 * swing, that tick looks for overlapping players and passes each to HandleHit, which calls the
 * virtual-style hook OnToolCollide for the tool's own effect and then reports the hit to the
 * stats. For a banana, it ends in a drop whose callback replaces the item with its peel.
 */
#include "game/interactable/pickupable/UsableItems.h"

#include "engine/core/EventListFields.h"
#include "engine/core/FieldCodecs.h"
#include "engine/core/GameObject.h"
#include "engine/kcc/CharacterController.h"
#include "engine/log/Log.h"
#include "engine/math/Bounds.h"
#include "engine/net/NetworkObject.h"
#include "engine/net/NetworkRunner.h"
#include "engine/physics/CapsuleCollider.h"
#include "engine/physics/SphereCollider.h"
#include "framework/atoms/AtomBaseVariable.h"
#include "framework/audio/AudioEvent.h"
#include "framework/audio/AudioEventContext.h"
#include "game/mission/ItemDefinitions.h"
#include "game/mission/NetworkPlayerStatsSystem.h"
#include "game/mission/TaskSideEffects.h"
#include "game/player/PlayerAnimatorController.h"
#include "game/player/PlayerController.h"
#include "game/player/PlayerPenaltyController.h"
#include "game/player/PlayerStatsUpdater.h"
#include "game/player/PlayerSystem.h"
#include "game/utilities/AuthorityHandler.h"

namespace Orvane::Interactable {

namespace {
// Gives the index by which hit reports name a tool. Null hands or a missing manifest yield
// NotListed, and HandleHit sends that value on like any other index.
std::uint16_t ManifestIndexOf(const PlayerInteractController* hands, const PickupableSO* type) {
    const InteractablesManifest* manifest = hands ? hands->interactablesManifest.Get() : nullptr;
    return manifest ? manifest->GetIndexOf(type) : InteractablesManifest::NotListed;
}
// Validity is tested first, so authority is not asked of an invalid object. The qualified call
// runs the NetworkBehaviour version of IsValid, not an override.
bool IsHere(const engine::net::NetworkBehaviour* b) { return b->engine::net::NetworkBehaviour::IsValid() && b->HasStateAuthority(); }
} // namespace

// ---------------------------------------------------------------- banana

bool BananaPickupable::CanUse(PlayerInteractController* hands) {
    (void)hands;
    // The local flag is tested as well as the networked one, so a banana once eaten stays unusable
    // here even if IsUsing goes back to false.
    return !IsUsing.Get() && !eaten;
}

void BananaPickupable::OnUseStart(PlayerInteractController* hands) {
    if (!hands || !CanUse(hands) || !IsHere(this)) return;
    eaten = true;
    IsUsing = true;
    hands->NotifyAction(interactType, Type.Get());
    ::Player::PlayerController* eater = hands->PlayerController.Get();
    if (Player::PlayerAnimatorController* animator = eater ? eater->AnimatorController() : nullptr) animator->NotifyEat();
    hands->ReportConsumableUse(Config.Get());

    // Only the side effects wait for the grant: the peel follows after EatDelay either way.
    if (::AuthorityHandler* handler = GetAuthorityHandler()) {
        // The grant may come after the banana or the eater is gone, so the callback holds refs
        // instead of raw pointers and checks both again before applying anything.
        engine::Ref<BananaPickupable> self(this);
        engine::Ref<::Player::PlayerController> who(eater);
        handler->RequestAuthority(
            [self, who] {
                BananaPickupable* me = self.Get();
                ::Player::PlayerController* avatar = who.Get();
                ConsumableSO* config = me ? me->Config.Get() : nullptr;
                PlayerPenaltyController* penalties = avatar ? avatar->PenaltyController.Get() : nullptr;
                if (!config || !penalties) return;
                // Effects that are not of the player kind are passed over; the cast yields null
                // for them.
                for (const auto& effect : config->ConsumeSideEffects)
                    if (auto* playerEffect = dynamic_cast<PlayerTaskSideEffectSo*>(effect.Get()))
                        penalties->AddTaskPenalty(playerEffect);
                if (Player::PlayerAnimatorController* animator = avatar->AnimatorController())
                    animator->NotifyConsumableUsed(config);
            },
            {});
    }
    eatTimer = 0;
    // With no delay the banana finishes inside this call, and the finished flag then makes
    // FixedUpdateNetwork return early.
    if (EatDelay <= 0) FinishEating();
}

void BananaPickupable::FixedUpdateNetwork() {
    UsablePickupable::FixedUpdateNetwork();
    if (!eaten || finished || !IsHere(this)) return;
    // With an EatDelay of 1 and ticks of 0.25 seconds, the fourth tick finishes the banana.
    eatTimer += Runner()->DeltaTime();
    if (eatTimer >= EatDelay) FinishEating();
}

// Finishing goes through Drop first, and the swap to the peel happens in its callback. The flag is
// set before Drop so that a second call cannot start another drop or spawn another peel.
void BananaPickupable::FinishEating() {
    if (finished) return;
    finished = true;
    engine::Ref<BananaPickupable> self(this);
    Drop(
        [self] {
            BananaPickupable* me = self.Get();
            if (!me || !me->Object()) return;
            engine::net::NetworkRunner* runner = me->Runner();
            // Authority is asked again because it may have changed by the time the callback runs;
            // without it this peer neither spawns nor despawns.
            if (!runner || !me->HasStateAuthority()) return;
            engine::GameObject* peel = me->PeelPrefab.Get();
            if (auto* networked = peel ? peel->GetComponent<engine::net::NetworkObject>() : nullptr)
                runner->Spawn(networked, me->transform()->position(), me->transform()->rotation());
            // Despawning comes last because the peel takes its position and rotation from the
            // banana. Without a networked PeelPrefab the banana still goes, leaving nothing
            // behind.
            runner->Despawn(me->Object());
        },
        true, false, 1.0f);
}

void BananaPickupable::Reflect(engine::FieldVisitor& v) {
    UsablePickupable::Reflect(v);
    v("PeelPrefab", PeelPrefab);
    v("EatDelay", EatDelay);
    v("Config", Config);
}

// ---------------------------------------------------------------- melee tool

bool PlayerInteractPickupable::CanUse(PlayerInteractController* hands) {
    (void)hands;
    return activeTime <= 0;
}

void PlayerInteractPickupable::OnUseStart(PlayerInteractController* hands) {
    if (!hands || !CanUse(hands)) return;
    SetUsing(true);
    usingPlayer = hands;
    hands->NotifyAction(interactType, Type.Get());
    // Clearing the list lets a player hit by the previous swing be hit again by this one.
    collisionList.clear();
    activeTime = hands->interactActionCooldown;
}

// Compares boxes, not the round shapes, so a target near a corner can count while outside the
// sphere. A missing zone, motor or body collider means no hit.
bool PlayerInteractPickupable::Overlaps(::Player::PlayerController* target) const {
    const engine::physics::SphereCollider* zone = hitCollider.Get();
    engine::kcc::CharacterController* motor = target->CharacterMotor.Get();
    const engine::physics::CapsuleCollider* body = motor ? motor->collider() : nullptr;
    if (!zone || !body) return false;
    const float r = zone->radius();
    engine::Bounds box(zone->bounds().center, engine::Vector3(2 * r, 2 * r, 2 * r));
    return box.Intersects(body->bounds());
}

void PlayerInteractPickupable::FixedUpdateNetwork() {
    UsablePickupable::FixedUpdateNetwork();
    if (!HasStateAuthority() || activeTime <= 0) return;
    activeTime -= Runner()->DeltaTime();
    PlayerInteractController* swinger = usingPlayer.Get();
    // activeTime counts down, so the delay is taken off the top. With a cooldown of 1 and a delay
    // of 0.25, hits are sought while 0.75 or less remains; before that neither branch below runs,
    // and the tick that reaches zero ends the use.
    const float windowEnd = swinger ? swinger->interactActionCooldown - activationDelay : 0;
    if (swinger && activeTime > 0 && activeTime <= windowEnd) {
        // Only the search is skipped: the timer has already moved, so the swing still ends on
        // time.
        if (disableHitDetection) return;
        ::Player::PlayerController* self = swinger->PlayerController.Get();
        PlayerSystem* players = PlayerSystem::Instance();
        if (!players) return;
        // A copy: a hit may change the roster (a downed ape leaving, say).
        const auto roster = players->ActivePlayers();
        for (const auto& ref : roster) {
            ::Player::PlayerController* target = ref.Get();
            if (!target || target == self) continue;
            bool already = false;
            for (const auto& hit : collisionList) already = already || hit.Get() == target;
            if (already || !Overlaps(target)) continue;
            // Overlap is tested on each tick of the window, so the target is recorded to take one
            // hit per swing however long it stays in reach.
            collisionList.emplace_back(target);
            HandleHit(target);
        }
    } else if (!swinger || activeTime <= windowEnd) {
        SetUsing(false);
    }
}

// The target reacts first, then the tool's own effect runs, then the stats go out. Swinger and
// target are each reported both to their own stats component and to the mission system, and a
// missing receiver skips just its own report.
void PlayerInteractPickupable::HandleHit(::Player::PlayerController* target) {
    PlayerInteractController* swingerHands = usingPlayer.Get();
    ::Player::PlayerController* swinger = swingerHands ? swingerHands->PlayerController.Get() : nullptr;
    if (!target || target == swinger) return;
    target->HitWithPickupable(swinger);
    OnToolCollide(target);
    const std::uint16_t index = ManifestIndexOf(swingerHands, Type.Get());
    auto* mission = Accolades::NetworkPlayerStatsSystem::Instance();
    // An instance that exists but is not valid is treated as absent, so no RPC is sent through it.
    if (mission && !mission->IsValid()) mission = nullptr;
    if (auto* stats = swinger ? swinger->GetComponent<Player::PlayerStatsUpdater>() : nullptr) stats->Rpc_NotifyHitAllyWithTool(index);
    if (mission && swingerHands) mission->Rpc_NotifyHitAllyWithTool(swingerHands->OwnerPlayerRef(), index);
    if (auto* stats = target->GetComponent<Player::PlayerStatsUpdater>()) stats->Rpc_NotifyHitByTool(index);
    if (mission) mission->Rpc_NotifyHitByTool(target->PlayerRef.Get(), index);
}

void PlayerInteractPickupable::Reflect(engine::FieldVisitor& v) {
    UsablePickupable::Reflect(v);
    v("hitCollider", hitCollider);
    v("activationDelay", activationDelay);
}

// ---------------------------------------------------------------- reflex hammer

void ReflexHammerComponent::OnToolCollide(::Player::PlayerController* target) {
    const engine::Vector3 source = transform()->position();
    const float stun = minStunTime.IsAlive() ? minStunTime->Value() : 0.0f;
    using Stun = ::Player::PlayerController::StunTypeEnum;
    if (target->HasStateAuthority())
        target->ApplyImpulseStun(source, impulseDirectionalForce, impulseUpwardForce, stun, false, Stun::Bonk, kBonkStaminaCost);
    else
        target->Rpc_ApplyImpulseStun(source, impulseDirectionalForce, impulseUpwardForce, stun, false, Stun::Bonk,
                                     kBonkStaminaCost);
    // The sum is an int and is cast back to eight bits, so 255 is followed by 0. Each bonk still
    // changes the value.
    TimesBonked = static_cast<std::uint8_t>(TimesBonked.Get() + 1);
}

void ReflexHammerComponent::OnBonk() {
    if (bonkSfxInstance) bonkSfxInstance->Play();
}

void ReflexHammerComponent::Spawned() {
    PlayerInteractPickupable::Spawned();
    // Without a bonkSfx no instance is made, which is why OnBonk and Despawned test for one.
    if (KestrumGames::Audio::AudioEvent* sfx = bonkSfx.Get()) bonkSfxInstance = sfx->CreateAudioEventInstance(gameObject());
}

void ReflexHammerComponent::Despawned(engine::net::NetworkRunner* runner, bool hasState) {
    PlayerInteractPickupable::Despawned(runner, hasState);
    if (bonkSfxInstance) bonkSfxInstance->Release();
    // Dropping the released instance makes a later OnBonk do nothing.
    bonkSfxInstance.reset();
}

void ReflexHammerComponent::Reflect(engine::FieldVisitor& v) {
    PlayerInteractPickupable::Reflect(v);
    v("impulseDirectionalForce", impulseDirectionalForce);
    v("impulseUpwardForce", impulseUpwardForce);
    v("minStunTime", minStunTime);
    v("bonkSfx", bonkSfx);
}

} // namespace Orvane::Interactable
