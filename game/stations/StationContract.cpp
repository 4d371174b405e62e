/*
 * Supplies the number, stage and input handling that task stations build on. The free functions
 * turn ticks into seeds, stage counters into list indexes and lamp states, and values into text.
 * StationInteractable gates the per-tick rules, reports bad content and drives sliders or buttons
 * from a gamepad. Its selection helpers are meant to be called every tick, so they act on the
 * moment a selection comes on or moves and keep the state needed to notice it.
 */
#include "game/stations/StationContract.h"

#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "game/interactable/InteractableControls.h"
#include "engine/log/Log.h"
#include "engine/localization/CultureInfo.h"
#include "engine/net/NetworkRunner.h"
#include "engine/text/FormatNumber.h"
#include "game/utilities/NetworkExtensions.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace Orvane::Stations {

std::int32_t TruncateToInt32(float value) {
    constexpr std::int32_t smallest = std::numeric_limits<std::int32_t>::min();
    if (std::isnan(value)) return smallest;
    // Casting an out-of-range float to an integer is undefined in C++, so the range is tested
    // first, in double, which holds both int32 limits exactly. -2.7 gives -2 and 3e9 gives the
    // smallest int32.
    const double t = std::trunc(static_cast<double>(value));
    if (t < static_cast<double>(smallest) || t > static_cast<double>(std::numeric_limits<std::int32_t>::max()))
        return smallest;
    return static_cast<std::int32_t>(t);
}

std::int32_t StationSeed(const engine::net::NetworkRunner* runner) {
    const float tick = runner ? static_cast<float>(runner->Tick()) : 0.0f;
    const float seconds = engine::Time::realtimeSinceStartup();
    // Tick 600 at 10.5 seconds gives 6300; without a runner the seed is 0 at any time.
    return TruncateToInt32(tick * seconds);
}

engine::net::NetworkRNG NewStationGenerator(const engine::net::NetworkRunner* runner) {
    return engine::net::NetworkRNG(StationSeed(runner));
}

std::string FormatStationNumber(double value, const char* format) {
    return engine::ToString(value, format, engine::localization::CultureInfo::CurrentCulture().NumberFormat());
}

// 0.256 becomes 25.6 and is shown as 26%.
std::string FormatMatchPercentage(float match) { return FormatStationNumber(static_cast<double>(match) * 100.0, "N0") + "%"; }

int StageIndex(int currentStage, int count) {
    if (count <= 0) return -1;
    // A finished station has currentStage equal to count, so the clamp keeps its last stage in
    // use: with 3 stages, 3 gives 2.
    return std::clamp(currentStage, 0, count - 1);
}

int StageIndexWithOffset(int currentStage, int offset, int count) {
    if (count <= 0) return -1;
    const long long sum = static_cast<long long>(currentStage) + offset;
    // The sum is widened so it cannot overflow, and the second modulo handles negative sums: stage
    // 0 with offset -4 of 3 leaves -1, then 2. Unlike StageIndex, a finished stage 3 of 3 wraps
    // round to 0.
    return static_cast<int>(((sum % count) + count) % count);
}

void ShowStageLamps(std::span<const engine::Ref<Orvane::Interactable::TaskStageResult>> lamps, int stageCount, int currentStage) {
    for (size_t i = 0; i < lamps.size(); ++i) {
        Orvane::Interactable::TaskStageResult* lamp = lamps[i].Get();
        if (!lamp) continue;
        const int index = static_cast<int>(i);
        // With 5 lamps, 3 stages and currentStage 1, lamp 0 is lit, lamps 1 and 2 are shown unlit,
        // and 3 and 4 are hidden. An unset lamp still uses up its index.
        const bool shown = index < stageCount;
        lamp->Initialize(shown);
        if (shown) lamp->SetResult(index < currentStage);
    }
}

void LightStageLamp(std::span<const engine::Ref<Orvane::Interactable::TaskStageResult>> lamps, int stage) {
    if (stage < 0 || static_cast<size_t>(stage) >= lamps.size()) return;
    if (Orvane::Interactable::TaskStageResult* lamp = lamps[static_cast<size_t>(stage)].Get()) lamp->SetResult(true);
}

// ---- StationInteractable

void StationInteractable::SetTaskInput(Orvane::Interactable::ITaskInput* source) {
    input_ = source;
    for (auto* control : GetComponentsInChildren<Orvane::Interactable::InteractableInputComponent>(true)) control->SetTaskInput(source);
    for (auto* selection : GetComponentsInChildren<Orvane::Interactable::InteractableInputSelection>(true)) selection->SetTaskInput(source);
}

