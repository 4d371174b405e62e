/*
 * Turns the state of a finished mission into a list of experience lines. GetItemizedXpForPlayer
 * gathers the singletons and scene state into one XpMeritInputs, and GetItemizedXp runs Evaluate
 * over the manifest in order. Evaluate gates a merit on the outcome, gets its number from
 * RawCount, reshapes it with Transform, then caps, offsets and multiplies it. Those three are
 * static and take their data as arguments, so they can be run on made-up inputs. An enum value
 * without a case throws, and only GetItemizedXpForPlayer catches that.
 */
#include "game/mission/XpMerits.h"
#include "game/session/CrewResearch.h"

#include "engine/base/Exceptions.h"
#include "engine/core/FieldCodecs.h"
#include "engine/log/Log.h"
#include "framework/localization/LocalizationUtilities.h"
#include "game/core/MissionInterfaces.h"
#include "game/session/GameManager.h"
#include "game/mission/GameStateMachine.h"
#include "game/mission/ItemDefinitions.h"
#include "game/mission/PlayStateBehaviour.h"
#include "game/mission/LocalPlayerStatsTracker.h"
#include "game/mission/TaskConfigs.h"
#include "game/mission/TaskSystem.h"

#include <cmath>
#include <map>

namespace Orvane::Mission {

namespace {

// Uses find because the map is const and a missing key has to read as 0: an item the player never
// touched simply has no entry.
template <class K, class V>
std::int64_t Lookup(const std::map<K, V>& m, K key) {
    auto it = m.find(key);
    return it == m.end() ? 0 : static_cast<std::int64_t>(it->second);
}

// Drops the fraction toward zero, so 59.9 gives 59 and -0.5 gives 0. Partial seconds or percents
// never round up into an extra count.
std::int64_t Truncated(float seconds) { return static_cast<std::int64_t>(std::trunc(seconds)); }

} // namespace

// Visits the fields in declaration order. A field added to the class also needs a line here, or
// visitors will not see it.
void XpMeritSo::Reflect(engine::FieldVisitor& v) {
    v("meritTitle", meritTitle);
    v("meritSource", meritSource);
    v("enabledOnMissionSuccess", enabledOnMissionSuccess);
    v("enabledOnMissionFailure", enabledOnMissionFailure);
    v("meritCountTransform", meritCountTransform);
    v("countMinimum", countMinimum);
    v("countMaximum", countMaximum);
    v("xpPerCount", xpPerCount);
    v("displayedCountUnitType", displayedCountUnitType);
    v("showEvenWhenTransformedCountIsZero", showEvenWhenTransformedCountIsZero);
    v("showEvenWhenZeroXpApplied", showEvenWhenZeroXpApplied);
    v("associatedTaskSO", associatedTaskSO);
    v("associatedConsumableSO", associatedConsumableSO);
    v("associatedPickupableSO", associatedPickupableSO);
}

void XpMeritManifest::Reflect(engine::FieldVisitor& v) { v("xpMeritSos", xpMeritSos); }

void XpSystem::Reflect(engine::FieldVisitor& v) { v("xpMeritManifest", xpMeritManifest); }

// Produces the signed 64-bit count before any transform, cap or minimum. Differences are taken in
// 64 bits, so they may go below zero without wrapping as the 16-bit counters would. Without a
// scheduler or tracker the counts that depend on it read 0, and that 0 still goes through
// Transform, where OneIfZero makes it 1.
std::int64_t XpSystem::RawCount(const XpMeritSo& merit, const XpMeritInputs& in) {
    using S = XpMeritSource;
    const ::TaskSystem* t = in.scheduler;
    const LocalPlayerStatsTracker* st = in.stats;
    // Takes a pointer to a counter method, so the null check on the scheduler lives here once and
    // the cases below can add and subtract freely.
    auto crew = [t](std::uint16_t (TaskSystem::*counter)() const) -> std::int64_t { return t ? (t->*counter)() : 0; };
    auto local = [st](auto field) -> std::int64_t { return st ? static_cast<std::int64_t>(st->*field) : 0; };
    // Logs the unset reference with the merit's name and returns false, letting the caller give 0
    // instead of throwing. One incomplete merit therefore does not cost the player the other
    // lines.
    auto needs = [&merit](bool set, const char* what) {
        if (!set) engine::Debug::LogError("Xp Merit " + merit.name() + " does not have an associated " + what + " set!");
        return set;
    };
    // Truncated once and shared by both ship cases, so health and damage add up to 100: a ship at
    // 99.7 counts as 99 health and 1 damage.
    const std::int64_t health = Truncated(in.shipHealth);
    const auto& r = in.crewResearch;
    switch (merit.meritSource) {
    case S::AlwaysAwarded: return 1;
    case S::NeverAwarded: return 0;
    case S::MissionCompleted: return in.crewWin ? 1 : 0;
    case S::FinalShipHealthPercent: return health;
    case S::FinalShipDamagePercent: return 100 - health;
    case S::CompletedMissionTaskCount_Player: return local(&LocalPlayerStatsTracker::TimesCompletedAnyMissionTask);
    case S::CompletedMissionTaskCount_EntireTeam: return crew(&TaskSystem::NumMissionTasksCompleted);
    case S::CompletedEmergentTaskCount: return crew(&TaskSystem::NumEmergentTasksCompleted);
    // Urgent work is the sum of repairs and emergencies, here and in the remaining count below.
    // The scheduler is asked for the two parts separately.
    case S::CompletedUrgentTaskCount:
        return crew(&TaskSystem::NumRepairsCompleted) + crew(&TaskSystem::NumEmergenciesCompleted);
    case S::CompletedRepairCount: return crew(&TaskSystem::NumRepairsCompleted);
    case S::CompletedEmergencyCount: return crew(&TaskSystem::NumEmergenciesCompleted);
    // There is no failure counter to read: whatever was assigned and not completed counts as
    // failed. Five assigned and three completed give 2.
    case S::FailedMissionTaskCount_Player:
        return local(&LocalPlayerStatsTracker::TimesAssignedAnyMissionTask) -
               local(&LocalPlayerStatsTracker::TimesCompletedAnyMissionTask);
    case S::FailedMissionTaskCount_EntireTeam:
        return crew(&TaskSystem::NumMissionTasksAssigned) - crew(&TaskSystem::NumMissionTasksCompleted);
    case S::RemainingEmergentTaskCount:
        return crew(&TaskSystem::NumEmergentTasksAssigned) - crew(&TaskSystem::NumEmergentTasksCompleted);
    // With 4 repairs and 2 emergencies assigned, and 3 and 1 of them completed, this gives 6 - 4 =
    // 2.
    case S::RemainingUrgentTaskCount:
        return crew(&TaskSystem::NumRepairsAssigned) + crew(&TaskSystem::NumEmergenciesAssigned) -
               crew(&TaskSystem::NumRepairsCompleted) - crew(&TaskSystem::NumEmergenciesCompleted);
    case S::RemainingRepairCount: return crew(&TaskSystem::NumRepairsAssigned) - crew(&TaskSystem::NumRepairsCompleted);
    case S::RemainingEmergencyCount:
        return crew(&TaskSystem::NumEmergenciesAssigned) - crew(&TaskSystem::NumEmergenciesCompleted);
    case S::PlayerSurvivedMission: return in.playerDowned ? 0 : 1;
    case S::PlayerDiedBecauseNotSeated: return st && st->DiedBecauseNotSeated ? 1 : 0;
    case S::SpecificTaskSoCompletedCount:
    case S::SpecificTaskSoNotCompletedCount:
    // The three sources share one lookup because they differ only in which number is returned. The
    // task itself decides where the numbers come from: a player-specific task is read from the
    // local tracker, any other from the scheduler's team totals.
    case S::ExtraSecondsOnSpecificTask: {
        const BaseTaskSO* task = merit.associatedTaskSO.Get();
        if (!needs(task != nullptr, "task")) return 0;
        std::int64_t completed = 0, assigned = 0, seconds = 0;
        if (task->IsPlayerSpecific()) {
            if (st) {
                completed = Lookup(st->TimesCompletedSpecificTaskSo, task);
                assigned = Lookup(st->TimesAssignedSpecificTaskSo, task);
                auto it = st->ExtraSecondsOnSpecificTaskSo.find(task);
                seconds = it == st->ExtraSecondsOnSpecificTaskSo.end() ? 0 : Truncated(it->second);
            }
        } else if (t) {
            completed = t->GetNumTimesTaskSoWasCompletedByTeam(task);
            assigned = t->GetNumTimesTaskSoWasAssignedToTeam(task);
            seconds = t->GetTotalExtraSecondsOnSpecificTeamTask(task);
        }
        if (merit.meritSource == S::SpecificTaskSoCompletedCount) return completed;
        if (merit.meritSource == S::SpecificTaskSoNotCompletedCount) return assigned - completed;
        return seconds;
    }
    // Each part is truncated before the sum, so 1.6 and 1.6 seconds give 2, not 3. The total thus
    // equals the sum of the two separate sources below.
    case S::ExtraSecondsAcrossAllTasks:
        return (st ? Truncated(st->ExtraSecondsAcrossAllMissionTasks) : 0) +
               (t ? Truncated(t->ExtraSecondsAcrossAllCompletedEmergentTasks()) : 0);
    case S::ExtraSecondsAcrossAllMissionTasks: return st ? Truncated(st->ExtraSecondsAcrossAllMissionTasks) : 0;
    case S::ExtraSecondsAcrossAllEmergentTasks: return t ? Truncated(t->ExtraSecondsAcrossAllCompletedEmergentTasks()) : 0;
    case S::PlayerDownedCount: return local(&LocalPlayerStatsTracker::TimesDowned);
    case S::PlayerUsedSpecificConsumableCount: {
        const ConsumableSO* item = merit.associatedConsumableSO.Get();
        if (!needs(item != nullptr, "consumable")) return 0;
        return st ? Lookup(st->TimesUsedSpecificConsumable, item) : 0;
    }
    case S::PlayerGrabbedSpecificPickupableCount:
    case S::PlayerDroppedSpecificPickupableCount:
    case S::PlayerHitAllyWithSpecificToolCount:
    case S::PlayerHitAllyWithSpecificToolForNoReasonCount:
    case S::PlayerHitBySpecificToolCount: {
        const PickupableSO* item = merit.associatedPickupableSO.Get();
        // The reference is tested before the tracker, so an unset pickupable is logged even when
        // there is no tracker.
        if (!needs(item != nullptr, "pickupable") || !st) return 0;
        switch (merit.meritSource) {
        case S::PlayerGrabbedSpecificPickupableCount: return Lookup(st->TimesGrabbedSpecificPickupable, item);
        case S::PlayerDroppedSpecificPickupableCount: return Lookup(st->TimesDroppedSpecificPickupable, item);
        case S::PlayerHitAllyWithSpecificToolCount: return Lookup(st->TimesHitAllyWithSpecificTool, item);
        case S::PlayerHitAllyWithSpecificToolForNoReasonCount:
            return Lookup(st->TimesHitAllyWithSpecificToolForNoReason, item);
        // The outer labels let just five sources in here, so the default can only be
        // PlayerHitBySpecificToolCount. A source added to the outer group needs its own case above
        // this one.
        default: return Lookup(st->TimesHitBySpecificTool, item);
        }
    }
    case S::PlayerRevivedAllyCount: return local(&LocalPlayerStatsTracker::TimesRevivedAlly);
    case S::PlayerKilledAllyCount: return local(&LocalPlayerStatsTracker::TimesKilledAlly);
    case S::PropagandaPoster:
        return r.cockpitPropagandaPosterPurchased + r.kitchenPropagandaPosterPurchased +
               r.medicalPropagandaPosterPurchased + r.cargoPropagandaPosterPurchased +
               r.quartersPropagandaPosterPurchased + r.botanyPropagandaPosterPurchased +
               r.mechanicalPropagandaPosterPurchased + r.enginesPropagandaPosterPurchased;
    case S::Plants:
        return r.cockpitPlantsPurchased + r.kitchenPlantsPurchased + r.quartersPlantsPurchased + r.botanyPlantsPurchased;
    }
    // Each enumerator has a case that returns, so this is reached only by a stored number outside
    // the enum, such as 2.
    throw engine::ArgumentOutOfRangeException("meritSource " + std::to_string(static_cast<int>(merit.meritSource)) +
                                              " of Xp Merit " + merit.name());
}

// The OneIf transforms reduce the count to 0 or 1. OneIfTrue acts as OneIfPositive, so -1 is not
// true for it, while OneIfUntrue acts as OneIfZero and gives 0 for -1 as well.
std::int64_t XpSystem::Transform(XpMeritSo::MeritCountTransform transform, std::int64_t c) {
    using T = XpMeritSo::MeritCountTransform;
    switch (transform) {
    case T::NoChange: return c;
    case T::TimesMinusOne: return -c;
    case T::OneIfTrue:
    case T::OneIfPositive: return c > 0 ? 1 : 0;
    case T::OneIfUntrue:
    case T::OneIfZero: return c == 0 ? 1 : 0;
    case T::OneIfNonZero: return c != 0 ? 1 : 0;
    case T::OneIfNegative: return c < 0 ? 1 : 0;
    }
    throw engine::ArgumentOutOfRangeException("meritCountTransform " + std::to_string(static_cast<int>(transform)));
}

// The outcome flags are tested before RawCount, so a merit switched off for this outcome is
// neither counted nor able to throw or log.
std::optional<XpMeritResult> XpSystem::Evaluate(const XpMeritSo& merit, const XpMeritInputs& in) {
    if (in.crewWin && !merit.enabledOnMissionSuccess) return std::nullopt;
    // An endless mission that was not won passes both tests, whatever the flags say. A won one
    // still obeys enabledOnMissionSuccess.
    if (!in.endless && !in.crewWin && !merit.enabledOnMissionFailure) return std::nullopt;
    const std::int64_t c = Transform(merit.meritCountTransform, RawCount(merit, in));
    // The cap comes first and the minimum is subtracted after it: a count of 7 with maximum 5 and
    // minimum 2 gives 3. The minimum is an offset and not a floor, so a count of 0 there gives -2.
    // The subtraction is done in 64 bits so that extreme limits cannot overflow.
    const std::int64_t q64 = std::min<std::int64_t>(c, merit.countMaximum) - merit.countMinimum;
    // Counts are small; a quantity past 32 bits is held at its ends.
    const auto q = static_cast<std::int32_t>(std::clamp<std::int64_t>(q64, std::numeric_limits<std::int32_t>::min(),
                                                                      std::numeric_limits<std::int32_t>::max()));
    // Tests the quantity after the cap and minimum, not the bare transformed count: a count of 2
    // with minimum 2 is hidden too.
    if (q == 0 && !merit.showEvenWhenTransformedCountIsZero) return std::nullopt;
    // Single precision, ties to even (the default rounding mode).
    const float product = merit.xpPerCount * static_cast<float>(q);
    // With 2.5 per count, a quantity of 1 gives 2 and a quantity of 3 (7.5) gives 8.
    const float rounded = std::nearbyint(product);
    // Clamped as double because float cannot hold the largest 32-bit integer exactly, and casting
    // an out-of-range value would be undefined.
    const auto xp = static_cast<std::int32_t>(std::clamp<double>(rounded, std::numeric_limits<std::int32_t>::min(),
                                                                 std::numeric_limits<std::int32_t>::max()));
    if (xp == 0 && !merit.showEvenWhenZeroXpApplied) return std::nullopt;
    return XpMeritResult{KestrumGames::Localization::LocalizationUtilities::Translate(merit.meritTitle), q,
                         merit.displayedCountUnitType, xp};
}

std::vector<XpMeritResult> XpSystem::GetItemizedXp(const XpMeritInputs& inputs) const {
    std::vector<XpMeritResult> out;
    const XpMeritManifest* manifest = xpMeritManifest.Get();
    if (!manifest) {
        engine::Debug::LogError("Reference to XpMeritManifest is not set!", this);
        return out;
    }
    // Unset references are skipped silently, and a merit listed twice yields two lines. An
    // exception from Evaluate leaves the loop and drops the lines gathered so far.
    for (const auto& ref : manifest->xpMeritSos)
        if (const XpMeritSo* merit = ref.Get())
            if (auto line = Evaluate(*merit, inputs)) out.push_back(std::move(*line));
    return out;
}

std::vector<XpMeritResult> XpSystem::GetItemizedXpForPlayer(const PlayerNetworkData* player) const {
    if (!xpMeritManifest.Get()) {
        engine::Debug::LogError("Reference to XpMeritManifest is not set!", this);
        return {};
    }
    const LocalPlayerStatsTracker* stats = LocalPlayerStatsTracker::Instance();
    if (!stats) {
        engine::Debug::LogError("Local player stats tracker not found!");
        return {};
    }
    XpMeritInputs in;
    in.stats = stats;
    in.scheduler = TaskSystem::Instance();
    // Without a game manager or state machine the defaults stand: not won and not endless, so the
    // merits are judged as after a lost mission.
    if (const Session::GameManager* gm = Session::GameManager::Instance()) {
        const GameStateMachine* sm = MatchMachine(gm);
        in.crewWin = sm && sm->IsCrewWin();
        const PlayStateBehaviour* play = sm ? sm->PlayState.Get() : nullptr;
        in.endless = play && play->IsEndlessMode;
        in.crewResearch = Session::CrewResearch(gm);
    }
    if (const Core::IMissionShip* ship = Core::IMissionShip::Current()) in.shipHealth = ship->GetShipHealth();
    // The player is this peer's own: its ape is the local crew member.
    const Core::IMissionCrewMember* ape = player ? Core::IMissionCrewMember::Local() : nullptr;
    in.playerDowned = ape && ape->IsDowned();
    // One bad enum value empties the whole list, not just its own line. Catching it here keeps the
    // content error from reaching the caller.
    try {
        return GetItemizedXp(in);
    } catch (const engine::ArgumentOutOfRangeException& e) {
        engine::Debug::LogError(std::string("CONTENT BUG!!!!: ") + e.what(), this);
        return {};
    }
}

} // namespace Orvane::Mission
