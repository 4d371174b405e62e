#pragma once
// The wheel-driven staged gauge. Turning the wheel raises or lowers the value (one rate per
// direction), a purge button drains it to 0. Each stage has a fixed goal band and start
// value; the stages play in an order rotated per task. Goal and fail time, problems, stage
// clearing and penalties are every staged gauge's; a failure restarts at the first stage of
// the same rotated order.
#include "engine/core/AnimationCurve.h"
#include "engine/core/EventList.h"
#include "engine/core/Ref.h"
#include "engine/net/Networked.h"
#include "game/interactable/TaskZones.h"
#include "game/mission/TaskConfigs.h"
#include "game/stations/consoles/StagedGaugeStation.h"

#include <cstdint>
#include <optional>
#include <vector>

namespace Orvane::Stations {

class OxygenSaturationTaskSO : public BaseTaskSO {
    ENGINE_ASSET(OxygenSaturationTaskSO)
public:
    // A fixed band around LocationValue.
    struct GoalZoneConfig {
        float GoalTime = 0, GoalTimeReductionRate = 0, GoalLength = 0, LocationValue = 0;
        Orvane::Interactable::TaskGoalZone CreateTaskGoalZone() const { return {LocationValue - GoalLength / 2, LocationValue + GoalLength / 2}; }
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
        Orvane::Interactable::TaskFailZoneConfig FailZoneConfig;
        Orvane::Interactable::WheelTaskInteractableConfig WheelConfig;
        // Value units per second drained while purging.
        float PurgeRate = 0;
        std::vector<engine::Ref<Orvane::Interactable::BaseTaskProblemSO>> Problems;
        void Reflect(engine::FieldVisitor& v);
    };
    float DefaultValue = 0;
    std::vector<TaskStage> Stages;
    void Reflect(engine::FieldVisitor& v) override;
};

} // namespace Orvane::Stations

namespace Orvane::Interactable {
class InteractableButtonComponent;
class InteractableWheelComponent;
}

namespace Orvane::Stations {

class OxygenSaturationTaskComponent : public StagedGaugeStation {
    ENGINE_COMPONENT(OxygenSaturationTaskComponent)
public:
    using Self = OxygenSaturationTaskComponent;
    enum class OxygenState : std::int32_t { Unset = 0, NotInAZone = 1, InGoalZone = 2, InFailZone = 3 };

    engine::net::Networked<bool> IsPurging{this, "IsPurging", false};
    engine::net::Networked<std::uint8_t> RandomStageOffset{this, "RandomStageOffset", 0, &Self::OnStageChangedRender};

    bool resetFailBarBetweenSteps = true;
    engine::Ref<Orvane::Interactable::InteractableWheelComponent> Wheel;
    engine::Ref<Orvane::Interactable::InteractableButtonComponent> PurgeButton;
    engine::Ref<engine::Transform> BallTransform, GoalZoneTransform;
    float GoalAnimDuration = 0.5f;
    engine::AnimationCurve GoalAnimCurve = engine::AnimationCurve::Linear(0, 0, 1, 1);
    engine::EventList<> OnValueInsideFail, OnPurgeButtonDown;

    OxygenSaturationTaskSO* Config();
    const OxygenSaturationTaskSO::TaskStage* Stage();
    OxygenState CurrentOxygenState() const { return currentOxygenState; }

    void SetValue(float value) override;
    void WheelAngleChanged(Orvane::Interactable::InteractableWheelComponent* wheel, float angle);
    void Purge();

    void Awake() override;
    void Spawned() override;
    void FixedUpdateNetwork() override;
    void Render() override;
    void Reflect(engine::FieldVisitor& v) override;

protected:
    void onInteractStart(Orvane::Interactable::PlayerInteractController* interactor) override;
    void recalculateGoal() override;
    void onReset() override;
    std::optional<StageLimits> CurrentLimits() override { return LimitsOf(Stage()); }
    int StageCount() override { return StageCountOf(Config()); }
    // The stage in use, through the rotated order.
    void SetupConfigStage(int index) override;
    void FailTask() override;
    void RefreshVisuals() override;
    void OnStageChangedRender() override;

private:
    void SetupWheel();
    void ResetLamps();
    void UpdateZoneEvents();
    void AnimateGoal(float dt);

    Orvane::Interactable::TaskGoalZone prevTaskGoalZone;
    bool isAnimatingGoal = false;
    float animatingGoalTime = 0;
    OxygenState currentOxygenState = OxygenState::Unset;
};

} // namespace Orvane::Stations