bool StationInteractable::CanRunRules() const {
    return IsSpawned() && Extensions::NetworkBehaviourExtensions::IsValidAndNotUnloading(this) && HasStateAuthority();
}

float StationInteractable::TickDelta() const {
    const engine::net::NetworkRunner* runner = Runner();
    // Without a runner this is 0, so movement scaled by it stands still.
    return runner ? runner->DeltaTime() : 0.0f;
}

std::string StationInteractable::StationName() const { return gameObject() ? gameObject()->name() : std::string("?"); }

void StationInteractable::ReportContentBug(const std::string& what) {
    // The insert fails for a text already reported, which keeps checks repeated every tick from
    // flooding the log.
    if (!reported_.insert(what).second) return;
    engine::Debug::LogError("CONTENT BUG!!!!: " + StationName() + ": " + what, this);
}

bool StationInteractable::UpdateGamepadSelection(Orvane::Interactable::InteractableInputSelection* selection) {
    const bool gamepad = TaskInput().CurrentDeviceTypeIsGamepad();
    if (!selection) return gamepad;
    if (gamepad) {
        // The first control is chosen only as the selection comes on; doing it every tick would
        // pull the player's cursor back to 0.
        if (!selection->enabled()) {
            selection->SetEnabled(true);
            selection->SetCurrentSelection(0);
        }
    } else if (selection->enabled()) {
        selection->SetEnabled(false);
    }
    return gamepad;
}

void StationInteractable::BeginGamepadSelection(Orvane::Interactable::InteractableInputSelection* selection) {
    if (!selection || !TaskInput().CurrentDeviceTypeIsGamepad()) return;
    selection->SetEnabled(true);
    selection->SetCurrentSelection(0);
}

void StationInteractable::DriveSelectedSlider(Orvane::Interactable::InteractableInputSelection* selection) {
    // Read before the update below, which may switch the selection on; that tick must not move a
    // slider yet.
    const bool wasOn = selection && selection->enabled();
    if (!UpdateGamepadSelection(selection) || !wasOn || !TaskInput().IsTasksJoystickPressed()) return;
    if (auto* slider = dynamic_cast<Orvane::Interactable::InteractableSliderComponent*>(selection->GetCurrentSelectable()))
        slider->ChangePositionFromJoystick(TickDelta(), TaskInput().GetTasksJoystickValues());
}

void StationInteractable::DriveSelectedButton(Orvane::Interactable::InteractableInputSelection* selection, ButtonSelectionState& state) {
    if (!selection) return;
    const bool gamepad = TaskInput().CurrentDeviceTypeIsGamepad();
    if (gamepad && !selection->enabled()) {
        selection->SetEnabled(true);
        selection->SetCurrentSelection(0);
        return;
    }
    if (!gamepad || !selection->enabled()) {
        DisableSelection(selection);
        state.downButSelectionChanged = false;
        return;
    }
    const bool submit = TaskInput().IsTasksSubmitClicked();
    const std::int32_t current = selection->CurrentSelection();
    // The button being left is released here, since the code below touches only the current one.
    // The remembered index can date from an earlier use, so it is checked against the list.
    if (current != state.prevSelection) {
        const auto& all = selection->Selectables;
        if (state.prevSelection >= 0 && state.prevSelection < static_cast<std::int32_t>(all.size()))
            if (auto* prev = dynamic_cast<Orvane::Interactable::InteractableButtonComponent*>(all[static_cast<size_t>(state.prevSelection)].Get()))
                prev->BindingDown(false);
        if (submit) state.downButSelectionChanged = true;
    }
    if (auto* button = dynamic_cast<Orvane::Interactable::InteractableButtonComponent*>(selection->GetCurrentSelectable())) {
        // With submit held while moving from button 2 to 3, 2 is released and the flag keeps 3 up
        // on this and later ticks. Letting go clears the flag, and the next press holds 3 down.
        if (state.downButSelectionChanged || !submit) {
            button->BindingDown(false);
            if (!submit) state.downButSelectionChanged = false;
        } else {
            button->BindingDown(true);
        }
    }
    state.prevSelection = current;
}

void StationInteractable::DisableSelection(Orvane::Interactable::InteractableInputSelection* selection) {
    if (selection && selection->enabled()) selection->SetEnabled(false);
}

} // namespace Orvane::Stations
