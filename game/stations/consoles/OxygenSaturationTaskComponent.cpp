/*
 * Runs a gauge whose value is changed by wheel turns, purging and problem drift, with each change
 * going through SetValue, which stores it, moves the meter and updates the fail band events.
 * FixedUpdateNetwork advances the rules once a player has started interacting, while Render
 * handles zone events and the gliding goal markers on each frame. The stage in use follows from
 * CurrentStage and RandomStageOffset together, so both must be set before SetupConfigStage or
 * SetValue is called.
 */
#include "game/stations/consoles/OxygenSaturationTaskComponent.h"

#include "engine/core/EventListFields.h"
#include "engine/core/FieldCodecs.h"
#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/physics/Rigidbody.h"
#include "game/interactable/InteractableControls.h"
#include "game/interactable/InteractableWheel.h"
#include "game/stations/consoles/GaugeRules.h"

#include <algorithm>

namespace Orvane::Stations {

void OxygenSaturationTaskSO::GoalZoneConfig::Reflect(engine::FieldVisitor& v) {
    v("GoalTime", GoalTime);
    v("GoalTimeReductionRate", GoalTimeReductionRate);
    v("GoalLength", GoalLength);
    v("LocationValue", LocationValue);
}

void OxygenSaturationTaskSO::StartZoneConfig::Reflect(engine::FieldVisitor& v) { v("LocationValue", LocationValue); }

void OxygenSaturationTaskSO::TaskStage::Reflect(engine::FieldVisitor& v) {
    v("TotalLength", TotalLength);
    v("GoalZoneConfig", GoalZoneConfig);
    v("StartValueConfig", StartValueConfig);
    v("FailZoneConfig", FailZoneConfig);
    v("WheelConfig", WheelConfig);
    v("PurgeRate", PurgeRate);
    v("Problems", Problems);
}

void OxygenSaturationTaskSO::Reflect(engine::FieldVisitor& v) {
    BaseTaskSO::Reflect(v);
    v("DefaultValue", DefaultValue);
    v("Stages", Stages);
}

using namespace Gauge;

OxygenSaturationTaskSO* OxygenSaturationTaskComponent::Config() { return StagedConfigAs<OxygenSaturationTaskSO>(); }

const OxygenSaturationTaskSO::TaskStage* OxygenSaturationTaskComponent::Stage() {
    OxygenSaturationTaskSO* config = Config();
    // Without a config there is no stage, and callers have to handle the null pointer.
    return config ? StageAt(config->Stages, CurrentStage.Get(), RandomStageOffset.Get()) : nullptr;
}

void OxygenSaturationTaskComponent::Awake() {
    StagedGaugeStation::Awake();
    // The callbacks capture a Ref and not the bare pointer, and check it on each call, so they do
    // nothing once it yields null.
    engine::Ref<Self> self(this);
    if (auto* wheel = Wheel.Get())
        wheel->AddAngleChangedCallback({this, [self](Orvane::Interactable::InteractableWheelComponent* w, float angle) {
            if (auto* me = self.Get()) me->WheelAngleChanged(w, angle);
        }});
    if (auto* purge = PurgeButton.Get())
        purge->AddWasPressedCallback({this, [self](Orvane::Interactable::InteractableButtonComponent*) {
            if (auto* me = self.Get()) me->Purge();
        }});
}

void OxygenSaturationTaskComponent::Spawned() {
    StagedGaugeStation::Spawned();
    OxygenSaturationTaskSO* config = Config();
    SetValue(config ? config->DefaultValue : 0.0f);
    SetupConfigStage(CurrentStage.Get());
}

// This flag opens the gate in FixedUpdateNetwork: until the first interaction there is no purge
// drain, drift or goal and fail time. recalculateGoal, onReset and FailTask close it again.
void OxygenSaturationTaskComponent::onInteractStart(Orvane::Interactable::PlayerInteractController*) { HasInitialStart = true; }

void OxygenSaturationTaskComponent::recalculateGoal() {
    OxygenSaturationTaskSO* config = Config();
    CurrentStage = 0;
    HasInitialStart = false;
    if (!config) {
        TaskGoalValue = 1;
        return;
    }
    engine::net::NetworkRNG rng = NewStationGenerator(Runner());
    // The upper bound is exclusive, so three stages give an offset of 0, 1 or 2, each a valid
    // index into Stages.
    RandomStageOffset = static_cast<std::uint8_t>(rng.RangeExclusive(0, static_cast<std::int32_t>(config->Stages.size())));
    TaskGoalValue = static_cast<std::int32_t>(config->Stages.size());
    SetupConfigStage(CurrentStage.Get());
    // The start value comes last because SetValue measures it against the TotalLength of the stage
    // that the new offset selects.
    if (const auto* stage = Stage()) SetValue(stage->StartValueConfig.GenerateStartValue());
}

void OxygenSaturationTaskComponent::onReset() {
    StagedGaugeStation::onReset();
    HasInitialStart = false;
    CurrentStage = 0;
    // The lamps are drawn from CurrentStage, so it has to be back at 0 before this call.
    ResetLamps();
    SetValue(0);
    SetGoalTime(0);
    SetFailTime(0);
}

// The index is ignored. Stage() reads CurrentStage instead, so a caller must store the new stage
// there first.
void OxygenSaturationTaskComponent::SetupConfigStage(int) {
    const auto* stage = Stage();
    // A location of 50 with a length of 10 gives a band from 45 to 55. Without a stage the
    // previous zone stays.
    if (stage) TaskGoalZone = stage->GoalZoneConfig.CreateTaskGoalZone();
    SetGoalTime(0);
    if (resetFailBarBetweenSteps) SetFailTime(0);
    // Needs the new TaskGoalZone in place, because it compares that with the zone shown before to
    // decide whether the markers must glide.
    RefreshVisuals();
    SetupWheel();
}

void OxygenSaturationTaskComponent::SetupWheel() {
    const auto* stage = Stage();
    auto* wheel = Wheel.Get();
    if (!stage || !wheel) return;
    wheel->Torque = stage->WheelConfig.Torque;
    if (auto* body = wheel->wheel.Get()) body->SetAngularDrag(stage->WheelConfig.AngularDamping);
}

void OxygenSaturationTaskComponent::FixedUpdateNetwork() {
    StagedGaugeStation::FixedUpdateNetwork();
    if (!CanRunRules() || !HasInitialStart.Get()) return;
    const auto* stage = Stage();
    if (!stage) return;
    const float dt = TickDelta();
    if (IsInteracting() && TaskInput().CurrentDeviceTypeIsGamepad())
        if (auto* wheel = Wheel.Get()) {
            // Letting go of the stick has to clear the joystick rotation explicitly, on each tick
            // without input.
            if (TaskInput().IsTasksJoystickPressed()) wheel->ChangeRotationFromJoystick(dt, TaskInput().GetTasksJoystickValues());
            else wheel->ClearRotationFromJoystick();
        }
    if (IsPurging.Get()) {
        // At a PurgeRate of 20 and a dt of 0.05 this takes off 1 per tick. The purge ends when the
        // stored value is at or below 0, and it runs even if the task is not active.
        SetValue(CurrentValue.Get() - stage->PurgeRate * dt);
        if (CurrentValue.Get() <= 0) IsPurging = false;
    }
    if (IsActiveTask()) {
        // Drift is stored before the time step, so goal and fail time are handled after this
        // tick's changes to the value.
        SetValue(CurrentValue.Get() + Gauge::ProblemDrift(stage->Problems, dt));
        HandleGoalAndFailTime(dt);
    }
}

void OxygenSaturationTaskComponent::WheelAngleChanged(Orvane::Interactable::InteractableWheelComponent* wheel, float angle) {
    // Only the state authority turns wheel movement into value; on other peers the callback has no
    // effect.
    if (!HasStateAuthority() || !wheel) return;
    const auto* stage = Stage();
    if (!stage) return;
    float spin = 0;
    if (auto* body = wheel->wheel.Get()) {
        // The angular velocity is turned into the wheel's own frame, so the sign of z gives the
        // direction of spin however the console is placed. A positive z picks the
        // counter-clockwise rate; zero, or a missing body, picks the clockwise one.
        const engine::Vector3 local =
            engine::Quaternion::Inverse(body->transform()->rotation()) * body->angularVelocity();
        spin = local.z;
    }
    const float rate = spin > 0 ? stage->WheelConfig.CounterClockwiseValuePerDegrees : stage->WheelConfig.ClockwiseValuePerDegrees;
    // The spin only selects the rate, and the size of the change comes from the angle: 30 at a
    // rate of 0.1 adds 3.
    SetValue(CurrentValue.Get() + rate * angle);
}

void OxygenSaturationTaskComponent::Purge() {
    if (!HasStateAuthority()) return;
    IsPurging = true;
    // Stops the wheel, as one that is still spinning could go on changing the value during the
    // drain.
    if (auto* wheel = Wheel.Get())
        if (auto* body = wheel->wheel.Get()) body->SetAngularVelocity(engine::Vector3::zero);
    OnPurgeButtonDown.Invoke();
}

void OxygenSaturationTaskComponent::FailTask() {
    // Stage() must not be null here. The penalties are worked out first, from the value and length
    // at the moment of failure, because the lines below go back to stage 0 and overwrite the
    // value. RandomStageOffset is left alone, which keeps the stage order for the next try.
    const OxygenSaturationTaskSO::TaskStage failing = *Stage();
    HandleTaskPenalties(failing.FailZoneConfig, CurrentValue.Get(), failing.TotalLength);
    CurrentStage = 0;
    // Pauses the rules until someone interacts again, so the restarted stage does not drift or
    // gather fail time while nobody is at the console.
    HasInitialStart = false;
    SetGoalTime(0);
    SetFailTime(0);
    ResetLamps();
    EndInteract();
    SetupConfigStage(CurrentStage.Get());
    if (const auto* stage = Stage()) SetValue(stage->StartValueConfig.GenerateStartValue());
}

void OxygenSaturationTaskComponent::ResetLamps() {
    OxygenSaturationTaskSO* config = dynamic_cast<OxygenSaturationTaskSO*>(GetTaskConfig());
    ShowStageLamps(StageResults, config ? static_cast<int>(config->Stages.size()) : 0, CurrentStage.Get());
}

void OxygenSaturationTaskComponent::SetValue(float x) {
    const auto* stage = Stage();
    const float total = stage ? stage->TotalLength : 0.0f;
    StoreValue(x, total);
    // Read back after storing, so that the meter and the fail check use what StoreValue kept and
    // not the raw argument.
    const float value = CurrentValue.Get();
    const float f = Fraction(value, total);
    // Position f - 1 keeps the lower edge of a bar spanning -1 to 1 in place while it grows: at f
    // = 0.25 the centre is -0.75 and the bar reaches from -1 to -0.5.
    SetY(FillTransform.Get(), f, f - 1);
    // Maps 0..1 onto a meter centred on its origin: with a MeterLength of 2, f = 0.25 puts the
    // ball at -0.5.
    PlaceY(BallTransform.Get(), f * MeterLength - MeterLength / 2);
    const bool inFail = stage && stage->FailZoneConfig.IsInside(value, total);
    UpdateFailBandEvents(IsActiveTask() || HasInitialStart.Get(), inFail, value, stage ? &stage->FailZoneConfig : nullptr);
}

void OxygenSaturationTaskComponent::RefreshVisuals() {
    const Orvane::Interactable::TaskGoalZone zone = TaskGoalZone.Get();
    // A glide already under way is not restarted. AnimateGoal reads the current zone on each
    // frame, so it simply heads for the newer one.
    if (!(zone == prevTaskGoalZone) && !isAnimatingGoal) {
        isAnimatingGoal = true;
        animatingGoalTime = 0;
    }
    const auto* stage = Stage();
    const float total = stage ? stage->TotalLength : 0.0f;
    auto band = [&](engine::Transform* t, float width, bool top) {
        if (!t) return;
        // A band without width is hidden and left unscaled, so its transform keeps the last size
        // it had.
        t->gameObject()->SetActive(width > 0);
        if (width <= 0) return;
        const float s = Fraction(width, total);
        // Anchors the band to its end of the bar: at s = 0.2 the top band is centred on 0.8 and
        // covers 0.6 to 1, the bottom one is centred on -0.8 and covers -1 to -0.6.
        SetY(t, s, top ? 1 - s : s - 1);
    };
    band(FailMinTransform.Get(), stage ? stage->FailZoneConfig.MinFromZero : 0.0f, false);
    band(FailMaxTransform.Get(), stage ? stage->FailZoneConfig.MaxFromTotalLength : 0.0f, true);
    ResetLamps();
}

void OxygenSaturationTaskComponent::AnimateGoal(float dt) {
    if (!isAnimatingGoal) return;
    const auto* stage = Stage();
    const float total = stage ? stage->TotalLength : 0.0f;
    // A duration of 0 or less jumps straight to the target and avoids the division. The curve's
    // result is clamped too, so a curve that overshoots cannot carry the markers past the zone.
    const float u = GoalAnimDuration > 0 ? Clamp01(GoalAnimCurve.Evaluate(Clamp01(animatingGoalTime / GoalAnimDuration))) : 1.0f;
    const Orvane::Interactable::TaskGoalZone from = prevTaskGoalZone, to = TaskGoalZone.Get();
    auto at = [this](float fraction) { return fraction * MeterLength - MeterLength / 2; };
    auto lerp = [u](float a, float b) { return a + (b - a) * u; };
    // Both zones are measured against the current stage's length, even if the old one came from a
    // stage of another length.
    const float maxF = lerp(Fraction(from.Max, total), Fraction(to.Max, total));
    const float minF = lerp(Fraction(from.Min, total), Fraction(to.Min, total));
    PlaceY(GoalMaxTransform.Get(), at(maxF));
    PlaceY(GoalMinTransform.Get(), at(minF));
    PlaceY(GoalMidTransform.Get(), at((maxF + minF) / 2));
    if (auto* zone = GoalZoneTransform.Get()) SetY(zone, maxF - minF, at((maxF + minF) / 2));
    animatingGoalTime += dt;
    if (animatingGoalTime >= GoalAnimDuration) {
        isAnimatingGoal = false;
        // From here RefreshVisuals sees no difference, so no new glide starts until the zone
        // changes again.
        prevTaskGoalZone = to;
    }
}

void OxygenSaturationTaskComponent::UpdateZoneEvents() {
    const auto* stage = Stage();
    if (IsActiveTask() && stage) {
        const float value = CurrentValue.Get();
        OxygenState next = OxygenState::NotInAZone;
        // The goal is tested first, so a value inside both bands counts as in the goal.
        if (TaskGoalZone.Get().IsInside(value)) next = OxygenState::InGoalZone;
        else if (stage->FailZoneConfig.IsInside(value, stage->TotalLength)) next = OxygenState::InFailZone;
        // Events fire on a change of state only, not on each frame spent in a zone.
        if (next == currentOxygenState) return;
        currentOxygenState = next;
        if (next == OxygenState::InGoalZone) OnValueInsideGoal.Invoke();
        else if (next == OxygenState::InFailZone) OnValueInsideFail.Invoke();
        else OnValueOutsideGoal.Invoke();
    } else if (currentOxygenState != OxygenState::Unset) {
        // Leaving the active state reports outside once. Going back to Unset means the next active
        // frame differs from it and fires an event for whichever zone the value is in.
        OnValueOutsideGoal.Invoke();
        currentOxygenState = OxygenState::Unset;
    }
}

void OxygenSaturationTaskComponent::Render() {
    StagedGaugeStation::Render();
    if (!IsValid()) return;
    UpdateZoneEvents();
    AnimateGoal(engine::Time::deltaTime());
}

void OxygenSaturationTaskComponent::OnStageChangedRender() {
    SetupWheel();
    // The authority has already refreshed in SetupConfigStage; other peers catch up here, when the
    // replicated stage data changes.
    if (!HasStateAuthority()) RefreshVisuals();
}

void OxygenSaturationTaskComponent::Reflect(engine::FieldVisitor& v) {
    StagedGaugeStation::Reflect(v);
    v("resetFailBarBetweenSteps", resetFailBarBetweenSteps);
    v("ikGrabPoint", ikGrabPoint);
    v("ikGrabType", ikGrabType);
    v("Wheel", Wheel);
    v("PurgeButton", PurgeButton);
    v("MeterLength", MeterLength);
    v("FillTransform", FillTransform);
    v("BallTransform", BallTransform);
    v("GoalMaxTransform", GoalMaxTransform);
    v("GoalMinTransform", GoalMinTransform);
    v("GoalMidTransform", GoalMidTransform);
    v("GoalZoneTransform", GoalZoneTransform);
    v("GoalAnimDuration", GoalAnimDuration);
    v("GoalAnimCurve", GoalAnimCurve);
    v("FailMinTransform", FailMinTransform);
    v("FailMaxTransform", FailMaxTransform);
    v("GoalTimeFillTransform", GoalTimeFillTransform);
    v("FailTimeFillTransform", FailTimeFillTransform);
    v("StageResults", StageResults);
    v("OnValueInsideGoal", OnValueInsideGoal);
    v("OnValueOutsideGoal", OnValueOutsideGoal);
    v("OnValueInsideFail", OnValueInsideFail);
    v("OnValueInsideFailHigh", OnValueInsideFailHigh);
    v("OnValueInsideFailLow", OnValueInsideFailLow);
    v("OnValueOutsideFail", OnValueOutsideFail);
    v("OnPurgeButtonDown", OnPurgeButtonDown);
}

} // namespace Orvane::Stations
