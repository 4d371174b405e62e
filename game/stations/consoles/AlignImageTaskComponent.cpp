/*
 * Runs a staged matching puzzle whose goal and input poses live in networked values.
 * recalculateGoal draws a start pose, sets the sliders to it and has the first goal drawn; slider
 * moves then come back through OnSliderMoved into the input pose, and FixedUpdateNetwork compares
 * the two. A win starts resultTime, a local countdown that holds the rules back until Render has
 * run it out and the state authority moves to the next stage. Poses are converted to slider
 * positions and back, so the two formulas must stay inverses.
 */
#include "game/stations/consoles/AlignImageTaskComponent.h"

#include "engine/core/EventListFields.h"
#include "engine/core/FieldCodecs.h"
#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/math/Quaternion.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/TextComponent.h"
#include "game/interactable/InteractableControls.h"
#include "game/stations/consoles/SliderMatch.h"

#include <algorithm>
#include <cmath>

void AlignImageSignalTaskSO::TaskStage::Reflect(engine::FieldVisitor& v) {
    v("GoalMinXPos", GoalMinXPos);
    v("GoalMaxXPos", GoalMaxXPos);
    v("GoalMinYPos", GoalMinYPos);
    v("GoalMaxYPos", GoalMaxYPos);
    v("GoalMinRotationAngle", GoalMinRotationAngle);
    v("GoalMaxRotationAngle", GoalMaxRotationAngle);
}

void AlignImageSignalTaskSO::Reflect(engine::FieldVisitor& v) {
    BaseTaskSO::Reflect(v);
    v("Stages", Stages);
    v("XPosEpsilon", XPosEpsilon);
    v("YPosEpsilon", YPosEpsilon);
    v("RotationAngleEpsilon", RotationAngleEpsilon);
    v("ImageMatchPercToSucceed", ImageMatchPercToSucceed);
}

