#include "game/hud/HudRegistration.h"

#include "engine/assets/TypeRegistry.h"
#include "game/hud/PlayerCapabilitiesBasedEnabler.h"
#include "game/hud/ScreenShare.h"

#include <mutex>

namespace Orvane::Hud {

void RegisterHudTypes() {
    static std::once_flag once;
    std::call_once(once, [] {
        engine::RegisterComponent<Input::PlayerCapabilitiesBasedEnabler>();
        engine::RegisterComponent<::ScreenShareOverlayUIController>();
        engine::RegisterComponent<::ScreenSharePointerNetworkObject>();
        engine::RegisterComponent<::ScreenSharePointerUIController>();
    });
}

} // namespace Orvane::Hud
