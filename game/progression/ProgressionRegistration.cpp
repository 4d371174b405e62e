/*
 * Makes the progression asset types known to the engine, once per process; call_once also holds
 * concurrent first callers until the registration has finished.
 */
#include "game/progression/ProgressionRegistration.h"

#include "engine/assets/TypeRegistry.h"
#include "game/progression/PlayerLevelCurve.h"
#include "game/progression/ResearchConfigSO.h"

#include <mutex>

namespace Orvane {

void RegisterProgressionTypes() {
    static std::once_flag once;
    std::call_once(once, [] {
        engine::RegisterAsset<ResearchConfigSO>();
        engine::RegisterAsset<PlayerLevelRewardSo>();
        engine::RegisterAsset<PlayerLevelCurve>();
        engine::RegisterAsset<RandomMonkeyNameManifest>();
    });
}

} // namespace Orvane
