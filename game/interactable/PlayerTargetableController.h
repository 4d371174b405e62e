#pragma once
// Makes an ape a target of the other players' pick ray: who may take it (to carry it), its
// highlight while looked at, and the carry that starts when another player interacts with it.
// A highlight lapses two ticks after it was last set; the hands set it again every tick their
// player keeps looking.
#include "engine/core/Behaviour.h"
#include "engine/core/Ref.h"
#include "game/interactable/IPlayerTargetable.h"

namespace Player {
class PlayerController;
}

namespace Orvane::Presentation {
class OutlineMesh;
} // namespace Orvane::Presentation

namespace Orvane::Interactable {

class PlayerTargetableController : public engine::Behaviour, public IPlayerTargetable {
    ENGINE_COMPONENT(PlayerTargetableController)
public:
    // Living apes may be taken, not only downed ones.
    static constexpr bool AllowPickingLivingPlayers = true;

    engine::Ref<::Player::PlayerController> playerController;
    ::Player::PlayerController* PlayerController() const { return playerController.Get(); }
    // Shown while this ape is highlighted, in the looking or the interest style.
    engine::Ref<Presentation::OutlineMesh> outline;

    bool HasUIAttachPosition() const override { return true; }
    engine::Vector3 GetUIAttachPosition() const override;
    bool IsPickable(PlayerInteractController* player) override;
    bool AllowPickingInsideCollider(PlayerInteractController*) override { return false; }
    void SetLookingHighlight(bool highlight) override;
    void SetInterestHighlight(bool highlight) override;
    bool IsValid() const override;
    bool IsForAssist() const override { return false; }
    std::string GetAssistText() const override { return {}; }

    // Starts the carry of this ape by the interacting player.
    void Interact(PlayerInteractController* playerInteractController);

    // The network tick + 1 at which a highlight was last set (1 before any simulation), 0 when none.
    int LastHighlightTick() const { return lastHightlightTick; }
    // The highlight shown: on, and whether it is the looked-at kind.
    bool IsHighlighted() const { return highlighted; }
    bool IsLooking() const { return isLooking; }

    void Reflect(engine::FieldVisitor& v) override;

protected:
    void Awake() override;
    void FixedUpdate() override;

private:
    void setHighlight(bool highlight, bool looking);

    int lastHightlightTick = 0;
    bool highlighted = false;
    bool isLooking = false;
};

} // namespace Orvane::Interactable
