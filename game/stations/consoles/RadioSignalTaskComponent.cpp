/*
 * Runs a puzzle in which three sliders shape a wave until it matches a drawn goal wave, stage by
 * stage. Slider callbacks write the input amplitude, frequency and phase, and FixedUpdateNetwork
 * compares them with the goal and completes the stage. The success display then runs on
 * resultTime, which Render counts down and which holds back the rules meanwhile. When it runs out,
 * the authority moves to the next stage, so progress depends on both the network tick and Render.
 */
#include "game/stations/consoles/RadioSignalTaskComponent.h"

#include "engine/core/EventListFields.h"
#include "engine/core/FieldCodecs.h"
#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/TextComponent.h"
#include "engine/ui/UIPolyline.h"
#include "game/interactable/InteractableControls.h"
#include "game/stations/consoles/SliderMatch.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace Orvane::Stations {

void RadioSignalTaskSO::TaskStage::Reflect(engine::FieldVisitor& v) {
    v("GoalMinAmplitude", GoalMinAmplitude);
    v("GoalMaxAmplitude", GoalMaxAmplitude);
    v("GoalMinFrequency", GoalMinFrequency);
    v("GoalMaxFrequency", GoalMaxFrequency);
    v("GoalMinPhase", GoalMinPhase);
    v("GoalMaxPhase", GoalMaxPhase);
}

void RadioSignalTaskSO::Reflect(engine::FieldVisitor& v) {
    BaseTaskSO::Reflect(v);
    v("Stages", Stages);
    v("AmplitudeEpsilon", AmplitudeEpsilon);
    v("FrequencyEpsilon", FrequencyEpsilon);
    v("PhaseEpsilon", PhaseEpsilon);
    v("WaveMatchPercToSucceed", WaveMatchPercToSucceed);
}

using Self = RadioSignalTaskComponent;

RadioSignalTaskSO* RadioSignalTaskComponent::Config() { return StagedConfigAs<RadioSignalTaskSO>(); }

// Each difference is divided by its scale and capped at 1, so one setting that is far off costs at
// most a third of the score. Half a scale off in amplitude with the other two exact gives (0.5 + 1
// + 1) / 3, about 0.83.
Self::Match RadioSignalTaskComponent::Compare(float goalA, float goalF, float goalP, float inputA, float inputF, float inputP) {
    Match m{};
    m.dA = std::abs(goalA - inputA);
    m.dF = std::abs(goalF - inputF);
    m.dP = std::abs(goalP - inputP);
    m.match = ((1 - std::min(1.0f, m.dA / AmplitudeMatchScale)) + (1 - std::min(1.0f, m.dF / FrequencyMatchScale)) +
               (1 - std::min(1.0f, m.dP / PhaseMatchScale))) /
              3;
    return m;
}

std::vector<engine::Vector2> RadioSignalTaskComponent::WavePoints(float width, float interval, float amplitude,
                                                                  float frequency, float g) {
    std::vector<engine::Vector2> points;
    // A non-positive spacing would never reach the far edge.
    if (!(interval > 0) || !(width >= 0)) return points;
    for (int i = 0;; ++i) {
        // Computed from the index and not by repeated adding, so rounding errors do not build up
        // along the line. Width 10 and interval 4 give x = -5, -1 and 3; the last point can fall
        // short of the right edge. Width 0 gives a single point.
        const float x = -width / 2 + static_cast<float>(i) * interval;
        if (x > width / 2) break;
        points.push_back({x, amplitude * std::sin(x * frequency + g)});
    }
    return points;
}

void RadioSignalTaskComponent::Awake() {
    StationInteractable::Awake();
    SliderMatch::ListenToSliders(*this, Sliders, &Self::OnSliderChangedPositionDelta);
}

void RadioSignalTaskComponent::Spawned() {
    StationInteractable::Spawned();
    RefreshLamps();
}

std::int32_t RadioSignalTaskComponent::GetValue(std::uint16_t) { return GoalValue::Flag(IsActive.Get()); }

void RadioSignalTaskComponent::recalculateGoal() {
    IsActive = true;
    TaskGoalValue = 1;
    CurrentStage = 0;
    RadioSignalTaskSO* config = Config();
    // Without stages it stays open for good: the task can only time out.
    if (!config) return;
    engine::net::NetworkRNG rng = NewStationGenerator(Runner());
    // Drawn before SetupConfigStage, which needs the offset to find the stage. The exclusive upper
    // bound keeps it a valid index.
    RandomStageOffset = static_cast<std::uint8_t>(rng.RangeExclusive(0, static_cast<std::int32_t>(config->Stages.size())));
    // The spans 35 and 0.15 appear again in RefreshSliders and OnSliderChangedPositionDelta. The
    // three places must agree, or a slider's position would no longer stand for the value it sets.
    InputAmplitude = std::clamp(MinAmplitude + 35 * rng.NextSingle(), MinAmplitude, MaxAmplitude);
    InputFrequency = std::clamp(MinFrequency + 0.15f * rng.NextSingle(), MinFrequency, MaxFrequency);
    InputPhase = std::clamp(MaxPhase * rng.NextSingle(), MinPhase, MaxPhase);
    // Moves the sliders to the random inputs just drawn, so the player starts from handles that
    // show the real wave.
    RefreshSliders();
    SetupConfigStage();
}

