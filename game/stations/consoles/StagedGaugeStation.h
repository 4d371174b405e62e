#pragma once
// What the staged gauge consoles share: a value on a meter from 0 to the stage's total length,
// a goal band and low and high fail bands, and two timers. Holding the value in the goal band
// for the stage's goal time clears the stage; resting in a fail band for its fail time fails
// the task. Each console says how its value moves, how it draws the meter and what a failure
// starts over with.
#include "engine/core/EventList.h"
#include "engine/core/Ref.h"
#include "engine/net/Networked.h"
#include "game/interactable/TaskZones.h"
#include "game/player/PlayerController.h"
#include "game/stations/StationContract.h"

#include <cstdint>
#include <optional>
#include <vector>

namespace Orvane::Stations {

class StagedGaugeStation : public StationInteractable {
public:
    using Self = StagedGaugeStation;
    engine::net::Networked<Orvane::Interactable::TaskGoalZone> TaskGoalZone{this, "TaskGoalZone", {}, &Self::OnTaskGoalZoneChangedRender};
    engine::net::Networked<float> CurrentValue{this, "CurrentValue", 0.0f, &Self::OnValueChangedRender};
    engine::net::Networked<float> CurrentGoalTime{this, "CurrentGoalTime", 0.0f, &Self::OnGoalTimeChangedRender};
    engine::net::Networked<float> CurrentFailTime{this, "CurrentFailTime", 0.0f, &Self::OnFailTimeChangedRender};
    engine::net::Networked<std::int32_t> CurrentStage{this, "CurrentStage", 0, &Self::OnCurrentStageChangedRender};
    engine::net::Networked<bool> HasInitialStart{this, "HasInitialStart", false};

    engine::Ref<engine::Transform> ikGrabPoint;
    ::Player::PlayerController::IKGrabType ikGrabType = ::Player::PlayerController::IKGrabType::ClosestHand;
    float MeterLength = 1;
    engine::Ref<engine::Transform> FillTransform, GoalMaxTransform, GoalMidTransform, GoalMinTransform;
    engine::Ref<engine::Transform> FailMinTransform, FailMaxTransform, GoalTimeFillTransform, FailTimeFillTransform;
    std::vector<engine::Ref<Orvane::Interactable::TaskStageResult>> StageResults;
    engine::EventList<> OnValueInsideGoal, OnValueOutsideGoal, OnValueInsideFailHigh, OnValueInsideFailLow, OnValueOutsideFail;

    std::int32_t GetValue(std::uint16_t) override { return CurrentStage.Get(); }

    // Held within 0..total (the state authority's copy), then drawn.
    virtual void SetValue(float value) = 0;
    // Held within 0..the stage's limit, then drawn as the timer's fill.
    void SetGoalTime(float value);
    void SetFailTime(float value);

protected:
    // What the shared rules read of the stage in use.
    struct StageLimits {
        float TotalLength = 0;
        float GoalTime = 0, GoalTimeReductionRate = 0;
        const Orvane::Interactable::TaskFailZoneConfig* FailZone = nullptr; // never null in an answer
    };
    // The stage in use; none without stages.
    virtual std::optional<StageLimits> CurrentLimits() = 0;
    virtual int StageCount() = 0;
    // The limits of a console's stage (none for none), and the stage count of its configuration.
    template <class Stage>
    static std::optional<StageLimits> LimitsOf(const Stage* stage) {
        if (!stage) return std::nullopt;
        return StageLimits{stage->TotalLength, stage->GoalZoneConfig.GoalTime, stage->GoalZoneConfig.GoalTimeReductionRate,
                           &stage->FailZoneConfig};
    }
    template <class Config>
    static int StageCountOf(const Config* config) {
        return config ? static_cast<int>(config->Stages.size()) : 0;
    }
    // Builds stage `index` (CurrentStage's value; a console with a rotated order reads its own
    // way to the stage): its goal band, cleared timers and the meter redrawn.
    virtual void SetupConfigStage(int index) = 0;
    virtual void FailTask() = 0;
    virtual void RefreshVisuals() = 0;
    // Once every stage is cleared, before the user is let go.
    virtual void onStagesCleared() {}
    // Another peer's stage changed (also the rotation of the stage order).
    virtual void OnStageChangedRender();

    // The state authority's value, clamped to the meter.
    void StoreValue(float value, float total);
    // One tick of the goal and fail timers; clears the stage or fails the task at their limits.
    void HandleGoalAndFailTime(float dt);
    void CompleteStage();
    void CompleteTask();
    // The fail band's events while `live` (in use or started): entering it low or high, leaving
    // it; when not live, only the leaving of a band the value was in. `failZone` is read only
    // when the value is inside it.
    void UpdateFailBandEvents(bool live, bool inFail, float value, const Orvane::Interactable::TaskFailZoneConfig* failZone);

    bool wasInFailZone = false;

private:
    void OnTaskGoalZoneChangedRender();
    void OnValueChangedRender();
    void OnGoalTimeChangedRender();
    void OnFailTimeChangedRender();
    void OnCurrentStageChangedRender() { OnStageChangedRender(); }
};

} // namespace Orvane::Stations
