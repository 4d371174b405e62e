#pragma once
// A wave-matching console: the target sine wave of a stage and the player's wave are drawn on
// a screen; three sliders set the player's amplitude, frequency and phase. A match good enough
// (or all three within their epsilon) shows the stage as found for ResultDuration seconds on
// every peer, then the next stage's target comes; after the last stage IsActive clears, which
// is the task's goal.
#include "engine/core/EventList.h"
#include "engine/core/Ref.h"
#include "engine/math/Vector2.h"
#include "engine/net/Networked.h"
#include "engine/net/Rpc.h"
#include "game/mission/TaskConfigs.h"
#include "game/stations/StationContract.h"

#include <cstdint>
#include <vector>

namespace engine::ui {
class RectTransform;
class TextComponent;
class UIPolyline;
} // namespace engine::ui

namespace Orvane::Stations {

class RadioSignalTaskSO : public BaseTaskSO {
    ENGINE_ASSET(RadioSignalTaskSO)
public:
    // The ranges a stage's target wave is drawn from.
    struct TaskStage {
        float GoalMinAmplitude = 0, GoalMaxAmplitude = 0;
        float GoalMinFrequency = 0, GoalMaxFrequency = 0;
        float GoalMinPhase = 0, GoalMaxPhase = 0;
        void Reflect(engine::FieldVisitor& v);
    };
    std::vector<TaskStage> Stages;
    float AmplitudeEpsilon = 0.5f;
    float FrequencyEpsilon = 0.015f;
    float PhaseEpsilon = 0.1f;
    float WaveMatchPercToSucceed = 0.99f;
    void Reflect(engine::FieldVisitor& v) override;
};

} // namespace Orvane::Stations

namespace Orvane::Interactable {
class InteractableSliderComponent;
class InteractableInputSelection;
}

namespace Orvane::Stations {

class RadioSignalTaskComponent : public StationInteractable {
    ENGINE_COMPONENT(RadioSignalTaskComponent)
public:
    static constexpr float MinAmplitude = 5, MaxAmplitude = 40, AmplitudeMatchScale = 17.5f;
    static constexpr float MinFrequency = 0.05f, MaxFrequency = 0.2f, FrequencyMatchScale = 0.075f;
    static constexpr float MinPhase = 0, MaxPhase = 6.28f, PhaseMatchScale = 3.14f;

    engine::net::Networked<bool> IsActive{this, "IsActive", false, &RadioSignalTaskComponent::OnActiveChangedRender};
    engine::net::Networked<float> GoalAmplitude{this, "GoalAmplitude", 0.0f, &RadioSignalTaskComponent::OnGoalChangedRender};
    engine::net::Networked<float> GoalFrequency{this, "GoalFrequency", 0.0f, &RadioSignalTaskComponent::OnGoalChangedRender};
    engine::net::Networked<float> GoalPhase{this, "GoalPhase", 0.0f, &RadioSignalTaskComponent::OnGoalChangedRender};
    engine::net::Networked<float> InputAmplitude{this, "InputAmplitude", 0.0f, &RadioSignalTaskComponent::OnInputChangedRender};
    engine::net::Networked<float> InputFrequency{this, "InputFrequency", 0.0f, &RadioSignalTaskComponent::OnInputChangedRender};
    engine::net::Networked<float> InputPhase{this, "InputPhase", 0.0f, &RadioSignalTaskComponent::OnInputChangedRender};
    engine::net::Networked<std::int32_t> CurrentStage{this, "CurrentStage", 0, &RadioSignalTaskComponent::OnStageChangedRender};
    engine::net::Networked<std::uint8_t> RandomStageOffset{this, "RandomStageOffset", 0};

    // Only the console's state authority announces a success.
    engine::net::Rpc<> Rpc_ShowSuccess{this, "Rpc_ShowSuccess", engine::net::RpcSources::StateAuthority,
                                       engine::net::RpcTargets::All, &RadioSignalTaskComponent::OnShowSuccessRpc};

    std::vector<engine::Ref<Orvane::Interactable::InteractableSliderComponent>> Sliders;
    std::vector<engine::Ref<Orvane::Interactable::TaskStageResult>> StageResults;
    // Its width is the drawn span.
    engine::Ref<engine::ui::RectTransform> MaskTransform;
    engine::Ref<engine::ui::UIPolyline> SolutionLine, InputLine, SuccessLine;
    engine::Ref<engine::ui::TextComponent> MatchPercentageText;
    float LinePointInterval = 1;
    float WaveSpeed = 1;
    float ResultDuration = 1;
    engine::Ref<Orvane::Interactable::InteractableInputSelection> InteractableInputSelection;
    engine::EventList<> OnActive, OnInactive, OnShowSuccess, OnHideSuccess;

    struct Match {
        float dA, dF, dP, match;
    };
    static Match Compare(float goalA, float goalF, float goalP, float inputA, float inputF, float inputP);
    // Points at x = -width/2, then every interval while x <= width/2, each (x, A sin(x F + g)).
    static std::vector<engine::Vector2> WavePoints(float width, float interval, float amplitude, float frequency, float g);

    std::int32_t GetValue(std::uint16_t taskId) override;
    bool IsShowingResult() const { return resultTime > 0; }
    RadioSignalTaskSO* Config();

    void Awake() override;
    void Spawned() override;
    void FixedUpdateNetwork() override;
    void Render() override;
    void Reflect(engine::FieldVisitor& v) override;

protected:
    void recalculateGoal() override;
    void onReset() override;
    void onInteractStart(Orvane::Interactable::PlayerInteractController* interactor) override;
    void onInteractFinish() override;

private:
    void SetupConfigStage();
    void RefreshSliders();
    void OnSliderChangedPositionDelta(Orvane::Interactable::InteractableSliderComponent* slider, float delta);
    void CompleteStage();
    void ShowSuccess();
    void HideSuccess();
    void NextStage();
    void RefreshLamps();
    void DrawWave(engine::ui::UIPolyline* line, float amplitude, float frequency, float g);
    void DrawWaves();
    void OnShowSuccessRpc(const engine::net::RpcInfo& info);
    void OnActiveChangedRender();
    void OnGoalChangedRender() { DrawWaves(); }
    void OnInputChangedRender() { DrawWaves(); }
    void OnStageChangedRender() { RefreshLamps(); }

    float resultTime = 0;
    float successAmplitude = 0, successFrequency = 0, successPhase = 0;
};

} // namespace Orvane::Stations
