#pragma once
// The experience a player needs per level and what each level rewards, and the names a
// player without one is given. Authored content.
#include "engine/assets/Asset.h"
#include "engine/core/Ref.h"
#include "framework/localization/LocalizedString.h"

#include <cstdint>
#include <string>
#include <vector>

namespace Orvane::Progression {

class PlayerLevelRewardSo : public engine::Asset {
    ENGINE_ASSET(PlayerLevelRewardSo)
public:
    KestrumGames::Localization::LocalizedString descriptionLocKey;
    void Reflect(engine::FieldVisitor& v) override;
};

struct PlayerLevelInfo {
    std::int32_t Level = 0;
    // Experience needed to leave this level.
    std::int32_t XpToNext = 0;
    std::vector<engine::Ref<PlayerLevelRewardSo>> PlayerLevelRewardSos;
    void Reflect(engine::FieldVisitor& v);
};

class PlayerLevelCurve : public engine::Asset {
    ENGINE_ASSET(PlayerLevelCurve)
public:
    std::vector<PlayerLevelInfo> levelInfoManifest;

    // The first entry of the level; else the last entry; zeros without entries.
    PlayerLevelInfo GetInfoForLevel(int level) const;
    // Empty when the level's entry is level 0 or has no rewards.
    std::vector<PlayerLevelRewardSo*> GetRewardsForLevel(int level) const;
    // The rewards of every entry up to the level, in curve order.
    std::vector<PlayerLevelRewardSo*> GetAllRewardsUnlockedAtLevel(int level) const;
    // The first level whose rewards hold it; 0 when none does.
    int GetLevelRequiredForRewardUnlock(const PlayerLevelRewardSo* reward) const;
    // The last entry's level; -1 without entries.
    int GetMaxPlayerLevel() const;

    void Reflect(engine::FieldVisitor& v) override;
};

class RandomMonkeyNameManifest : public engine::Asset {
    ENGINE_ASSET(RandomMonkeyNameManifest)
public:
    std::vector<std::string> monkeyNames;
    void Reflect(engine::FieldVisitor& v) override;
};

} // namespace Orvane::Progression
