/*
 * Deals, flips and draws a row of toggles from one networked list. Dealing rewrites SolutionValues
 * with a random few entries off, a button press flips one entry on the state authority, and
 * GetValue reduces the list to 0 or 1 against a goal of 1. Render reads the same list to set the
 * lights and fire the status events. A button, its entry and its light share one index, so the
 * authored lists must keep the same order.
 */
#include "game/stations/panels/ToggleMatchingTaskComponent.h"

#include "engine/core/GameObject.h"
#include "engine/log/Log.h"
#include "engine/core/EventListFields.h"
#include "engine/core/FieldCodecs.h"
#include "engine/math/Random.h"
#include "game/interactable/InteractableControls.h"
#include "game/interactable/SimpleStations.h"

#include <algorithm>
#include <fmt/format.h>

void ToggleMatchingTaskSO::Reflect(engine::FieldVisitor& v) {
    BaseTaskSO::Reflect(v);
    v("MinNumberToDisable", MinNumberToDisable);
    v("MaxNumberToDisable", MaxNumberToDisable);
}

namespace Orvane::Interactable {

int ToggleMatchingTaskComponent::ToggleCount() const {
    return std::min(static_cast<int>(buttons.size()), kMaxToggles);
}

void ToggleMatchingTaskComponent::Awake() {
    Stations::StationInteractable::Awake();
    if (static_cast<int>(buttons.size()) > kMaxToggles)
        ReportContentBug(fmt::format("{} toggles; only the first {} are used", buttons.size(), kMaxToggles));
    // Buttons past kMaxToggles get no callback, since SolutionValues has no room for an entry of
    // theirs.
    for (int i = 0; i < ToggleCount(); ++i)
        if (auto* b = buttons[static_cast<size_t>(i)].Get())
            b->AddWasPressedCallback({this, [this](InteractableButtonComponent* pressed) { ToggleButtonClick(pressed); }});
    // Render leaves the lights alone while SolutionValues is empty, so this sets how they look
    // until entries arrive.
    SetAllIndicators(true);
}

void ToggleMatchingTaskComponent::Spawned() {
    Stations::StationInteractable::Spawned();
    if (!HasStateAuthority()) return;
    SolutionValues.Clear();
    for (int i = 0; i < ToggleCount(); ++i) SolutionValues.Add(true);
}

ToggleMatchingTaskSO* ToggleMatchingTaskComponent::GetConfig() { return dynamic_cast<ToggleMatchingTaskSO*>(GetTaskConfig()); }

std::int32_t ToggleMatchingTaskComponent::GetValue(std::uint16_t) {
    // Without this check an empty list would pass the loop below and read as a finished task.
    if (SolutionValues.IsEmpty()) return 0;
    for (bool on : SolutionValues)
        if (!on) return 0;
    return 1;
}

void ToggleMatchingTaskComponent::recalculateGoal() {
    TaskGoalValue = 1;
    const int count = ToggleCount();
    // Works on a local copy, 1 for on and 0 for off, so the networked list is rewritten once with
    // the final result.
    std::vector<int> states(static_cast<size_t>(count), 1);
    const ToggleMatchingTaskSO* config = GetConfig();
    // Without a config both bounds are 0, so no pass runs and every toggle is dealt on.
    const int lo = config ? config->MinNumberToDisable : 0;
    const int hi = config ? config->MaxNumberToDisable : 0;
    // Inclusive of the maximum.
    const int passes = hi >= lo ? engine::Random::Range(lo, hi + 1) : lo;
    if (count == 0) ReportContentBug("no toggles");
    if (count > 0) {
        for (int pass = 0; pass < passes; ++pass) {
            int index = 0;
            // Redraws until it hits a toggle that is still on, at most 2 * count times, so the
            // loop ends even when all are off. If every draw misses, the pass changes nothing and
            // fewer toggles go off. With 4 toggles and 2 passes, drawing 2 gives on, on, off, on;
            // drawing 2 again is rejected, and 0 then gives off, on, off, on.
            for (int draw = 0; draw < 2 * count; ++draw) {
                index = engine::Random::Range(0, count);
                if (states[static_cast<size_t>(index)] == 1) break;
            }
            states[static_cast<size_t>(index)] = 0;
        }
    }
    SolutionValues.Clear();
    for (int s : states) SolutionValues.Add(s == 1);
}

void ToggleMatchingTaskComponent::onReset() {
    Stations::StationInteractable::onReset();
    SetAllIndicators(true);
}

void ToggleMatchingTaskComponent::ToggleButtonClick(InteractableButtonComponent* button) {
    int index = -1;
    for (size_t i = 0; i < buttons.size(); ++i)
        if (buttons[i].Get() == button) {
            index = static_cast<int>(i);
            break;
        }
    // Catches an unknown button (index -1) as well as a press before the list has an entry for it.
    if (index < 0 || index >= SolutionValues.Count()) {
        engine::Debug::LogError(fmt::format("Button index {0} is out of bounds for SolutionValues.", index), this);
        return;
    }
    // Other peers stop here and see the flip through the networked list.
    if (!HasStateAuthority()) return;
    SolutionValues.Set(index, !SolutionValues.Get(index));
}

void ToggleMatchingTaskComponent::onInteractStart(PlayerInteractController*) {
    BeginGamepadSelection(InteractableInputSelection.Get());
}

void ToggleMatchingTaskComponent::onInteractFinish() { DisableSelection(InteractableInputSelection.Get()); }

void ToggleMatchingTaskComponent::FixedUpdateNetwork() {
    Stations::StationInteractable::FixedUpdateNetwork();
    if (CanRunRules() && IsInteracting()) DriveSelectedButton(InteractableInputSelection.Get(), selectionState);
}

void ToggleMatchingTaskComponent::SetAllIndicators(bool on) {
    for (const auto& indicator : indicators)
        if (auto* i = indicator.Get()) i->SetActive(on);
}

void ToggleMatchingTaskComponent::Render() {
    Stations::StationInteractable::Render();
    bool anyOff = false;
    const int count = SolutionValues.Count();
    for (int i = 0; i < count; ++i) {
        const bool on = SolutionValues.Get(i);
        anyOff = anyOff || !on;
        // Lights beyond the authored ones are skipped.
        if (i < static_cast<int>(indicators.size()))
            if (auto* light = indicators[static_cast<size_t>(i)].Get()) light->SetActive(on);
    }
    // isStatusBad is local to this peer and remembers the last state announced, so each event
    // fires on a change and not on every frame.
    if (!isStatusBad && anyOff) {
        onStatusBad.Invoke();
        isStatusBad = true;
    } else if (isStatusBad && !anyOff) {
        onStatusGood.Invoke();
        isStatusBad = false;
    }
}

void ToggleMatchingTaskComponent::Reflect(engine::FieldVisitor& v) {
    Stations::StationInteractable::Reflect(v);
    v("buttons", buttons);
    v("indicators", indicators);
    v("InteractableInputSelection", InteractableInputSelection);
    v("onStatusGood", onStatusGood);
    v("onStatusBad", onStatusBad);
}

} // namespace Orvane::Interactable
