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
#include "game/managers/TaskConfigs.h"
#include "game/player/PlayerController.h"
#include "game/stations/StationContract.h"
#include "game/stations/consoles/GaugeRules.h"

#include <cstdint>
#include <vector>

namespace engine {
class Collider;
}
namespace engine::ui {
class TextComponent;
}

class ThrustersTaskSO : public BaseTaskSO {
    ENGINE_ASSET(ThrustersTaskSO)
public:
    struct TaskStage {
        float TotalLength = 0;
        TaskGoalZoneConfig GoalZoneConfig;
        TaskStartZoneConfig StartValueConfig;
        TaskFailZoneConfig FailZoneConfig;
        ThrottleTaskInteractableConfig ThrottleConfig;
        std::vector<engine::Ref<BaseTaskProblemSO>> Problems;
        void Reflect(engine::FieldVisitor& v);
    };
    // Shown before a task.
    float DefaultValue = 0;
    std::vector<TaskStage> Stages;
    void Reflect(engine::FieldVisitor& v) override;
};

namespace Orvane::Interactable {

class ThrustersTaskComponent : public StationInteractable {
    ENGINE_COMPONENT(ThrustersTaskComponent)
public:
    using Self = ThrustersTaskComponent;
    engine::net::Networked<::TaskGoalZone> TaskGoalZone{this, "TaskGoalZone", {}, &Self::OnTaskGoalZoneChangedRender};
    engine::net::Networked<float> CurrentValue{this, "CurrentValue", 0.0f, &Self::OnValueChangedRender};
    engine::net::Networked<float> CurrentGoalTime{this, "CurrentGoalTime", 0.0f, &Self::OnGoalTimeChangedRender};
    engine::net::Networked<float> CurrentFailTime{this, "CurrentFailTime", 0.0f, &Self::OnFailTimeChangedRender};
    engine::net::Networked<std::int32_t> CurrentStage{this, "CurrentStage", 0, &Self::OnStageChangedRender};
    engine::net::Networked<bool> HasInitialStart{this, "HasInitialStart", false};
    engine::net::Networked<float> CurrentVelocity{this, "CurrentVelocity", 0.0f, &Self::OnCurrentVelocityChangedRender};
    engine::net::Networked<float> ThrottlePos{this, "ThrottlePos", 0.0f, &Self::OnThrottlePosChangedRender};

    bool DisableInteractWhenNotActive = false;
    engine::Ref<engine::ui::TextComponent> accelerationReadout, valueReadout;
    bool displayAsTempurature = false;
    engine::Ref<engine::Transform> ikGrabPoint;
    Player::PlayerController::IKGrabType ikGrabType = Player::PlayerController::IKGrabType::ClosestHand;
    engine::Ref<engine::Transform> ThrottleTransform;
    engine::Ref<engine::Collider> ThrottleCollider;
    float ThrottleGuideLength = 1;
    float ThrottleZeroLength = 0;
    float ThrottleMouseScaler = 1;
    float ThrottleBindingScaler = 1;
    bool IsVerticalThrottle = true;
    float MeterLength = 1;
    engine::Ref<engine::Transform> FillTransform, GoalMaxTransform, GoalMidTransform, GoalMinTransform;
    engine::Ref<engine::Transform> FailMinTransform, FailMaxTransform, GoalTimeFillTransform, FailTimeFillTransform;
    std::vector<engine::Ref<TaskStageResult>> StageResults;
    engine::EventList<> OnHandleGrabbed, OnHandleReleased;
    engine::EventList<> OnValueInsideGoal, OnValueOutsideGoal, OnValueInsideFailHigh, OnValueInsideFailLow, OnValueOutsideFail;
    engine::EventList<float> OnCurrentVelocityChanged, OnCurrentVelocityAbsoluteValueChanged;
    engine::EventList<> OnTaskSucceeded, OnTaskFailed;

    std::int32_t GetValue(std::uint16_t) override { return CurrentStage.Get(); }
    ThrustersTaskSO* Config();
    // The stage in use; null without stages.
    const ThrustersTaskSO::TaskStage* Stage();

    void SetValue(float value);
    void SetGoalTime(float value);
    void SetFailTime(float value);
    // The readout text of a number: truncated to one decimal, then the unit.
    static std::string Readout(float value, bool asTemperature);

    void Spawned() override;
    void FixedUpdateNetwork() override;
    void Reflect(engine::FieldVisitor& v) override;

protected:
    bool checkCanInteract(PlayerInteractController* player) override;
    void onInteractStart(PlayerInteractController* interactor) override;
    void onInteractFinish() override;
    void recalculateGoal() override;
    void onReset() override;

private:
    void SetupConfigStage(int stage);
    void HandleBindingInput(float dt, engine::Vector2 input);
    void HandleThrottleInput(float dt);
    void HandleCursorDrag();
    void HandleGoalAndFailTime(float dt);
    void CompleteStage();
    void CompleteTask();
    void FailTask();
    void RefreshVisuals();
    void updateReadouts();
    void CentreThrottle();
    void ReleaseGrab();
    float HandleCoordinate() const;
    void MoveHandle(float coordinate);
    void StartValueForStageZero();
    void OnTaskGoalZoneChangedRender();
    void OnValueChangedRender();
    void OnGoalTimeChangedRender();
    void OnFailTimeChangedRender();
    void OnStageChangedRender();
    void OnCurrentVelocityChangedRender();
    void OnThrottlePosChangedRender();

    bool isThrottleGrabbed = false;
    engine::Vector2 prevMousePosition;
    bool wasInGoalZone = false;
    bool wasInFailZone = false;
};

} // namespace Orvane::Interactable
