#pragma once
// The prompt over what the local player looks at and can use or pick up. It follows the
// target on screen; a target that is another ape to help shows the assist form with that
// ape's name instead. Using a station, losing the target or the summary hides it. A switch
// from one target straight to another keeps the form of the first.
#include "engine/core/Behaviour.h"
#include "engine/core/EventList.h"
#include "engine/core/Ref.h"
#include "engine/core/Transform.h"
#include "engine/ui/TextComponent.h"

namespace Orvane::Interactable {
class IPlayerTargetable;
}

namespace Orvane::Hud {

class InteractableUIController : public engine::Behaviour {
    ENGINE_COMPONENT(InteractableUIController)
public:
    engine::Ref<engine::Transform> interactableUI, assistInteractableUI;
    engine::EventList<> onShowInteractionUI, onShowAssistUI, onHideInteractionUI;
    engine::Ref<engine::ui::TextComponent> assistPlayernameText;

    Interactable::IPlayerTargetable* CurrentLookingAtTargetable() const { return currentLookingAtTargetable; }

    void Reflect(engine::FieldVisitor& v) override;

protected:
    void Update() override;

private:
    void Hide();

    // Compared only, never followed: the hands' target is read afresh every frame.
    Interactable::IPlayerTargetable* currentLookingAtTargetable = nullptr;
};

} // namespace Orvane::Hud
