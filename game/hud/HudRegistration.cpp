#include "game/hud/HudRegistration.h"

#include "engine/assets/TypeRegistry.h"
#include "game/hud/ActionLogUIController.h"
#include "game/hud/HelpRequests.h"
#include "game/hud/LandingUIController.h"
#include "game/hud/NotificationUIController.h"
#include "game/hud/ShipStatusUIController.h"
#include "game/hud/HudPipUiController.h"
#include "game/hud/PlayerCapabilitiesBasedEnabler.h"
#include "game/hud/ScreenShare.h"
#include "game/hud/TaskItemUIController.h"
#include "game/hud/TypewriterEffect.h"
#include "game/hud/TaskListUIController.h"
#include "game/hud/TaskMapIcon.h"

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
        engine::RegisterComponent<ActionLogEntryUIController>();
        engine::RegisterComponent<ActionLogUIController>();
        engine::RegisterComponent<NotificationUIController>();
        engine::RegisterComponent<LandingUIController>();
        engine::RegisterComponent<ShipStatusUIController>();
        engine::RegisterComponent<HelpRequestComponent>();
        engine::RegisterComponent<HelpRequestManager>();
        engine::RegisterComponent<TypewriterEffect>();
        engine::RegisterComponent<TaskMapIcon>();
    });
}

} // namespace Orvane::Hud
