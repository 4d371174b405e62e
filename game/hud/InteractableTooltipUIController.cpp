/*
 * Subscribes to the local ape's interact controller and, when that reports a missing item, fills a
 * translated template and raises the show event. `Update` keeps the subscription on the current
 * ape, and `handsSource` remembers which controller holds it.
 */
#include "game/hud/InteractableTooltipUIController.h"

#include "engine/base/WorldLocal.h"
#include "engine/core/EventListFields.h"
#include "engine/core/FieldCodecs.h"
#include "engine/log/Log.h"
#include "engine/text/Format.h"
#include "framework/localization/LocalizationUtilities.h"
#include "game/interactable/Interactable.h"
#include "game/interactable/PlayerInteractController.h"
#include "game/mission/ItemDefinitions.h"
#include "game/mission/TaskConfigs.h"
#include "game/player/PlayerController.h"

#include <set>

using KestrumGames::Localization::LocalizationUtilities;

namespace Orvane::Hud {

void InteractableTooltipUIController::Reflect(engine::FieldVisitor& v) {
    v("RequiresPickupableText", RequiresPickupableText);
    v("RequiresPickupableString", RequiresPickupableString);
    v("RequiresPickupablesOrString", RequiresPickupablesOrString);
    v("OnShowRequiresPickupable", OnShowRequiresPickupable);
}

// May be called at any time and as often as wanted: it does nothing once subscribed, and without a
// local ape it leaves the flag unset so that the next `Update` tries again.
void InteractableTooltipUIController::TryListen() {
    if (listenersInitialized) return;
    auto* hands = Interactable::PlayerInteractController::Of(::Player::PlayerController::Local());
    if (!hands) return;
    hands->OnInteractableRequiresPickupable += {this, &InteractableTooltipUIController::ShowRequiresPickupable};
    handsSource = hands;
    listenersInitialized = true;
}

void InteractableTooltipUIController::OnDisable() {
    if (!listenersInitialized) return;
    // Unsubscribes from the remembered controller, because the local ape may be another one by
    // now. If the remembered one is gone the cast gives null and there is nothing to undo.
    if (auto* hands = dynamic_cast<Interactable::PlayerInteractController*>(handsSource.Get()))
        hands->OnInteractableRequiresPickupable -= {this, &InteractableTooltipUIController::ShowRequiresPickupable};
    handsSource = nullptr;
    listenersInitialized = false;
}

void InteractableTooltipUIController::Update() {
    // The HUD comes up before the local ape spawns, and a respawned ape is a new one: listen
    // to the ape there is.
    if (listenersInitialized && !handsSource.IsAlive()) listenersInitialized = false;
    TryListen();
}

std::string InteractableTooltipUIController::FormatRequirement(const std::string& format, const std::string& task,
                                                               const std::string& first, const std::string* second) {
    // Only the arguments that exist are passed. "{0}: {1} or {2}" with "Repair", "Wrench" and
    // "Fuse" gives "Repair: Wrench or Fuse"; without a second item the same template does not fit
    // and is returned unfilled.
    auto text = second ? engine::TryFormat(format, task, first, *second) : engine::TryFormat(format, task, first);
    if (text) return *std::move(text);
    struct Reported {
        std::set<std::string> formats;
    };
    // `insert` reports true only for a text not yet in the set, so each template is logged once
    // per world.
    if (engine::WorldStatic<Reported>().formats.insert(format).second)
        engine::Debug::LogWarning("[InteractableTooltipUIController] The template \"" + format +
                                  "\" does not fit the task and item titles; shown as it stands.");
    return format;
}

void InteractableTooltipUIController::ShowRequiresPickupable(Interactable::Interactable* interactable) {
    BaseTaskSO* config = interactable ? interactable->GetTaskConfig() : nullptr;
    // An interactable without a task shows nothing, and the event is not raised either.
    if (!config) return;
    const auto& required = interactable->RequiredPickupables();
    auto title = [](const engine::Ref<PickupableSO>& item) { return item ? item->DisplayTitle() : std::string(); };
    if (auto* label = RequiresPickupableText.Get(); label && !required.empty()) {
        const std::string task = config->DisplayTitle();
        // Exactly two items name both; with one item, or three and more, only the first is named.
        if (required.size() == 2) {
            const std::string second = title(required[1]);
            const auto& term = RequiresPickupablesOrString.Key.empty() ? RequiresPickupableString : RequiresPickupablesOrString;
            label->SetText(FormatRequirement(LocalizationUtilities::Translate(term), task, title(required[0]), &second));
        } else {
            label->SetText(
                FormatRequirement(LocalizationUtilities::Translate(RequiresPickupableString), task, title(required[0]), nullptr));
        }
    }
    // Raised even when the label was left alone, for want of a label or of required items.
    OnShowRequiresPickupable.Invoke();
}

} // namespace Orvane::Hud
