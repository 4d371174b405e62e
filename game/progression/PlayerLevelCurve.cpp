/*
 * Answers level and reward queries by scanning the authored entries in order. Nothing here sorts
 * them, so the last entry stands for the top level only if the content is in ascending order.
 */
#include "game/progression/PlayerLevelCurve.h"

#include "engine/core/FieldCodecs.h"

namespace Orvane::Progression {

void PlayerLevelRewardSo::Reflect(engine::FieldVisitor& v) { v("descriptionLocKey", descriptionLocKey); }

void PlayerLevelInfo::Reflect(engine::FieldVisitor& v) {
    v("Level", Level);
    v("XpToNext", XpToNext);
    v("PlayerLevelRewardSos", PlayerLevelRewardSos);
}

PlayerLevelInfo PlayerLevelCurve::GetInfoForLevel(int level) const {
    if (levelInfoManifest.empty()) return {};
    for (const auto& info : levelInfoManifest)
        if (info.Level == level) return info;
    // With entries for levels 1, 2 and 3, asking for 7 gives entry 3, but so does any other
    // unlisted level, such as 0.
    return levelInfoManifest.back();
}

std::vector<PlayerLevelRewardSo*> PlayerLevelCurve::GetRewardsForLevel(int level) const {
    std::vector<PlayerLevelRewardSo*> out;
    const PlayerLevelInfo info = GetInfoForLevel(level);
    // Level 0 marks the default result of an empty curve. Otherwise the fallback carries over: a
    // level past the end yields the last entry's rewards.
    if (info.Level == 0) return out;
    for (const auto& reward : info.PlayerLevelRewardSos) out.push_back(reward.Get());
    return out;
}

std::vector<PlayerLevelRewardSo*> PlayerLevelCurve::GetAllRewardsUnlockedAtLevel(int level) const {
    std::vector<PlayerLevelRewardSo*> out;
    // No fallback here: a level below all entries yields nothing. A reward listed in two entries
    // appears twice.
    for (const auto& info : levelInfoManifest)
        if (info.Level <= level)
            for (const auto& reward : info.PlayerLevelRewardSos) out.push_back(reward.Get());
    return out;
}

int PlayerLevelCurve::GetLevelRequiredForRewardUnlock(const PlayerLevelRewardSo* reward) const {
    for (const auto& info : levelInfoManifest)
        for (const auto& r : info.PlayerLevelRewardSos)
            if (r.Get() == reward) return info.Level;
    return 0;
}

int PlayerLevelCurve::GetMaxPlayerLevel() const { return levelInfoManifest.empty() ? -1 : levelInfoManifest.back().Level; }

void PlayerLevelCurve::Reflect(engine::FieldVisitor& v) { v("levelInfoManifest", levelInfoManifest); }

void RandomMonkeyNameManifest::Reflect(engine::FieldVisitor& v) { v("monkeyNames", monkeyNames); }

} // namespace Orvane::Progression
