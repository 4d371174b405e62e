/*
 * Registers the progression asset types under fixed names, once per process even if several
 * threads call together.
 */
#include "game/progression/ProgressionRegistration.h"

#include "engine/assets/TypeRegistry.h"
#include "game/progression/PlayerLevelCurve.h"
#include "game/progression/ResearchConfigSO.h"

#include <mutex>

namespace Orvane::Progression {

void RegisterProgressionTypes() {
    static std::once_flag once;
    std::call_once(once, [] {
        // These names leave out the Progression namespace the classes live in, so they cannot be
        // derived from the qualified class names.
        engine::RegisterAsset<ResearchConfigSO>("Orvane::ResearchConfigSO");
        engine::RegisterAsset<PlayerLevelRewardSo>("Orvane::PlayerLevelRewardSo");
        engine::RegisterAsset<PlayerLevelCurve>("Orvane::PlayerLevelCurve");
        engine::RegisterAsset<RandomMonkeyNameManifest>("Orvane::RandomMonkeyNameManifest");
    });
}

} // namespace Orvane::Progression
