#pragma once
// Awards of the mission summary, made from the mission's statistics on the master client:
// every player's achieved accolades, one MVP, and for each other player at most one
// accolade to show, given by a weighted random order to whoever has the fewest other chances
// left. Accolades are assets listed in a manifest whose positions are their network ids.
#include "engine/assets/Asset.h"
#include "engine/core/Ref.h"
#include "engine/net/NetworkDictionary.h"
#include "engine/net/NetworkLinkedList.h"
#include "engine/net/PlayerRef.h"
#include "engine/net/Rpc.h"
#include "framework/localization/LocalizedString.h"
#include "game/mission/NetworkPlayerStatsSystem.h"
#include "game/utilities/NetworkedSingleton.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <tuple>
#include <vector>

namespace engine::render {
class Sprite;
}

namespace Orvane::Accolades {

class BaseAccoladeSO : public engine::Asset {
    ENGINE_ASSET(BaseAccoladeSO)

public:
    KestrumGames::Localization::LocalizedString Name;
    std::shared_ptr<engine::render::Sprite> Sprite;
    float Weight = 1;
    float MVPPoints = 0;

    // Reads the player's statistics; a player without an entry achieves nothing.
    virtual bool HasPlayerAchievedAccolade(engine::net::PlayerRef player) const;
    void Reflect(engine::FieldVisitor& v) override;

protected:
    virtual bool achieved(const NetworkPlayerStatsSystem::PlayerStatsInfo& stats) const {
        (void)stats;
        return false;
    }
};

// A counter against a whole-number threshold.
#define ORVANE_COUNT_ACCOLADE(Type, Field, Counter)                                        \
    class Type : public BaseAccoladeSO {                                                   \
        ENGINE_ASSET(Type)                                                                \
    public:                                                                                \
        std::int32_t Field = 1;                                                            \
        void Reflect(engine::FieldVisitor& v) override;                                    \
                                                                                           \
    protected:                                                                             \
        bool achieved(const NetworkPlayerStatsSystem::PlayerStatsInfo& s) const override { \
            return static_cast<std::int64_t>(s.Counter) >= Field;                          \
        }                                                                                  \
    };
ORVANE_COUNT_ACCOLADE(BallsThrownAccoladeSO, MinTimesThrown, BallsThrown)
ORVANE_COUNT_ACCOLADE(BananasEatenAccoladeSO, MinTimesConsumed, BananasEaten)
ORVANE_COUNT_ACCOLADE(EmergenciesCompletedAccoladeSO, MinEmergenciesCompleted, TimesCompletedEmergencyTask)
ORVANE_COUNT_ACCOLADE(KilledAlliesAccoladeSO, MinTimesKilledAlly, TimesKilledAlly)
ORVANE_COUNT_ACCOLADE(PoopsCreatedAccoladeSO, MinTimesCreated, PoopsCreated)
ORVANE_COUNT_ACCOLADE(RevivedAlliesAccoladeSO, MinTimesRevivedAlly, TimesRevivedAlly)
ORVANE_COUNT_ACCOLADE(UnnecessaryBonksAccoladeSO, MinTimesHitAllyForNoReason, UnnecessaryBonks)
#undef ORVANE_COUNT_ACCOLADE

class SpeedyEmergenciesAccoladeSO : public BaseAccoladeSO {
    ENGINE_ASSET(SpeedyEmergenciesAccoladeSO)
public:
    float MinRemainingSeconds = 0;
    void Reflect(engine::FieldVisitor& v) override;

protected:
    bool achieved(const NetworkPlayerStatsSystem::PlayerStatsInfo& s) const override {
        return s.ExtraSecondsAcrossEmergencyTasks >= MinRemainingSeconds;
    }
};

class SpeedyTasksAccoladeSO : public BaseAccoladeSO {
    ENGINE_ASSET(SpeedyTasksAccoladeSO)
public:
    float MinRemainingSeconds = 0;
    void Reflect(engine::FieldVisitor& v) override;

protected:
    bool achieved(const NetworkPlayerStatsSystem::PlayerStatsInfo& s) const override {
        return s.ExtraSecondsAcrossAllMissionTasks >= MinRemainingSeconds;
    }
};

// A share of the assigned mission tasks (1.0 = all of them).
class TasksCompletedAccoladeSO : public BaseAccoladeSO {
    ENGINE_ASSET(TasksCompletedAccoladeSO)
public:
    float MinPercCompletedOfAssigned = 1;
    void Reflect(engine::FieldVisitor& v) override;

protected:
    bool achieved(const NetworkPlayerStatsSystem::PlayerStatsInfo& s) const override {
        return s.TimesAssignedAnyMissionTask > 0 && s.TimesCompletedAnyMissionTask > 0 &&
               static_cast<float>(s.TimesCompletedAnyMissionTask) / static_cast<float>(s.TimesAssignedAnyMissionTask) >=
                   MinPercCompletedOfAssigned;
    }
};

class TasksFailedAccoladeSO : public BaseAccoladeSO {
    ENGINE_ASSET(TasksFailedAccoladeSO)
public:
    float MinPercFailedOfAssigned = 1;
    void Reflect(engine::FieldVisitor& v) override;

protected:
    bool achieved(const NetworkPlayerStatsSystem::PlayerStatsInfo& s) const override {
        return s.TimesAssignedAnyMissionTask > 0 && s.TimesFailedAnyMissionTask > 0 &&
               static_cast<float>(s.TimesFailedAnyMissionTask) / static_cast<float>(s.TimesAssignedAnyMissionTask) >=
                   MinPercFailedOfAssigned;
    }
};

class AccoladesManifestSO : public engine::Asset {
    ENGINE_ASSET(AccoladesManifestSO)
public:
    std::vector<engine::Ref<BaseAccoladeSO>> Accolades;

