#pragma once
// The hint that a station needs an item, shown when the local player tries to use it
// without: the task's title with the item it needs, or both items for a station that needs
// two. A translated template that does not fit its arguments shows as it stands (logged
// once) rather than failing.
#include "engine/core/Behaviour.h"
#include "engine/core/EventList.h"
#include "engine/core/Ref.h"
#include "engine/ui/TextComponent.h"
#include "framework/localization/LocalizedString.h"

#include <string>

namespace Orvane::Interactable {
class Interactable;
}

namespace Orvane::Hud {

class InteractableTooltipUIController : public engine::Behaviour {
    ENGINE_COMPONENT(InteractableTooltipUIController)
public:
    engine::Ref<engine::ui::TextComponent> RequiresPickupableText;
    // {0} the task's title, {1} the first required item's title.
    KestrumGames::Localization::LocalizedString RequiresPickupableString;
    // For a station that needs two items: {0} the task, {1} and {2} the two items. Without
    // it the first template is given all three.
    KestrumGames::Localization::LocalizedString RequiresPickupablesOrString;
    engine::EventList<> OnShowRequiresPickupable;
    bool listenersInitialized = false;

    void ShowRequiresPickupable(Interactable::Interactable* interactable);
    // The template filled with the titles; the template as it stands when it does not fit.
    static std::string FormatRequirement(const std::string& format, const std::string& task, const std::string& first,
                                         const std::string* second);

    void Reflect(engine::FieldVisitor& v) override;

protected:
    void Start() override { TryListen(); }
    void OnEnable() override { TryListen(); }
    void OnDisable() override;
    void Update() override;

private:
    void TryListen();

    engine::Ref<engine::Object> handsSource;
};

} // namespace Orvane::Hud
