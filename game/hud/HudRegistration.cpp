#include "game/hud/HudRegistration.h"

#include "engine/assets/TypeRegistry.h"
#include "game/hud/PlayerCapabilitiesBasedEnabler.h"

#include <mutex>

namespace Orvane::Hud {

void RegisterHudTypes() {
    static std::once_flag once;
    std::call_once(once, [] { engine::RegisterComponent<Input::PlayerCapabilitiesBasedEnabler>(); });
}

} // namespace Orvane::Hud