namespace Orvane::Interactable {

namespace {

void Place(engine::ui::Image* image, float x, float y, float angle) {
    if (!image) return;
    if (auto* rect = image->GetComponent<engine::ui::RectTransform>()) rect->SetAnchoredPosition({x, y});
    image->transform()->SetLocalRotation(engine::Quaternion::Euler({0, 0, angle}));
}

// Keeps the sign and raises the size to `least`: with least 10, 3 becomes 10, -3 becomes -10 and
// 25 stays 25.
float PushedOut(float value, float least) { return std::abs(value) < least ? (value >= 0 ? least : -least) : value; }

} // namespace

AlignImageSignalTaskSO* AlignImageTaskComponent::Config() { return StagedConfigAs<AlignImageSignalTaskSO>(); }

AlignImageTaskComponent::Match AlignImageTaskComponent::Compare(float goalX, float goalY, float goalR, float inputX,
                                                                float inputY, float inputR) {
    Match m{};
    m.dx = std::abs(goalX - inputX);
    m.dy = std::abs(goalY - inputY);
    m.dr = std::abs(goalR - inputR);
    // Each difference is divided by half its axis range and capped at 1, and the three scores are
    // averaged. Off by 15, 5 and 12, each axis scores 0.8 and so does the match; an axis off by
    // 75, 25 or 60 or more adds nothing.
    m.match = ((1 - std::min(1.0f, m.dx / 75)) + (1 - std::min(1.0f, m.dy / 25)) + (1 - std::min(1.0f, m.dr / 60))) / 3;
    return m;
}

// Each limit is below its axis maximum (10 of 75, 20 of 25, 10 of 60), so a pose within the ranges
// stays within them.
void AlignImageTaskComponent::PushFromCentre(float& x, float& y, float& rotation) {
    x = PushedOut(x, 10);
    y = PushedOut(y, 20);
    rotation = PushedOut(rotation, 10);
}

void AlignImageTaskComponent::Awake() {
    Stations::StationInteractable::Awake();
    Stations::SliderMatch::ListenToSliders(*this, sliders, &AlignImageTaskComponent::OnSliderMoved);
    // OnDestroy removes this same object and method pair, so the two calls must be changed
    // together.
    onCompletedTask.AddListener({this, &AlignImageTaskComponent::ClearActive});
}

void AlignImageTaskComponent::OnDestroy() {
    onCompletedTask.RemoveListener({this, &AlignImageTaskComponent::ClearActive});
    Stations::StationInteractable::OnDestroy();
}

void AlignImageTaskComponent::ClearActive() {
    if (HasStateAuthority()) IsActive = false;
}

void AlignImageTaskComponent::Spawned() {
    Stations::StationInteractable::Spawned();
    // CurrentStage may already be past 0 when this peer spawns the object, so the lamps are set
    // from it here instead of waiting for its next change.
    RefreshLamps();
}

std::int32_t AlignImageTaskComponent::GetValue(std::uint16_t) { return Stations::GoalValue::Flag(IsActive.Get()); }

void AlignImageTaskComponent::recalculateGoal() {
    AlignImageSignalTaskSO* config = Config();
    if (!config) {
        // Inert: the goal is never met, so the task can only time out.
        IsActive = true;
        TaskGoalValue = 1;
        return;
    }
    IsActive = true;
    TaskGoalValue = 1;
    CurrentStage = 0;
    engine::net::NetworkRNG rng = Stations::NewStationGenerator(Runner());
    RandomStageOffset = static_cast<std::uint8_t>(rng.RangeExclusive(0, static_cast<std::int32_t>(config->Stages.size())));
    float x = std::clamp(rng.NextSingle() * 150 - 75, minXPos, maxXPos);
    float y = std::clamp(rng.NextSingle() * 50 - 25, minYPos, maxYPos);
    float r = std::clamp(rng.NextSingle() * 120 - 60, minRotationAngle, maxRotationAngle);
    // Done before the pose is stored and the sliders are set, so that both get the same values.
    PushFromCentre(x, y, r);
    InputXPos = x;
    InputYPos = y;
    InputRotationAngle = r;
    for (size_t i = 0; i < sliders.size(); ++i) {
        InteractableSliderComponent* slider = sliders[i].Get();
        if (!slider) continue;
        float n = 0;
        if (i == xPosKnobIndex) n = (x + 75) / 150;
        else if (i == yPosKnobIndex) n = (y + 25) / 50;
        else if (i == rotationKnobIndex) n = (r + 60) / 120;
        // Turns the 0..1 share into a position centred on the guide: x = 30 gives n = 0.7, and on
        // a guide of length 2 a position of 0.4. Sliders past the third have no axis and go to the
        // centre.
        slider->SetPosition(i <= rotationKnobIndex ? n * slider->GuideLength - slider->GuideLength / 2 : 0);
    }
    SetupStageGoal();
}

void AlignImageTaskComponent::SetupStageGoal() {
    AlignImageSignalTaskSO* config = Config();
    if (!config) return;
    // RandomStageOffset is drawn once in recalculateGoal and stays fixed while CurrentStage
    // advances.
    const auto* stage = Stations::StageAt(config->Stages, CurrentStage.Get(), RandomStageOffset.Get());
    engine::net::NetworkRNG rng = Stations::NewStationGenerator(Runner());
    GoalXPos = Stations::SliderMatch::DrawBetween(rng, stage->GoalMinXPos, stage->GoalMaxXPos, minXPos, maxXPos);
    GoalYPos = Stations::SliderMatch::DrawBetween(rng, stage->GoalMinYPos, stage->GoalMaxYPos, minYPos, maxYPos);
    GoalRotationAngle = Stations::SliderMatch::DrawBetween(rng, stage->GoalMinRotationAngle, stage->GoalMaxRotationAngle,
                                                 minRotationAngle, maxRotationAngle);
}

void AlignImageTaskComponent::OnSliderMoved(InteractableSliderComponent* slider, float) {
    if (!HasStateAuthority() || !slider || slider->GuideLength <= 0) return;
    // Inverse of the mapping in recalculateGoal: position 0.4 on a guide of length 2 gives n = 0.7
    // and so x = 30. The check above keeps a guide without length from dividing by zero.
    const float n = (slider->CurrentPosition.Get() + slider->GuideLength / 2) / slider->GuideLength;
    for (size_t i = 0; i < sliders.size(); ++i) {
        // A slider's place in the list decides its axis, so reordering `sliders` changes which
        // value each one drives.
        if (sliders[i].Get() != slider) continue;
        if (i == xPosKnobIndex) InputXPos = std::clamp(n * 150 - 75, minXPos, maxXPos);
        else if (i == yPosKnobIndex) InputYPos = std::clamp(n * 50 - 25, minYPos, maxYPos);
        else if (i == rotationKnobIndex) InputRotationAngle = std::clamp(n * 120 - 60, minRotationAngle, maxRotationAngle);
        return;
    }
}

void AlignImageTaskComponent::FixedUpdateNetwork() {
    Stations::StationInteractable::FixedUpdateNetwork();
    // Nothing is compared while the success image shows; the pose still matches then and would win
    // again on the next tick.
    if (!CanRunRules() || resultTime > 0) return;
    // Comes before the IsActive test, so an interacting player can still drive the sliders while
    // the task is inactive.
    if (IsInteracting()) DriveSelectedSlider(InteractableInputSelection.Get());
    if (!IsActive.Get()) return;
    AlignImageSignalTaskSO* config = Config();
    if (!config) return;
    const Match m = Compare(GoalXPos.Get(), GoalYPos.Get(), GoalRotationAngle.Get(), InputXPos.Get(), InputYPos.Get(),
                            InputRotationAngle.Get());
    if (auto* text = matchPercentageText.Get()) text->SetText(Stations::FormatMatchPercentage(m.match));
    // Either test is enough. With the default settings, being 2 off on every axis scores only
    // about 0.953 but wins through the epsilons, while being 2.2 off in x alone misses its epsilon
    // and wins with about 0.990.
    if (m.match >= config->ImageMatchPercToSucceed ||
        (m.dx <= config->XPosEpsilon && m.dy <= config->YPosEpsilon && m.dr <= config->RotationAngleEpsilon))
        WinStage();
}

void AlignImageTaskComponent::WinStage() {
    // The authority shows the success directly and OnShowSuccessRpc skips it there, so its events
    // and countdown do not start twice.
    ShowSuccess();
    Rpc_ShowSuccess();
    Stations::LightStageLamp(stageResults, CurrentStage.Get());
}

void AlignImageTaskComponent::OnShowSuccessRpc(const engine::net::RpcInfo&) {
    if (!HasStateAuthority()) ShowSuccess();
}

void AlignImageTaskComponent::ShowSuccess() {
    onShowSuccess.Invoke();
    resultTime = resultDuration;
    // Copied, because the goal may already change to the next stage's while this peer's own
    // countdown still runs.
    successXPos = GoalXPos.Get();
    successYPos = GoalYPos.Get();
    successRotationAngle = GoalRotationAngle.Get();
    Place(successImage.Get(), successXPos, successYPos, successRotationAngle);
}

void AlignImageTaskComponent::Render() {
    Stations::StationInteractable::Render();
    if (!IsValid()) return;
    if (resultTime > 0) {
        // Each peer counts down in its own frame time, but only the authority's countdown advances
        // the stage.
        resultTime -= engine::Time::deltaTime();
        Place(successImage.Get(), successXPos, successYPos, successRotationAngle);
        if (resultTime <= 0) {
            onHideSuccess.Invoke();
            if (HasStateAuthority()) NextStage();
        }
    }
    if (IsActive.Get()) PlaceImages();
}

void AlignImageTaskComponent::NextStage() {
    AlignImageSignalTaskSO* config = Config();
    if (!config) return;
    // After the last stage this equals Stages.size(), one past the last index, so no goal is drawn
    // for it.
    CurrentStage = CurrentStage.Get() + 1;
    if (static_cast<size_t>(CurrentStage.Get()) < config->Stages.size()) {
        SetupStageGoal();
    } else {
        IsActive = false;
        onActiveChangedRender();
    }
}

void AlignImageTaskComponent::RefreshLamps() {
    auto* config = dynamic_cast<AlignImageSignalTaskSO*>(GetTaskConfig());
    // Without a config of this type the stage count passed on is 0.
    Stations::ShowStageLamps(stageResults, config ? static_cast<int>(config->Stages.size()) : 0, CurrentStage.Get());
}

void AlignImageTaskComponent::PlaceImages() {
    Place(solutionImage.Get(), GoalXPos.Get(), GoalYPos.Get(), GoalRotationAngle.Get());
    Place(inputImage.Get(), InputXPos.Get(), InputYPos.Get(), InputRotationAngle.Get());
}

void AlignImageTaskComponent::onActiveChangedRender() { (IsActive.Get() ? onActive : onInactive).Invoke(); }

void AlignImageTaskComponent::onReset() {
    Stations::StationInteractable::onReset();
    IsActive = false;
    Stations::SliderMatch::ResetSliders(sliders);
}

void AlignImageTaskComponent::onInteractStart(PlayerInteractController*) { BeginGamepadSelection(InteractableInputSelection.Get()); }

void AlignImageTaskComponent::onInteractFinish() { DisableSelection(InteractableInputSelection.Get()); }

void AlignImageTaskComponent::Reflect(engine::FieldVisitor& v) {
    Stations::StationInteractable::Reflect(v);
    v("sliders", sliders);
    v("stageResults", stageResults);
    v("solutionImage", solutionImage);
    v("inputImage", inputImage);
    v("successImage", successImage);
    v("matchPercentageText", matchPercentageText);
    v("resultDuration", resultDuration);
    v("InteractableInputSelection", InteractableInputSelection);
    v("onActive", onActive);
    v("onInactive", onInactive);
    v("onShowSuccess", onShowSuccess);
    v("onHideSuccess", onHideSuccess);
}

} // namespace Orvane::Interactable
