/*
 * Turns the throttle handle's position into a velocity and the velocity into the gauge's value.
 * Each tick, navigation or joystick input moves the handle first, then HandleThrottleInput derives
 * the velocity and passes the new value to SetValue, which stores it, draws it and raises the band
 * events. For an active task the stage's problems then shift the value before the shared timers
 * judge it. Nearly everything reads the stage through CurrentStage, so that index has to be set
 * before a stage is built, and the goal zone has to exist before a start value is drawn.
 */
#include "game/stations/consoles/ThrustersTaskComponent.h"

#include "engine/core/EventListFields.h"
#include "engine/core/FieldCodecs.h"
#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/physics/Collider.h"
#include "engine/ui/TextComponent.h"
#include "game/player/PlayerController.h"

#include <algorithm>
#include <cmath>

namespace Orvane::Stations {

void ThrustersTaskSO::TaskStage::Reflect(engine::FieldVisitor& v) {
    v("TotalLength", TotalLength);
    v("GoalZoneConfig", GoalZoneConfig);
    v("StartValueConfig", StartValueConfig);
    v("FailZoneConfig", FailZoneConfig);
    v("ThrottleConfig", ThrottleConfig);
    v("Problems", Problems);
}

void ThrustersTaskSO::Reflect(engine::FieldVisitor& v) {
    BaseTaskSO::Reflect(v);
    v("DefaultValue", DefaultValue);
    v("Stages", Stages);
}

using namespace Gauge;

ThrustersTaskSO* ThrustersTaskComponent::Config() { return StagedConfigAs<ThrustersTaskSO>(); }

// Looked up anew on each call, so the answer changes as soon as CurrentStage is written.
const ThrustersTaskSO::TaskStage* ThrustersTaskComponent::Stage() {
    ThrustersTaskSO* config = Config();
    return config ? StageAt(config->Stages, CurrentStage.Get()) : nullptr;
}

std::string ThrustersTaskComponent::Readout(float value, bool asTemperature) {
    // Cutting the extra digits here keeps the one-decimal format from rounding up: 3.79 becomes
    // 3.7, not 3.8. The cut goes toward zero, so -0.26 becomes -0.2.
    const double truncated = std::trunc(static_cast<double>(value) * 10.0) / 10.0;
    return FormatStationNumber(truncated, "N1") + (asTemperature ? "°C" : "km/s");
}

// ---- hooks

void ThrustersTaskComponent::Spawned() {
    StagedGaugeStation::Spawned();
    ThrustersTaskSO* config = Config();
    SetValue(config ? config->DefaultValue : 0.0f);
    SetupConfigStage(0);
}

bool ThrustersTaskComponent::checkCanInteract(Orvane::Interactable::PlayerInteractController*) {
    return DisableInteractWhenNotActive ? IsActiveTask() : true;
}

// Opens the gate in FixedUpdateNetwork. Letting go does not close it; recalculateGoal, onReset,
// CompleteTask and FailTask do.
void ThrustersTaskComponent::onInteractStart(Orvane::Interactable::PlayerInteractController*) { HasInitialStart = true; }

void ThrustersTaskComponent::onInteractFinish() {
    if (isThrottleGrabbed) ReleaseGrab();
}

void ThrustersTaskComponent::recalculateGoal() {
    ThrustersTaskSO* config = Config();
    // Set before SetupConfigStage, whose timers and visuals look up the stage through this index.
    CurrentStage = 0;
    HasInitialStart = false;
    CentreThrottle();
    if (!config) {
        // Inert: a goal that the stage count never reaches.
        TaskGoalValue = 1;
        return;
    }
    TaskGoalValue = static_cast<std::int32_t>(config->Stages.size());
    ShowStageLamps(StageResults, static_cast<int>(config->Stages.size()), 0);
    SetupConfigStage(0);
    // Comes after the stage is built because the start value is generated against the new goal
    // zone.
    StartValueForStageZero();
}

void ThrustersTaskComponent::onReset() {
    StagedGaugeStation::onReset();
    HasInitialStart = false;
    // Centred before SetValue, which refreshes the readouts and would otherwise show the old
    // velocity.
    CentreThrottle();
    ThrustersTaskSO* config = Config();
    ShowStageLamps(StageResults, config ? static_cast<int>(config->Stages.size()) : 0, 0);
    SetValue(config ? config->DefaultValue : 0.0f);
    SetGoalTime(0);
    SetFailTime(0);
}

// ---- rules

void ThrustersTaskComponent::FixedUpdateNetwork() {
    StagedGaugeStation::FixedUpdateNetwork();
    if (!CanRunRules() || !HasInitialStart.Get() || !Stage()) return;
    const float dt = TickDelta();
    if (IsInteracting()) {
        Orvane::Interactable::ITaskInput& input = TaskInput();
        auto along = [this](engine::Vector2 v) { return IsVerticalThrottle ? v.y : v.x; };
        // Navigation input takes precedence: while it is pressed the joystick is not read, even if
        // navigation has nothing along the throttle's axis.
        if (input.IsTasksNavigatePressed()) {
            const engine::Vector2 nav = input.GetTasksNavigateValues();
            if (along(nav) != 0) HandleBindingInput(dt, nav);
        } else if (input.IsTasksJoystickPressed()) {
            const engine::Vector2 stick = input.GetTasksJoystickValues();
            if (along(stick) != 0) HandleBindingInput(dt, stick);
        }
    }
    // Runs without a user too, so a handle left off centre still feeds the velocity.
    HandleThrottleInput(dt);
    if (IsActiveTask()) {
        // Drift is added before the timers step, so they judge the value this tick really ends
        // with.
        if (const auto* stage = Stage()) SetValue(CurrentValue.Get() + Gauge::ProblemDrift(stage->Problems, dt));
        HandleGoalAndFailTime(dt);
    }
}

// The transform is the source of the position; the networked copy stands in when no transform is
// assigned.
float ThrustersTaskComponent::HandleCoordinate() const {
    const engine::Transform* t = ThrottleTransform.Get();
    if (!t) return ThrottlePos.Get();
    return IsVerticalThrottle ? t->localPosition().y : t->localPosition().x;
}

// Holds the handle within half the guide length on either side of the centre: with a length of 1,
// a coordinate of 0.8 becomes 0.5. The other axes keep their position, and ThrottlePos carries the
// result to the other peers.
void ThrustersTaskComponent::MoveHandle(float coordinate) {
    const float h = ThrottleGuideLength / 2;
    const float c = std::clamp(coordinate, -h, h);
    if (auto* t = ThrottleTransform.Get()) {
        engine::Vector3 p = t->localPosition();
        (IsVerticalThrottle ? p.y : p.x) = c;
        t->SetLocalPosition(p);
    }
    ThrottlePos = c;
}

void ThrustersTaskComponent::CentreThrottle() {
    if (auto* t = ThrottleTransform.Get()) t->SetLocalPosition(engine::Vector3::zero);
    ThrottlePos = 0;
    CurrentVelocity = 0;
}

void ThrustersTaskComponent::HandleBindingInput(float dt, engine::Vector2 input) {
    const float along = IsVerticalThrottle ? input.y : input.x;
    MoveHandle(HandleCoordinate() + along * ThrottleBindingScaler * dt);
}

// Callers check isThrottleGrabbed first, so the release event is raised once per grab. The null
// target ends the local player's hand grab.
void ThrustersTaskComponent::ReleaseGrab() {
    OnHandleReleased.Invoke();
    isThrottleGrabbed = false;
    if (auto* local = ::Player::PlayerController::Local()) local->SetGrabIKTarget(nullptr, ikGrabType);
}

void ThrustersTaskComponent::HandleCursorDrag() {
    Orvane::Interactable::ITaskInput& input = TaskInput();
    if (!input.IsTasksCursorClicked()) {
        if (isThrottleGrabbed) ReleaseGrab();
        return;
    }
    // The ray is cast on each tick the cursor is held without a grab, so a press that begins
    // beside the handle still takes it once the cursor reaches it. The tick of the grab only
    // records the cursor, so the handle does not jump.
    if (!isThrottleGrabbed) {
        engine::physics::RaycastHit hit;
        const engine::physics::Collider* collider = ThrottleCollider.Get();
        if (collider && collider->Raycast(input.GetCursorRay(), hit, Orvane::Interactable::InteractableInputComponent::CursorRayDistance)) {
            isThrottleGrabbed = true;
            OnHandleGrabbed.Invoke();
            if (auto* local = ::Player::PlayerController::Local()) local->SetGrabIKTarget(ikGrabPoint.Get(), ikGrabType);
            prevMousePosition = input.NormalizedCursorPosition();
        }
        return;
    }
    const engine::Vector2 cursor = input.NormalizedCursorPosition();
    const engine::Vector2 moved = cursor - prevMousePosition;
    MoveHandle(HandleCoordinate() + (IsVerticalThrottle ? moved.y : moved.x) * ThrottleMouseScaler);
    // Updated even when the handle is stopped at its end, so it follows as soon as the cursor
    // turns back. With a guide length and scaler of 1, a handle at 0.5 stays there while the
    // cursor goes 0.3 further, then drops to 0.4 when it comes back by 0.1.
    prevMousePosition = cursor;
}

void ThrustersTaskComponent::HandleThrottleInput(float dt) {
    const auto* stage = Stage();
    if (!stage) return;
    // Read before the cursor drag, so a drag affects the acceleration from the next tick on, while
    // navigation and joystick input have already moved the handle for this one.
    const float p = HandleCoordinate();
    if (IsInteracting()) HandleCursorDrag();
    else if (isThrottleGrabbed) ReleaseGrab();
    const float a = Gauge::ThrottleAcceleration(p, ThrottleGuideLength / 2, ThrottleZeroLength / 2, stage->ThrottleConfig, dt);
    const float v = Gauge::ThrottleVelocity(CurrentVelocity.Get(), a, CurrentValue.Get(), stage->TotalLength,
                                            stage->ThrottleConfig, dt);
    if (v != CurrentVelocity.Get()) CurrentVelocity = v;
    if (v != 0) SetValue(CurrentValue.Get() + v * dt);
    // Needed apart from SetValue, which is skipped at zero velocity: a velocity that has just
    // dropped to zero must still reach the readout.
    updateReadouts();
}

// Builds the goal zone from stageIndex, while the timers and visuals go by CurrentStage, so the
// two must agree. CurrentValue is left alone: after a cleared stage the next one begins at the
// value the last one ended on.
void ThrustersTaskComponent::SetupConfigStage(int stageIndex) {
    ThrustersTaskSO* config = Config();
    const auto* stage = config ? StageAt(config->Stages, stageIndex) : nullptr;
    CurrentVelocity = 0;
    if (stage) TaskGoalZone = stage->GoalZoneConfig.CreateTaskGoalZone(NewStationGenerator(Runner()), stage->TotalLength);
    SetGoalTime(0);
    SetFailTime(0);
    RefreshVisuals();
}

void ThrustersTaskComponent::StartValueForStageZero() {
    ThrustersTaskSO* config = Config();
    if (!config) return;
    const auto& stage = config->Stages.front();
    SetValue(stage.StartValueConfig.GenerateStartValue(NewStationGenerator(Runner()), stage.TotalLength, TaskGoalZone.Get()));
}

void ThrustersTaskComponent::FailTask() {
    // Copied before CurrentStage returns to 0, since the penalties belong to the stage that failed
    // and not to the first one.
    const ThrustersTaskSO::TaskStage failing = *Stage();
    CurrentStage = 0;
    HasInitialStart = false;
    CentreThrottle();
    SetGoalTime(0);
    SetFailTime(0);
    RefreshVisuals();
    // Has to run before StartValueForStageZero, while CurrentValue is still the one that rested in
    // the fail band.
    HandleTaskPenalties(failing.FailZoneConfig, CurrentValue.Get(), failing.TotalLength);
    EndInteract();
    SetupConfigStage(0);
    StartValueForStageZero();
    OnTaskFailed.Invoke();
}

// ---- setters and visuals

void ThrustersTaskComponent::SetValue(float x) {
    const auto* stage = Stage();
    const float total = stage ? stage->TotalLength : 0.0f;
    StoreValue(x, total);
    // Read back instead of using x: the authority gets the clamped value, and other peers, where
    // StoreValue writes nothing, get the replicated one. Without a stage the total is 0, so the
    // authority holds the value at 0.
    const float value = CurrentValue.Get();
    ScaleX(FillTransform.Get(), Fraction(value, total));
    const bool inGoal = TaskGoalZone.Get().IsInside(value);
    const bool inFail = stage && stage->FailZoneConfig.IsInside(value, total);
    const bool live = IsActiveTask() || HasInitialStart.Get();
    if (live) {
        // The goal events mark crossings, so a value that stays inside the band raises nothing
        // more.
        if (inGoal && !wasInGoalZone) OnValueInsideGoal.Invoke();
        else if (!inGoal && wasInGoalZone) OnValueOutsideGoal.Invoke();
    }
    UpdateFailBandEvents(live, inFail, value, stage ? &stage->FailZoneConfig : nullptr);
    if (!live && wasInGoalZone) OnValueOutsideGoal.Invoke();
    wasInGoalZone = inGoal;
    updateReadouts();
}

void ThrustersTaskComponent::RefreshVisuals() {
    const auto* stage = Stage();
    const float total = stage ? stage->TotalLength : 0.0f;
    const Orvane::Interactable::TaskGoalZone zone = TaskGoalZone.Get();
    // Maps a fraction of the meter to a position around its centre: with a MeterLength of 2, 0
    // lands at -1, 0.75 at 0.5 and 1 at 1.
    auto at = [this](float fraction) { return fraction * MeterLength - MeterLength / 2; };
    const float fMax = Fraction(zone.Max, total), fMin = Fraction(zone.Min, total);
    PlaceY(GoalMaxTransform.Get(), at(fMax));
    PlaceY(GoalMinTransform.Get(), at(fMin));
    PlaceY(GoalMidTransform.Get(), at((fMax + fMin) / 2));
    auto band = [&](engine::Transform* t, float width) {
        if (!t) return;
        // A band without width is switched off instead of scaled, which also hides both bands when
        // there is no stage.
        t->gameObject()->SetActive(width > 0);
        if (width > 0) ScaleX(t, Fraction(width, total));
    };
    band(FailMinTransform.Get(), stage ? stage->FailZoneConfig.MinFromZero : 0.0f);
    band(FailMaxTransform.Get(), stage ? stage->FailZoneConfig.MaxFromTotalLength : 0.0f);
    ThrustersTaskSO* config = Config();
    ShowStageLamps(StageResults, config ? static_cast<int>(config->Stages.size()) : 0, CurrentStage.Get());
}

// The temperature display adds 10 to the shown value only, so a value of 5 reads as 15 while the
// stored value, the bands and the velocity readout are unaffected.
void ThrustersTaskComponent::updateReadouts() {
    if (auto* t = accelerationReadout.Get()) t->SetText(Readout(CurrentVelocity.Get(), displayAsTempurature));
    if (auto* t = valueReadout.Get())
        t->SetText(Readout(CurrentValue.Get() + (displayAsTempurature ? 10.0f : 0.0f), displayAsTempurature));
}

// ---- change hooks

void ThrustersTaskComponent::OnCurrentVelocityChangedRender() {
    OnCurrentVelocityChanged.Invoke(CurrentVelocity.Get());
    OnCurrentVelocityAbsoluteValueChanged.Invoke(std::abs(CurrentVelocity.Get()));
}
void ThrustersTaskComponent::OnThrottlePosChangedRender() {
    // The authority has already placed the handle in MoveHandle or CentreThrottle.
    if (HasStateAuthority()) return;
    if (auto* t = ThrottleTransform.Get()) {
        engine::Vector3 p = t->localPosition();
        (IsVerticalThrottle ? p.y : p.x) = ThrottlePos.Get();
        t->SetLocalPosition(p);
    }
}

// StagedGaugeStation declares no Reflect of its own, so its meter transforms, lamps and band
// events are visited here; a field added there needs its line here too.
void ThrustersTaskComponent::Reflect(engine::FieldVisitor& v) {
    StagedGaugeStation::Reflect(v);
    v("DisableInteractWhenNotActive", DisableInteractWhenNotActive);
    v("accelerationReadout", accelerationReadout);
    v("valueReadout", valueReadout);
    v("displayAsTempurature", displayAsTempurature);
    v("ikGrabPoint", ikGrabPoint);
    v("ikGrabType", ikGrabType);
    v("ThrottleTransform", ThrottleTransform);
    v("ThrottleCollider", ThrottleCollider);
    v("ThrottleGuideLength", ThrottleGuideLength);
    v("ThrottleZeroLength", ThrottleZeroLength);
    v("ThrottleMouseScaler", ThrottleMouseScaler);
    v("ThrottleBindingScaler", ThrottleBindingScaler);
    v("IsVerticalThrottle", IsVerticalThrottle);
    v("MeterLength", MeterLength);
    v("FillTransform", FillTransform);
    v("GoalMaxTransform", GoalMaxTransform);
    v("GoalMidTransform", GoalMidTransform);
    v("GoalMinTransform", GoalMinTransform);
    v("FailMinTransform", FailMinTransform);
    v("FailMaxTransform", FailMaxTransform);
    v("GoalTimeFillTransform", GoalTimeFillTransform);
    v("FailTimeFillTransform", FailTimeFillTransform);
    v("StageResults", StageResults);
    v("OnHandleGrabbed", OnHandleGrabbed);
    v("OnHandleReleased", OnHandleReleased);
    v("OnValueInsideGoal", OnValueInsideGoal);
    v("OnValueOutsideGoal", OnValueOutsideGoal);
    v("OnValueInsideFailHigh", OnValueInsideFailHigh);
    v("OnValueInsideFailLow", OnValueInsideFailLow);
    v("OnValueOutsideFail", OnValueOutsideFail);
    v("OnCurrentVelocityChanged", OnCurrentVelocityChanged);
    v("OnCurrentVelocityAbsoluteValueChanged", OnCurrentVelocityAbsoluteValueChanged);
    v("OnTaskSucceeded", OnTaskSucceeded);
    v("OnTaskFailed", OnTaskFailed);
}

} // namespace Orvane::Stations
