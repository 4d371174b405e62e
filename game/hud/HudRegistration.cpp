#include "game/hud/HudRegistration.h"

#include "engine/assets/TypeRegistry.h"
#include "game/hud/ActionLogUIController.h"
#include "game/hud/AvailableUpgradesUiBubble.h"
#include "game/hud/HelpRequests.h"
#include "game/hud/LandingUIController.h"
#include "game/hud/NotificationUIController.h"
#include "game/hud/ShipStatusUIController.h"
#include "game/hud/HudPipUiController.h"
#include "game/hud/PlayerCapabilitiesBasedEnabler.h"
#include "game/hud/ResearchCockpitHologramController.h"
#include "game/hud/ResearchProgressManager.h"
#include "game/hud/ResearchUIBadgeController.h"
#include "game/hud/ResearchUIController.h"
#include "game/hud/ResearchWidgets.h"
#include "game/hud/ScreenShare.h"
#include "game/hud/TaskItemUIController.h"
#include "game/hud/TaskListUIController.h"

#include <mutex>

namespace Orvane::Hud {

void RegisterHudTypes() {
    static std::once_flag once;
    std::call_once(once, [] {
        engine::RegisterComponent<Input::PlayerCapabilitiesBasedEnabler>();
        engine::RegisterAsset<Vellora::Gameplay::MapTaskColorIconUIReplacementSO>();
        engine::RegisterComponent<::TaskItemUIController>();
        engine::RegisterComponent<TaskListUIController>();
        engine::RegisterComponent<HudPipUiController>();
        engine::RegisterComponent<::ScreenShareOverlayUIController>();
        engine::RegisterComponent<::ScreenSharePointerNetworkObject>();
        engine::RegisterComponent<::ScreenSharePointerUIController>();
        engine::RegisterComponent<Research::ResearchProgressManager>();
        engine::RegisterComponent<Research::ResearchCockpitHologramController>();
        engine::RegisterComponent<Research::UI::ResearchUIController>();
        engine::RegisterComponent<Research::UI::ResearchUIBadgeController>();
        engine::RegisterComponent<::AvailableUpgradesUiBubble>();
        engine::RegisterComponent<Research::UI::ResearchUpgradeUIController>();
        engine::RegisterComponent<Research::UI::ResearchRoomButtonUIController>();
        engine::RegisterComponent<Research::UI::ResearchDifficultyButtonUIController>();
        engine::RegisterComponent<Research::UI::ResearchBalanceUIController>();
        engine::RegisterComponent<Research::UI::EndlessDistanceTraveledUIController>();
        engine::RegisterComponent<Research::UI::ResearchTutorialUIController>();
        engine::RegisterComponent<Research::UI::ResearchRoomSelectionButtonController>();
        engine::RegisterComponent<Research::UI::ResearchPlanetSelectionButtonController>();
        engine::RegisterComponent<Research::UI::ResearchUpgradeSelectionButtonController>();
        engine::RegisterComponent<Research::UI::ViewResearchUpgradeButtonController>();
        engine::RegisterComponent<ActionLogEntryUIController>();
        engine::RegisterComponent<ActionLogUIController>();
        engine::RegisterComponent<NotificationUIController>();
        engine::RegisterComponent<LandingUIController>();
        engine::RegisterComponent<ShipStatusUIController>();
        engine::RegisterComponent<HelpRequestComponent>();
        engine::RegisterComponent<HelpRequestManager>();
    });
}

} // namespace Orvane::Hud
