#pragma once
// A screen with a solution image at a goal pose and an input image the player moves with
// three sliders (x, y, rotation). A live match percentage shows how close the two are; a match
// good enough (or all three axes within their epsilon) wins the stage: a success image flashes
// at the goal pose on every peer, the stage lamp lights, and after resultDuration the next
// stage sets a new goal. The last stage won clears IsActive, which is the task's goal.
#include "engine/core/EventList.h"
#include "engine/core/Ref.h"
#include "engine/net/Networked.h"
#include "engine/net/Rpc.h"
#include "game/mission/TaskConfigs.h"
#include "game/stations/StationContract.h"

#include <cstdint>
#include <vector>

namespace engine::ui {
class Image;
class TextComponent;
} // namespace engine::ui

class AlignImageSignalTaskSO : public BaseTaskSO {
    ENGINE_ASSET(AlignImageSignalTaskSO)
public:
    // The ranges a stage's goal pose is drawn from.
    struct TaskStage {
        float GoalMinXPos = 0, GoalMaxXPos = 0;
        float GoalMinYPos = 0, GoalMaxYPos = 0;
        float GoalMinRotationAngle = 0, GoalMaxRotationAngle = 0;
        void Reflect(engine::FieldVisitor& v);
    };
    std::vector<TaskStage> Stages;
    float XPosEpsilon = 2, YPosEpsilon = 2, RotationAngleEpsilon = 2;
    float ImageMatchPercToSucceed = 0.99f;
    void Reflect(engine::FieldVisitor& v) override;
};

namespace Orvane::Interactable {

class InteractableSliderComponent;
class InteractableInputSelection;

class AlignImageTaskComponent : public Stations::StationInteractable {
    ENGINE_COMPONENT(AlignImageTaskComponent)
public:
    static constexpr float minXPos = -75, maxXPos = 75;
    static constexpr float minYPos = -25, maxYPos = 25;
    static constexpr float minRotationAngle = -60, maxRotationAngle = 60;
    static constexpr int xPosKnobIndex = 0, yPosKnobIndex = 1, rotationKnobIndex = 2;

    engine::net::Networked<bool> IsActive{this, "IsActive", false, &AlignImageTaskComponent::onActiveChangedRender};
    engine::net::Networked<float> GoalXPos{this, "GoalXPos", 0.0f, &AlignImageTaskComponent::onGoalChangedRender};
    engine::net::Networked<float> GoalYPos{this, "GoalYPos", 0.0f, &AlignImageTaskComponent::onGoalChangedRender};
    engine::net::Networked<float> GoalRotationAngle{this, "GoalRotationAngle", 0.0f, &AlignImageTaskComponent::onGoalChangedRender};
    engine::net::Networked<float> InputXPos{this, "InputXPos", 0.0f, &AlignImageTaskComponent::onInputChangedRender};
    engine::net::Networked<float> InputYPos{this, "InputYPos", 0.0f, &AlignImageTaskComponent::onInputChangedRender};
    engine::net::Networked<float> InputRotationAngle{this, "InputRotationAngle", 0.0f,
                                                     &AlignImageTaskComponent::onInputChangedRender};
    engine::net::Networked<std::int32_t> CurrentStage{this, "CurrentStage", 0, &AlignImageTaskComponent::onStageChangedRender};
    engine::net::Networked<std::uint8_t> RandomStageOffset{this, "RandomStageOffset", 0};

    // Only the console's state authority announces a success.
    engine::net::Rpc<> Rpc_ShowSuccess{this, "Rpc_ShowSuccess", engine::net::RpcSources::StateAuthority,
                                       engine::net::RpcTargets::All, &AlignImageTaskComponent::OnShowSuccessRpc};

    std::vector<engine::Ref<InteractableSliderComponent>> sliders;
    std::vector<engine::Ref<TaskStageResult>> stageResults;
    engine::Ref<engine::ui::Image> solutionImage, inputImage, successImage;
    engine::Ref<engine::ui::TextComponent> matchPercentageText;
    float resultDuration = 1;
    engine::Ref<Orvane::Interactable::InteractableInputSelection> InteractableInputSelection;
    engine::EventList<> onActive, onInactive, onShowSuccess, onHideSuccess;

    std::int32_t GetValue(std::uint16_t taskId) override;
    // How close two poses are, 0..1, with the differences per axis.
    struct Match {
        float dx, dy, dr, match;
    };
    static Match Compare(float goalX, float goalY, float goalR, float inputX, float inputY, float inputR);
    // The starting input pose pushed away from the centre (0 counts as positive).
    static void PushFromCentre(float& x, float& y, float& rotation);
    bool IsShowingResult() const { return resultTime > 0; }
    AlignImageSignalTaskSO* Config();

    void Awake() override;
    void OnDestroy() override;
    void Spawned() override;
    void FixedUpdateNetwork() override;
    void Render() override;
    void Reflect(engine::FieldVisitor& v) override;

protected:
    void recalculateGoal() override;
    void onReset() override;
    void onInteractStart(PlayerInteractController* interactor) override;
    void onInteractFinish() override;

private:
    void SetupStageGoal();
    void OnSliderMoved(InteractableSliderComponent* slider, float delta);
    void WinStage();
    void ShowSuccess();
    void NextStage();
    void ClearActive();
    void RefreshLamps();
    void PlaceImages();
    void OnShowSuccessRpc(const engine::net::RpcInfo& info);
    void onActiveChangedRender();
    void onGoalChangedRender() { PlaceImages(); }
    void onInputChangedRender() { PlaceImages(); }
    void onStageChangedRender() { RefreshLamps(); }

    float resultTime = 0;
    float successXPos = 0, successYPos = 0, successRotationAngle = 0;
};

} // namespace Orvane::Interactable
