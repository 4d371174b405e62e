#pragma once
// A staged gauge console: a meter shows a value between 0 and the stage's total length with a
// goal band and low and high fail bands. The throttle handle's offset from its centre
// accelerates a velocity that moves the value. Holding the value in the goal band for the
// stage's goal time clears the stage; resting in a fail band for its fail time applies that
// band's penalties and starts over at the first stage with a new puzzle. Every stage cleared
// meets the task's goal. The rules run on the state authority once someone has used the
// console since its puzzle was built, also after the user has let go.
#include "engine/core/EventList.h"
#include "engine/core/Ref.h"
#include "engine/math/Vector2.h"
#include "engine/net/Networked.h"
#include "game/interactable/TaskZones.h"
#include "game/mission/TaskConfigs.h"
#include "game/stations/consoles/GaugeRules.h"
#include "game/stations/consoles/StagedGaugeStation.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace engine::physics {
class Collider;
} // namespace engine::physics
namespace engine::ui {
class TextComponent;
}

namespace Orvane::Stations {

class ThrustersTaskSO : public BaseTaskSO {
    ENGINE_ASSET(ThrustersTaskSO)
public:
    struct TaskStage {
        float TotalLength = 0;
        Orvane::Interactable::TaskGoalZoneConfig GoalZoneConfig;
        Orvane::Interactable::TaskStartZoneConfig StartValueConfig;
        Orvane::Interactable::TaskFailZoneConfig FailZoneConfig;
        ThrottleTaskInteractableConfig ThrottleConfig;
        std::vector<engine::Ref<Orvane::Interactable::BaseTaskProblemSO>> Problems;
        void Reflect(engine::FieldVisitor& v);
    };
    // Shown before a task.
    float DefaultValue = 0;
    std::vector<TaskStage> Stages;
    void Reflect(engine::FieldVisitor& v) override;
};

class ThrustersTaskComponent : public StagedGaugeStation {
    ENGINE_COMPONENT(ThrustersTaskComponent)
public:
    using Self = ThrustersTaskComponent;
    engine::net::Networked<float> CurrentVelocity{this, "CurrentVelocity", 0.0f, &Self::OnCurrentVelocityChangedRender};
    engine::net::Networked<float> ThrottlePos{this, "ThrottlePos", 0.0f, &Self::OnThrottlePosChangedRender};

    bool DisableInteractWhenNotActive = false;
    engine::Ref<engine::ui::TextComponent> accelerationReadout, valueReadout;
    bool displayAsTempurature = false;
    engine::Ref<engine::Transform> ThrottleTransform;
    engine::Ref<engine::physics::Collider> ThrottleCollider;
    float ThrottleGuideLength = 1;
    float ThrottleZeroLength = 0;
    float ThrottleMouseScaler = 1;
    float ThrottleBindingScaler = 1;
    bool IsVerticalThrottle = true;
    engine::EventList<> OnHandleGrabbed, OnHandleReleased;
    engine::EventList<float> OnCurrentVelocityChanged, OnCurrentVelocityAbsoluteValueChanged;
    engine::EventList<> OnTaskSucceeded, OnTaskFailed;

    ThrustersTaskSO* Config();
    // The stage in use; null without stages.
    const ThrustersTaskSO::TaskStage* Stage();

    void SetValue(float value) override;
    // The readout text of a number: truncated to one decimal, then the unit.
    static std::string Readout(float value, bool asTemperature);

    void Spawned() override;
    void FixedUpdateNetwork() override;
    void Reflect(engine::FieldVisitor& v) override;

protected:
    bool checkCanInteract(Orvane::Interactable::PlayerInteractController* player) override;
    void onInteractStart(Orvane::Interactable::PlayerInteractController* interactor) override;
    void onInteractFinish() override;
    void recalculateGoal() override;
    void onReset() override;
    std::optional<StageLimits> CurrentLimits() override { return LimitsOf(Stage()); }
    int StageCount() override { return StageCountOf(Config()); }
    void SetupConfigStage(int stage) override;
    void FailTask() override;
    void RefreshVisuals() override;
    void onStagesCleared() override { OnTaskSucceeded.Invoke(); }

private:
    void HandleBindingInput(float dt, engine::Vector2 input);
    void HandleThrottleInput(float dt);
    void HandleCursorDrag();
    void updateReadouts();
    void CentreThrottle();
    void ReleaseGrab();
    float HandleCoordinate() const;
    void MoveHandle(float coordinate);
    void StartValueForStageZero();
    void OnCurrentVelocityChangedRender();
    void OnThrottlePosChangedRender();

    bool isThrottleGrabbed = false;
    engine::Vector2 prevMousePosition;
    bool wasInGoalZone = false;
};

} // namespace Orvane::Stations
