#pragma once
// The wheel-driven staged gauge. Turning the wheel raises or lowers the value (one rate per
// direction), a purge button drains it to 0. Each stage has a fixed goal band and start
// value; the stages play in an order rotated per task. Goal and fail time, problems, stage
// clearing and penalties are the thrusters gauge's; a failure restarts at the first stage of
// the same rotated order.
#include "engine/core/AnimationCurve.h"
#include "engine/core/EventList.h"
#include "engine/core/Ref.h"
#include "engine/net/Networked.h"
#include "game/interactable/TaskZones.h"
#include "game/managers/TaskConfigs.h"
#include "game/player/PlayerController.h"
#include "game/stations/StationContract.h"

#include <cstdint>
#include <vector>

class OxygenSaturationTaskSO : public BaseTaskSO {
    ENGINE_ASSET(OxygenSaturationTaskSO)
public:
    // A fixed band around LocationValue.
    struct GoalZoneConfig {
        float GoalTime = 0, GoalTimeReductionRate = 0, GoalLength = 0, LocationValue = 0;
        ::TaskGoalZone CreateTaskGoalZone() const { return {LocationValue - GoalLength / 2, LocationValue + GoalLength / 2}; }
        void Reflect(engine::FieldVisitor& v);
    };
    struct StartZoneConfig {
        float LocationValue = 0;
        float GenerateStartValue() const { return LocationValue; }
        void Reflect(engine::FieldVisitor& v);
    };
    struct TaskStage {
        float TotalLength = 0;
        OxygenSaturationTaskSO::GoalZoneConfig GoalZoneConfig;
        OxygenSaturationTaskSO::StartZoneConfig StartValueConfig;
        TaskFailZoneConfig FailZoneConfig;
        WheelTaskInteractableConfig WheelConfig;
        // Value units per second drained while purging.
        float PurgeRate = 0;
        std::vector<engine::Ref<BaseTaskProblemSO>> Problems;
        void Reflect(engine::FieldVisitor& v);
    };
    float DefaultValue = 0;
    std::vector<TaskStage> Stages;
    void Reflect(engine::FieldVisitor& v) override;
};

namespace Orvane::Interactable {

class InteractableButtonComponent;
class InteractableWheelComponent;

class OxygenSaturationTaskComponent : public StationInteractable {
    ENGINE_COMPONENT(OxygenSaturationTaskComponent)
public:
    using Self = OxygenSaturationTaskComponent;
    enum class OxygenState : std::int32_t { Unset = 0, NotInAZone = 1, InGoalZone = 2, InFailZone = 3 };

    engine::net::Networked<::TaskGoalZone> TaskGoalZone{this, "TaskGoalZone", {}, &Self::OnGoalZoneChangedRender};
    engine::net::Networked<float> CurrentValue{this, "CurrentValue", 0.0f, &Self::OnValueChangedRender};
    engine::net::Networked<float> CurrentGoalTime{this, "CurrentGoalTime", 0.0f, &Self::OnGoalTimeChangedRender};
    engine::net::Networked<float> CurrentFailTime{this, "CurrentFailTime", 0.0f, &Self::OnFailTimeChangedRender};
    engine::net::Networked<std::int32_t> CurrentStage{this, "CurrentStage", 0, &Self::OnStageChangedRender};
    engine::net::Networked<bool> HasInitialStart{this, "HasInitialStart", false};
    engine::net::Networked<bool> IsPurging{this, "IsPurging", false};
    engine::net::Networked<std::uint8_t> RandomStageOffset{this, "RandomStageOffset", 0, &Self::OnStageChangedRender};

    bool resetFailBarBetweenSteps = true;
    engine::Ref<engine::Transform> ikGrabPoint;
    Player::PlayerController::IKGrabType ikGrabType = Player::PlayerController::IKGrabType::ClosestHand;
    engine::Ref<InteractableWheelComponent> Wheel;
    engine::Ref<InteractableButtonComponent> PurgeButton;
    float MeterLength = 1;
    engine::Ref<engine::Transform> FillTransform, BallTransform, GoalMaxTransform, GoalMinTransform, GoalMidTransform;
    engine::Ref<engine::Transform> GoalZoneTransform;
    float GoalAnimDuration = 0.5f;
    engine::AnimationCurve GoalAnimCurve = engine::AnimationCurve::Linear(0, 0, 1, 1);
    engine::Ref<engine::Transform> FailMinTransform, FailMaxTransform, GoalTimeFillTransform, FailTimeFillTransform;
    std::vector<engine::Ref<TaskStageResult>> StageResults;
    engine::EventList<> OnValueInsideGoal, OnValueOutsideGoal, OnValueInsideFail, OnValueInsideFailHigh, OnValueInsideFailLow,
        OnValueOutsideFail, OnPurgeButtonDown;

    std::int32_t GetValue(std::uint16_t) override { return CurrentStage.Get(); }
    OxygenSaturationTaskSO* Config();
    const OxygenSaturationTaskSO::TaskStage* Stage();
    OxygenState CurrentOxygenState() const { return currentOxygenState; }

    void SetValue(float value);
    void SetGoalTime(float value);
    void SetFailTime(float value);
    void WheelAngleChanged(InteractableWheelComponent* wheel, float angle);
    void Purge();

    void Awake() override;
    void Spawned() override;
    void FixedUpdateNetwork() override;
    void Render() override;
    void Reflect(engine::FieldVisitor& v) override;

protected:
    void onInteractStart(PlayerInteractController* interactor) override;
    void recalculateGoal() override;
    void onReset() override;

private:
    void SetupConfigStage();
    void SetupWheel();
    void HandleGoalAndFailTime(float dt);
    void CompleteStage();
    void CompleteTask();
    void FailTask();
    void RefreshVisuals();
    void ResetLamps();
    void UpdateZoneEvents();
    void AnimateGoal(float dt);
    void OnGoalZoneChangedRender();
    void OnValueChangedRender();
    void OnGoalTimeChangedRender();
    void OnFailTimeChangedRender();
    void OnStageChangedRender();

    ::TaskGoalZone prevTaskGoalZone;
    bool isAnimatingGoal = false;
    float animatingGoalTime = 0;
    bool wasInFailZone = false;
    OxygenState currentOxygenState = OxygenState::Unset;
};

} // namespace Orvane::Interactable
