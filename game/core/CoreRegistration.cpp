/*
 * Registers the room and prompt assets a single time, even with concurrent callers; the prompt
 * type is given an explicit name.
 */
#include "game/core/CoreRegistration.h"

#include "engine/assets/TypeRegistry.h"
#include "game/core/ControllerGuidePromptSo.h"
#include "game/core/RoomSO.h"

#include <mutex>

namespace Orvane::Core {

void RegisterCoreTypes() {
    static std::once_flag once;
    std::call_once(once, [] {
        engine::RegisterAsset<Map::RoomSO>();
        engine::RegisterAsset<ControllerGuidePromptSo>("Orvane::UI::ControllerGuidePromptSo");
    });
}

} // namespace Orvane::Core