    // None when the index is out of range.
    BaseAccoladeSO* GetAccolade(int index) const;
    // 65535 when it is not listed.
    std::uint16_t GetIndex(const BaseAccoladeSO* accolade) const;
    void Reflect(engine::FieldVisitor& v) override;
};

inline constexpr int kMaxAchievedAccolades = 16;

// One player's awards.
struct PlayerAccoladeInfo {
    bool IsMVP = false;
    bool HasAccoladeToShow = false;
    std::uint16_t AccoladeToShow = 0;
    engine::net::NetworkLinkedList<std::uint16_t, kMaxAchievedAccolades> AchievedAccolades;

    static constexpr auto NetworkFields() {
        using S = PlayerAccoladeInfo;
        return std::tuple{&S::IsMVP, &S::HasAccoladeToShow, &S::AccoladeToShow, &S::AchievedAccolades};
    }
};

class AccoladeSystem : public Utils::NetworkedSingleton<AccoladeSystem> {
    ENGINE_COMPONENT(AccoladeSystem)
public:
    static constexpr int kMaxAchieved = kMaxAchievedAccolades;

    using PlayerAccoladeInfo = Accolades::PlayerAccoladeInfo;

    engine::Ref<Orvane::Accolades::AccoladesManifestSO> AccoladesManifestSO;
    // Seed of the draws; 0 seeds them from the engine's generator.
    std::uint32_t rngSeed = 0;

    engine::net::NetworkDictionary<engine::net::PlayerRef, PlayerAccoladeInfo, 17> PlayerAccolades{this, "PlayerAccolades"};

    // Sent by the summary on the master client; runs on the state authority only.
    engine::net::Rpc<> Rpc_AssignAccolades{this, "Rpc_AssignAccolades", engine::net::RpcSources::MasterClient,
                                           engine::net::RpcTargets::StateAuthority, &AccoladeSystem::OnAssignAccolades};

    // The player's awards; empty when there are none.
    PlayerAccoladeInfo AccoladesOf(engine::net::PlayerRef player) const;
    void Reflect(engine::FieldVisitor& v) override;

private:
    void OnAssignAccolades();
};

} // namespace Orvane::Accolades