void RadioSignalTaskComponent::SetupConfigStage() {
    RadioSignalTaskSO* config = Config();
    if (!config) return;
    // The result is used without a null check, so CurrentStage has to be below the number of
    // stages. NextStage tests this before it calls here, and recalculateGoal starts at 0.
    const auto* stage = StageAt(config->Stages, CurrentStage.Get(), RandomStageOffset.Get());
    engine::net::NetworkRNG rng = NewStationGenerator(Runner());
    GoalAmplitude = SliderMatch::DrawBetween(rng, stage->GoalMinAmplitude, stage->GoalMaxAmplitude, MinAmplitude, MaxAmplitude);
    GoalFrequency = SliderMatch::DrawBetween(rng, stage->GoalMinFrequency, stage->GoalMaxFrequency, MinFrequency, MaxFrequency);
    GoalPhase = SliderMatch::DrawBetween(rng, stage->GoalMinPhase, stage->GoalMaxPhase, MinPhase, MaxPhase);
}

// Turns each input back into a handle position, the inverse of OnSliderChangedPositionDelta. The
// place in Sliders decides the meaning: 0 amplitude, 1 frequency, 2 phase.
void RadioSignalTaskComponent::RefreshSliders() {
    for (size_t i = 0; i < Sliders.size(); ++i) {
        Orvane::Interactable::InteractableSliderComponent* slider = Sliders[i].Get();
        if (!slider) continue;
        float n = 0;
        if (i == 0) n = (InputAmplitude.Get() - MinAmplitude) / 35;
        else if (i == 1) n = (InputFrequency.Get() - MinFrequency) / 0.15f;
        else if (i == 2) n = InputPhase.Get() / MaxPhase;
        // The guide is centred on 0: n = 0.25 on a guide of length 0.4 gives 0.1 - 0.2 = -0.1.
        // Sliders after the third go to the centre.
        slider->SetPosition(i <= 2 ? n * slider->GuideLength - slider->GuideLength / 2 : 0);
    }
}

void RadioSignalTaskComponent::OnSliderChangedPositionDelta(Orvane::Interactable::InteractableSliderComponent* slider, float) {
    // The length check also guards the division below.
    if (!HasStateAuthority() || !slider || slider->GuideLength <= 0) return;
    // Works from the absolute position and ignores the delta, so missed or repeated callbacks
    // cannot make the value wander. Position -0.1 on a guide of 0.4 gives 0.25, which is
    // MinAmplitude + 8.75 for the first slider.
    const float n = (slider->CurrentPosition.Get() + slider->GuideLength / 2) / slider->GuideLength;
    for (size_t i = 0; i < Sliders.size(); ++i) {
        if (Sliders[i].Get() != slider) continue;
        if (i == 0) InputAmplitude = std::clamp(MinAmplitude + 35 * n, MinAmplitude, MaxAmplitude);
        else if (i == 1) InputFrequency = std::clamp(MinFrequency + 0.15f * n, MinFrequency, MaxFrequency);
        else if (i == 2) InputPhase = std::clamp(MaxPhase * n, MinPhase, MaxPhase);
        return;
    }
}

void RadioSignalTaskComponent::FixedUpdateNetwork() {
    StationInteractable::FixedUpdateNetwork();
    // While the success display runs, the solved stage is still the current one, so without this
    // test it would be completed again on each tick.
    if (!CanRunRules() || resultTime > 0) return;
    if (IsInteracting()) DriveSelectedSlider(InteractableInputSelection.Get());
    if (!IsActive.Get()) return;
    RadioSignalTaskSO* config = Config();
    if (!config) return;
    constexpr float twoPi = 2 * std::numbers::pi_v<float>;
    float phase = InputPhase.Get();
    while (phase > twoPi) phase -= twoPi;
    while (phase < 0) phase += twoPi;
    // The loops above bring the phase into 0 to 2 pi, so 7 becomes about 0.717. The networked
    // value is written only if that changed it.
    if (phase != InputPhase.Get()) InputPhase = phase;
    const Match m = Compare(GoalAmplitude.Get(), GoalFrequency.Get(), GoalPhase.Get(), InputAmplitude.Get(),
                            InputFrequency.Get(), phase);
    if (auto* text = MatchPercentageText.Get()) text->SetText(FormatMatchPercentage(m.match));
    // There are two ways to pass: a high enough average, or three differences that are each within
    // their own epsilon. The average lets a good setting make up for a weaker one; the epsilons do
    // not.
    if (m.match >= config->WaveMatchPercToSucceed ||
        (m.dA <= config->AmplitudeEpsilon && m.dF <= config->FrequencyEpsilon && m.dP <= config->PhaseEpsilon))
        CompleteStage();
}

// The authority shows the success directly and tells the others by RPC; OnShowSuccessRpc skips the
// authority so that it does not run twice there. The lamp is lit while CurrentStage still names
// the solved stage, as NextStage raises it only after the display.
void RadioSignalTaskComponent::CompleteStage() {
    ShowSuccess();
    Rpc_ShowSuccess();
    LightStageLamp(StageResults, CurrentStage.Get());
}

