/*
 * Lets a player use up an item, with the state authority deciding between rivals. Consume asks for
 * authority, and the grant runs ApplyTo, which hands out the effects, tells the animator and
 * despawns the item. The isDespawning flag ties these steps together: once it is set, further
 * attempts stop. Separately, a highlight is stored as a tick number and expires in FixedUpdate
 * unless it is renewed.
 */
#include "game/interactable/pickupable/Consumable.h"

#include "engine/core/FieldCodecs.h"
#include "engine/core/GameObject.h"
#include "engine/net/NetworkObject.h"
#include "engine/net/NetworkRunner.h"
#include "game/interactable/PlayerInteractController.h"
#include "game/mission/ItemDefinitions.h"
#include "game/mission/TaskSideEffects.h"
#include "game/player/PlayerAnimatorController.h"
#include "game/player/PlayerController.h"
#include "game/player/PlayerPenaltyController.h"
#include "game/utilities/AuthorityHandler.h"
#include "game/utilities/NetworkExtensions.h"

namespace Orvane::Interactable {

::AuthorityHandler* Consumable::Handler() {
    if (!authorityHandler.IsSet()) authorityHandler = GetComponent<::AuthorityHandler>();
    return authorityHandler.Get();
}

void Consumable::Consume(PlayerInteractController* hands, std::function<void()> eaten) {
    ::AuthorityHandler* handler = Handler();
    if (!handler || !hands || isDespawning) return;
    // The answer may come after the item or the consumer is gone, so the callback keeps references
    // and resolves them again instead of holding raw pointers.
    engine::Ref<Consumable> self(this);
    engine::Ref<engine::GameObject> consumer(hands->gameObject());
    handler->RequestAuthority(
        [self, consumer, eaten = std::move(eaten)] {
            Consumable* me = self.Get();
            if (me && me->ApplyTo(consumer) && eaten) eaten();
        },
        {});
}

bool Consumable::ApplyTo(engine::Ref<engine::GameObject> consumer) {
    // Checked again because two Consume calls can both pass the first test while their requests
    // are open. The first grant sets the flag, so the second returns false and its eaten callback
    // does not run.
    if (isDespawning) return false;
    ::Player::PlayerController* avatar = consumer ? consumer->GetComponent<::Player::PlayerController>() : nullptr;
    ConsumableSO* config = Config.Get();
    // Without an avatar or a definition no effects are given, yet the item is still used up and
    // the result is true.
    if (avatar && config) {
        if (PlayerPenaltyController* penalties = avatar->PenaltyController.Get())
            for (const auto& effect : config->ConsumeSideEffects)
                if (auto* playerEffect = dynamic_cast<PlayerTaskSideEffectSo*>(effect.Get()))
                    penalties->AddTaskPenalty(playerEffect);
        if (Player::PlayerAnimatorController* animator = avatar->AnimatorController()) animator->NotifyConsumableUsed(config);
    }
    if (engine::net::NetworkRunner* runner = Runner()) {
        // Set before the despawn call, so the item already counts as gone while its object still
        // exists.
        isDespawning = true;
        runner->Despawn(Object());
    }
    return true;
}

bool Consumable::HasSicknessHeal() const {
    if (!Config.IsAlive()) return false;
    for (const auto& effect : Config->ConsumeSideEffects)
        if (dynamic_cast<SicknessHealSideEffectSo*>(effect.Get())) return true;
    return false;
}

engine::Vector3 Consumable::GetUIAttachPosition() const { return transform()->position(); }

bool Consumable::IsValid() const { return Extensions::NetworkBehaviourExtensions::IsValidAndNotUnloading(this); }

void Consumable::Highlight(bool on) {
    engine::net::NetworkRunner* runner = Runner();
    // Tick 100 is stored as 101, and FixedUpdate ends the highlight at tick 103, the first with a
    // difference above 1. The added 1 also keeps tick 0 apart from the value for no highlight.
    lastHightlightTick = on ? (runner && runner->IsRunning() ? runner->Tick() + 1 : 1) : 0;
}

void Consumable::FixedUpdate() {
    if (lastHightlightTick == 0) return;
    // The hands refresh the highlight every tick they look at it.
    engine::net::NetworkRunner* runner = Runner();
    if (!runner || !runner->IsRunning() || runner->Tick() - lastHightlightTick > 1) {
        SetInterestHighlight(false);
        lastHightlightTick = 0;
    }
}

void Consumable::Despawned(engine::net::NetworkRunner* runner, bool hasState) {
    NetworkBehaviour::Despawned(runner, hasState);
    // Covers a despawn that did not start in ApplyTo, so a grant that arrives late applies
    // nothing.
    isDespawning = true;
}

void Consumable::Reflect(engine::FieldVisitor& v) {
    NetworkBehaviour::Reflect(v);
    v("Config", Config);
}

} // namespace Orvane::Interactable
