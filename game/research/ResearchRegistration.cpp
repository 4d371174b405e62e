/*
 * Registers the research components with the engine's type registry, behind a guard that makes
 * repeated calls harmless. The set covers the progress manager, the hologram controller, the badge
 * and the bubble, and the screen with its button controllers.
 */
#include "game/research/ResearchRegistration.h"

#include "engine/assets/TypeRegistry.h"
#include "game/research/AvailableUpgradesUiBubble.h"
#include "game/research/ResearchCockpitHologramController.h"
#include "game/research/ResearchProgressManager.h"
#include "game/research/ResearchUIBadgeController.h"
#include "game/research/ResearchUIController.h"
#include "game/research/ResearchWidgets.h"

#include <mutex>

namespace Orvane::Research {

void RegisterResearchTypes() {
    // The flag is a function-local static, so it outlives each call. With std::call_once a second
    // thread that arrives during registration waits for it to finish, so the types are registered
    // for that caller too when the function returns. An exception inside the lambda leaves the
    // flag unset and the next call tries again.
    static std::once_flag once;
    std::call_once(once, [] {
        engine::RegisterComponent<ResearchProgressManager>();
        engine::RegisterComponent<ResearchCockpitHologramController>();
        engine::RegisterComponent<UI::ResearchUIController>();
        engine::RegisterComponent<UI::ResearchUIBadgeController>();
        engine::RegisterComponent<::AvailableUpgradesUiBubble>();
        engine::RegisterComponent<UI::ResearchUpgradeUIController>();
        engine::RegisterComponent<UI::ResearchRoomButtonUIController>();
        engine::RegisterComponent<UI::ResearchDifficultyButtonUIController>();
        engine::RegisterComponent<UI::ResearchBalanceUIController>();
        engine::RegisterComponent<UI::EndlessDistanceTraveledUIController>();
        engine::RegisterComponent<UI::ResearchTutorialUIController>();
        engine::RegisterComponent<UI::ResearchRoomSelectionButtonController>();
        engine::RegisterComponent<UI::ResearchPlanetSelectionButtonController>();
        engine::RegisterComponent<UI::ResearchUpgradeSelectionButtonController>();
        engine::RegisterComponent<UI::ViewResearchUpgradeButtonController>();
    });
}

} // namespace Orvane::Research