void RadioSignalTaskComponent::OnShowSuccessRpc(const engine::net::RpcInfo&) {
    if (!HasStateAuthority()) ShowSuccess();
}

void RadioSignalTaskComponent::ShowSuccess() {
    OnShowSuccess.Invoke();
    // Starts the countdown in Render. ResultDuration must be above 0, since HideSuccess, and with
    // it NextStage, is reached only from a running countdown.
    resultTime = ResultDuration;
    // Copies the solved goal, so the success line keeps its shape even if the networked goal
    // changes while it is still on show.
    successAmplitude = GoalAmplitude.Get();
    successFrequency = GoalFrequency.Get();
    successPhase = GoalPhase.Get();
    DrawWave(SuccessLine.Get(), successAmplitude, successFrequency, successPhase + engine::Time::time() * WaveSpeed);
}

void RadioSignalTaskComponent::HideSuccess() {
    OnHideSuccess.Invoke();
    // Each peer ends its own display, but only the authority may change the stage.
    if (HasStateAuthority()) NextStage();
}

void RadioSignalTaskComponent::NextStage() {
    RadioSignalTaskSO* config = Config();
    if (!config) return;
    CurrentStage = CurrentStage.Get() + 1;
    // With three stages, 1 and 2 set up a new goal, while 3 is past the end and closes the task.
    // CurrentStage then stays equal to the number of stages.
    if (static_cast<size_t>(CurrentStage.Get()) < config->Stages.size()) {
        SetupConfigStage();
    } else {
        IsActive = false;
        OnActiveChangedRender();
    }
}

void RadioSignalTaskComponent::Render() {
    StationInteractable::Render();
    if (!IsValid()) return;
    if (resultTime > 0) {
        resultTime -= engine::Time::deltaTime();
        DrawWave(SuccessLine.Get(), successAmplitude, successFrequency, successPhase + engine::Time::time() * WaveSpeed);
        // Runs once per display, because the enclosing test fails on the next frame when
        // resultTime is no longer above 0.
        if (resultTime <= 0) HideSuccess();
    }
    if (IsActive.Get()) DrawWaves();
}

void RadioSignalTaskComponent::DrawWave(engine::ui::UIPolyline* line, float amplitude, float frequency, float g) {
    if (!line) return;
    // Without a mask the width is 0, and WavePoints shrinks the line to one point at the centre.
    const float width = MaskTransform.Get() ? MaskTransform.Get()->rect().width : 0.0f;
    line->SetPoints(WavePoints(width, LinePointInterval, amplitude, frequency, g));
}

void RadioSignalTaskComponent::DrawWaves() {
    // Both waves use the same time offset, so they scroll together and lie on top of each other
    // when their three settings are equal.
    const float t = engine::Time::time() * WaveSpeed;
    DrawWave(SolutionLine.Get(), GoalAmplitude.Get(), GoalFrequency.Get(), t - GoalPhase.Get());
    DrawWave(InputLine.Get(), InputAmplitude.Get(), InputFrequency.Get(), t - InputPhase.Get());
}

void RadioSignalTaskComponent::RefreshLamps() {
    auto* config = dynamic_cast<RadioSignalTaskSO*>(GetTaskConfig());
    // With no config of this type the lamp count is 0.
    ShowStageLamps(StageResults, config ? static_cast<int>(config->Stages.size()) : 0, CurrentStage.Get());
}

void RadioSignalTaskComponent::OnActiveChangedRender() { (IsActive.Get() ? OnActive : OnInactive).Invoke(); }

void RadioSignalTaskComponent::onReset() {
    StationInteractable::onReset();
    // Stops the matching in FixedUpdateNetwork and the wave drawing in Render until
    // recalculateGoal opens the task again.
    IsActive = false;
    SliderMatch::ResetSliders(Sliders);
}

void RadioSignalTaskComponent::onInteractStart(Orvane::Interactable::PlayerInteractController*) { BeginGamepadSelection(InteractableInputSelection.Get()); }

void RadioSignalTaskComponent::onInteractFinish() { DisableSelection(InteractableInputSelection.Get()); }

void RadioSignalTaskComponent::Reflect(engine::FieldVisitor& v) {
    StationInteractable::Reflect(v);
    v("Sliders", Sliders);
    v("StageResults", StageResults);
    v("MaskTransform", MaskTransform);
    v("SolutionLine", SolutionLine);
    v("InputLine", InputLine);
    v("SuccessLine", SuccessLine);
    v("MatchPercentageText", MatchPercentageText);
    v("LinePointInterval", LinePointInterval);
    v("WaveSpeed", WaveSpeed);
    v("ResultDuration", ResultDuration);
    v("InteractableInputSelection", InteractableInputSelection);
    v("OnActive", OnActive);
    v("OnInactive", OnInactive);
    v("OnShowSuccess", OnShowSuccess);
    v("OnHideSuccess", OnHideSuccess);
}

} // namespace Orvane::Stations
