/*
 * Steps the goal and fail timers of a staged gauge console and moves it from stage to stage. A
 * console's tick calls HandleGoalAndFailTime, which compares the current value with both bands,
 * stores the stepped times and hands a full goal timer to CompleteStage or a full fail timer to
 * the console's own FailTask. CompleteStage then builds the next stage or ends in CompleteTask.
 * The setters write networked state on the state authority alone; on other peers the change hooks
 * call them just to redraw.
 */
#include "game/stations/consoles/StagedGaugeStation.h"

#include "game/stations/consoles/GaugeRules.h"

#include <algorithm>

namespace Orvane::Stations {

// The upper bound is raised to at least 0 because std::clamp needs a low bound that does not
// exceed the high one.
void StagedGaugeStation::StoreValue(float x, float total) {
    if (HasStateAuthority()) CurrentValue = std::clamp(x, 0.0f, std::max(total, 0.0f));
}

// Without state authority the argument is ignored and the fill is drawn from the replicated time.
void StagedGaugeStation::SetGoalTime(float x) {
    const auto stage = CurrentLimits();
    const float limit = stage ? stage->GoalTime : 0.0f;
    if (HasStateAuthority()) CurrentGoalTime = std::clamp(x, 0.0f, std::max(limit, 0.0f));
    Gauge::ScaleX(GoalTimeFillTransform.Get(), Gauge::Fraction(CurrentGoalTime.Get(), limit));
}

void StagedGaugeStation::SetFailTime(float x) {
    const auto stage = CurrentLimits();
    const float limit = stage ? stage->FailZone->FailTime : 0.0f;
    if (HasStateAuthority()) CurrentFailTime = std::clamp(x, 0.0f, std::max(limit, 0.0f));
    Gauge::ScaleX(FailTimeFillTransform.Get(), Gauge::Fraction(CurrentFailTime.Get(), limit));
}

void StagedGaugeStation::HandleGoalAndFailTime(float dt) {
    const auto stage = CurrentLimits();
    if (!stage) return;
    const Orvane::Interactable::TaskFailZoneConfig& fail = *stage->FailZone;
    const float goalLimit = stage->GoalTime;
    const float failLimit = fail.FailTime;
    const float value = CurrentValue.Get();
    SetGoalTime(Gauge::StepTime(CurrentGoalTime.Get(), TaskGoalZone.Get().IsInside(value), stage->GoalTimeReductionRate,
                                goalLimit, dt));
    SetFailTime(Gauge::StepTime(CurrentFailTime.Get(), fail.IsInside(value, stage->TotalLength),
                                fail.FailTimeReductionRate, failLimit, dt));
    // Completing a stage clears both timers, so if both fill in one tick the fail check below
    // reads the cleared time, not the full one.
    if (Gauge::Reached(CurrentGoalTime.Get(), goalLimit)) CompleteStage();
    if (Gauge::Reached(CurrentFailTime.Get(), failLimit)) FailTask();
}

void StagedGaugeStation::CompleteStage() {
    const int stage = CurrentStage.Get();
    LightStageLamp(StageResults, stage);
    // With three stages, clearing index 2 makes this 3, which is no longer below the count, so the
    // task completes.
    CurrentStage = stage + 1;
    if (CurrentStage.Get() < StageCount()) SetupConfigStage(CurrentStage.Get());
    else CompleteTask();
}

void StagedGaugeStation::CompleteTask() {
    HasInitialStart = false;
    SetGoalTime(0);
    SetFailTime(0);
    RefreshVisuals();
    onStagesCleared();
    EndInteract();
}

void StagedGaugeStation::UpdateFailBandEvents(bool live, bool inFail, float value, const Orvane::Interactable::TaskFailZoneConfig* failZone) {
    if (live) {
        // Only a crossing counts: a value that jumps from the low band straight into the high one
        // stays inside and raises nothing.
        if (inFail && !wasInFailZone) {
            if (value <= failZone->MinFromZero) OnValueInsideFailLow.Invoke();
            else OnValueInsideFailHigh.Invoke();
        } else if (!inFail && wasInFailZone) {
            OnValueOutsideFail.Invoke();
        }
    } else if (wasInFailZone) {
        OnValueOutsideFail.Invoke();
    }
    wasInFailZone = inFail;
}

// ---- change hooks (other peers only redraw)

void StagedGaugeStation::OnTaskGoalZoneChangedRender() {
    if (!HasStateAuthority()) RefreshVisuals();
}
void StagedGaugeStation::OnValueChangedRender() {
    if (!HasStateAuthority()) SetValue(CurrentValue.Get());
}
void StagedGaugeStation::OnGoalTimeChangedRender() {
    if (!HasStateAuthority()) SetGoalTime(CurrentGoalTime.Get());
}
void StagedGaugeStation::OnFailTimeChangedRender() {
    if (!HasStateAuthority()) SetFailTime(CurrentFailTime.Get());
}
void StagedGaugeStation::OnStageChangedRender() {
    if (!HasStateAuthority()) RefreshVisuals();
}

} // namespace Orvane::Stations
