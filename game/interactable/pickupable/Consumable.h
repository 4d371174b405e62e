#pragma once
// A world item that an ape uses up on the spot (looks at it, presses Interact): the consumer
// takes over the item through the authority handshake and, once granted, receives the player
// side effects of its definition and despawns the item. A refused or timed-out
// handshake (someone else is eating it) applies nothing and leaves the item where it is.
#include "engine/core/Ref.h"
#include "engine/net/NetworkBehaviour.h"
#include "game/interactable/IPlayerTargetable.h"

#include <cstdint>
#include <functional>
#include <string>

class AuthorityHandler;
class ConsumableSO;

namespace Orvane::Interactable {

class Consumable : public engine::net::NetworkBehaviour, public IPlayerTargetable {
    ENGINE_COMPONENT(Consumable)
public:
    engine::Ref<ConsumableSO> Config;

    // Runs on the consumer's peer; `hands` are the consumer's. `eaten` runs there once the
    // item is granted and used up, never after a refusal.
    void Consume(PlayerInteractController* hands, std::function<void()> eaten = {});
    // One of its effects cures a sickness.
    bool HasSicknessHeal() const;
    bool IsDespawning() const { return isDespawning; }

    // ---- targeting
    bool HasUIAttachPosition() const override { return !isDespawning; }
    engine::Vector3 GetUIAttachPosition() const override;
    bool IsPickable(PlayerInteractController* player) override {
        (void)player;
        return true;
    }
    bool AllowPickingInsideCollider(PlayerInteractController* player) override {
        (void)player;
        return false;
    }
    void SetLookingHighlight(bool highlight) override { Highlight(highlight); }
    void SetInterestHighlight(bool highlight) override { Highlight(highlight); }
    bool IsValid() const override;
    bool IsForAssist() const override { return false; }
    std::string GetAssistText() const override { return {}; }
    // The tick a timed highlight was set for (0: none).
    std::int32_t LastHighlightTick() const { return lastHightlightTick; }

    void FixedUpdate() override;
    void Despawned(engine::net::NetworkRunner* runner, bool hasState) override;
    void Reflect(engine::FieldVisitor& v) override;

private:
    ::AuthorityHandler* Handler();
    void Highlight(bool on);
    // False when it was already on its way out.
    bool ApplyTo(engine::Ref<engine::GameObject> consumer);

    engine::Ref<::AuthorityHandler> authorityHandler;
    std::int32_t lastHightlightTick = 0;
    bool isDespawning = false;
};

} // namespace Orvane::Interactable
