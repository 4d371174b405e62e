/*
 * Makes seven HUD component types and one asset type known to the engine's type registry, once per
 * process however often it is called.
 */
#include "game/hud/HudRegistration.h"

#include "engine/assets/TypeRegistry.h"
#include "game/hud/HudPipUiController.h"
#include "game/hud/PlayerCapabilitiesBasedEnabler.h"
#include "game/hud/ScreenShare.h"
#include "game/hud/TaskItemUIController.h"
#include "game/hud/TaskListUIController.h"

#include <mutex>

namespace Orvane::Hud {

void RegisterHudTypes() {
    static std::once_flag once;
    // Concurrent callers block here until the first one has finished, so the types are registered
    // by the time any call returns. If the lambda throws, the flag stays unset and the next call
    // tries again.
    std::call_once(once, [] {
        engine::RegisterComponent<Input::PlayerCapabilitiesBasedEnabler>();
        engine::RegisterAsset<Vellora::Gameplay::MapTaskColorIconUIReplacementSO>();
        engine::RegisterComponent<::TaskItemUIController>();
        engine::RegisterComponent<TaskListUIController>();
        engine::RegisterComponent<HudPipUiController>();
        engine::RegisterComponent<::ScreenShareOverlayUIController>();
        engine::RegisterComponent<::ScreenSharePointerNetworkObject>();
        engine::RegisterComponent<::ScreenSharePointerUIController>();
    });
}

} // namespace Orvane::Hud
