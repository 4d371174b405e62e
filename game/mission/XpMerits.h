#pragma once
// The itemised experience of the local player at the end of a mission: each merit asset of
// the manifest, in order, turns one count of the finished mission (the crew's outcome, the
// ship, the scheduler's crew-wide counters, the player's own counters, the crew's research)
// into a line with a title, a quantity, a display unit and its experience. Every peer works
// out its own player's lines; nothing here is networked.
#include "engine/assets/Asset.h"
#include "engine/core/Ref.h"
#include "framework/localization/LocalizedString.h"
#include "game/progression/ResearchProgressData.h"
#include "game/utilities/Singleton.h"

#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <vector>

class BaseTaskSO;
class ConsumableSO;
namespace Orvane::Mission {
class LocalPlayerStatsTracker;
} // namespace Orvane::Mission
class PickupableSO;
class PlayerNetworkData;
class TaskSystem;

namespace Orvane::Mission {

enum class XpMeritSource : std::int32_t {
    AlwaysAwarded = 0,
    NeverAwarded = 1,
    MissionCompleted = 100,
    FinalShipHealthPercent = 101,
    FinalShipDamagePercent = 102,
    CompletedMissionTaskCount_Player = 200,
    CompletedMissionTaskCount_EntireTeam = 201,
    CompletedEmergentTaskCount = 202,
    CompletedUrgentTaskCount = 203,
    CompletedRepairCount = 204,
    CompletedEmergencyCount = 205,
    FailedMissionTaskCount_Player = 300,
    FailedMissionTaskCount_EntireTeam = 301,
    RemainingEmergentTaskCount = 302,
    RemainingUrgentTaskCount = 303,
    RemainingRepairCount = 304,
    RemainingEmergencyCount = 305,
    PlayerSurvivedMission = 400,
    PlayerDiedBecauseNotSeated = 401,
    SpecificTaskSoCompletedCount = 500,
    SpecificTaskSoNotCompletedCount = 501,
    ExtraSecondsOnSpecificTask = 502,
    ExtraSecondsAcrossAllTasks = 600,
    ExtraSecondsAcrossAllMissionTasks = 601,
    ExtraSecondsAcrossAllEmergentTasks = 602,
    PlayerDownedCount = 700,
    PlayerUsedSpecificConsumableCount = 800,
    PlayerGrabbedSpecificPickupableCount = 801,
    PlayerDroppedSpecificPickupableCount = 802,
    PlayerRevivedAllyCount = 900,
    PlayerKilledAllyCount = 901,
    PlayerHitAllyWithSpecificToolCount = 1000,
    PlayerHitAllyWithSpecificToolForNoReasonCount = 1001,
    PlayerHitBySpecificToolCount = 1100,
    PropagandaPoster = 1200,
    Plants = 1201,
};

enum class XpMeritCountDisplayedUnitType : std::int32_t { None = 0, Multiplier = 1, Seconds = 2, Percent = 3 };

class XpMeritSo : public engine::Asset {
    ENGINE_ASSET(XpMeritSo)
public:
    enum class MeritCountTransform : std::int32_t {
        NoChange = 0,
        TimesMinusOne = 1,
        OneIfTrue = 2,
        OneIfUntrue = 3,
        OneIfZero = 4,
        OneIfNonZero = 5,
        OneIfPositive = 6,
        OneIfNegative = 7,
    };

    KestrumGames::Localization::LocalizedString meritTitle;
    XpMeritSource meritSource = XpMeritSource::AlwaysAwarded;
    bool enabledOnMissionSuccess = true;
    // Counts after a lost mission that is not endless.
    bool enabledOnMissionFailure = true;
    MeritCountTransform meritCountTransform = MeritCountTransform::NoChange;
    // Subtracted from the capped count.
    std::int32_t countMinimum = 0;
    std::int32_t countMaximum = std::numeric_limits<std::int32_t>::max();
    // Negative for a penalty.
    float xpPerCount = 0;
    XpMeritCountDisplayedUnitType displayedCountUnitType = XpMeritCountDisplayedUnitType::None;
    bool showEvenWhenTransformedCountIsZero = false;
    bool showEvenWhenZeroXpApplied = false;
    engine::Ref<BaseTaskSO> associatedTaskSO;
    engine::Ref<ConsumableSO> associatedConsumableSO;
    engine::Ref<PickupableSO> associatedPickupableSO;

    void Reflect(engine::FieldVisitor& v) override;
};

class XpMeritManifest : public engine::Asset {
    ENGINE_ASSET(XpMeritManifest)
public:
    std::vector<engine::Ref<XpMeritSo>> xpMeritSos;
    void Reflect(engine::FieldVisitor& v) override;
};

struct XpMeritResult {
    std::string MeritTitle;
    // The capped count minus the minimum; may be negative.
    std::int32_t Quantity = 0;
    XpMeritCountDisplayedUnitType UnitType = XpMeritCountDisplayedUnitType::None;
    // Before any multiplier; may be negative.
    std::int32_t XpEarned = 0;
    friend bool operator==(const XpMeritResult&, const XpMeritResult&) = default;
};

// What the merits read of the finished mission.
struct XpMeritInputs {
    bool crewWin = false;
    bool endless = false;
    float shipHealth = 0;
    bool playerDowned = false;
    const ::TaskSystem* scheduler = nullptr; // none reads every crew counter as 0
    const LocalPlayerStatsTracker* stats = nullptr;
    Research::ResearchProgressData crewResearch;
};

class XpSystem : public Utils::Singleton<XpSystem> {
    ENGINE_COMPONENT(XpSystem)
public:
    engine::Ref<XpMeritManifest> xpMeritManifest;

    bool IsPersistentSingleton() const override { return false; }

    // The lines of the local player from the scene's state of the finished mission: the
    // summary's outcome, the ship, the scheduler, the local counters and the crew's research.
    // `player` only tells whether the player survived (the local ape's vitals). Empty, with an
    // error logged, without a manifest or a stats tracker.
    std::vector<XpMeritResult> GetItemizedXpForPlayer(const PlayerNetworkData* player) const;
    // The same from given inputs. An out-of-range source or transform of a merit (a content
    // error) throws ArgumentOutOfRangeException.
    std::vector<XpMeritResult> GetItemizedXp(const XpMeritInputs& inputs) const;

    // One merit's line; none when the merit is skipped.
    static std::optional<XpMeritResult> Evaluate(const XpMeritSo& merit, const XpMeritInputs& inputs);
    static std::int64_t RawCount(const XpMeritSo& merit, const XpMeritInputs& inputs);
    static std::int64_t Transform(XpMeritSo::MeritCountTransform transform, std::int64_t count);

    void Reflect(engine::FieldVisitor& v) override;
};

} // namespace Orvane::Mission
