#pragma once
// What the ship's task stations share on top of the interactable base.
//
// A station never tells the scheduler anything: it writes its own networked state so that
// GetValue(taskId) meets TaskGoalValue, and the master client's scheduler, which polls it every
// tick, completes the task and resets the station. A station's own failure punishes and
// rebuilds its puzzle; only the task timer fails a task.
//
// Where the pieces live:
//  - recalculateGoal runs on the master client while it holds the station (the base takes
//    authority before it binds the task), so the puzzle it builds reaches the others as state;
//  - the per-tick rules run only on the state authority, which is the user's peer while a use
//    lasts (CanRunRules is the shared gate); input is read only while IsInteracting();
//  - a displayed value is written through one setter that stores only on the authority and
//    always refreshes the visual; change hooks call it on the other peers;
//  - random choices are drawn once on the authority from NewStationGenerator and stored.
//
// Goal shapes in use (GoalValue helpers below):
//   flag        IsActive = true, goal 1; value 0 while active, else 1
//   stage count CurrentStage = 0, goal = number of stages; value CurrentStage
//   two-valued  isActive = false, goal onValue; value onValue while active, else offValue
//   predicate   goal 1; value 1 while the station's condition holds
//
// A configuration that cannot be played (missing, of another class, or with an empty list)
// leaves the station inert: it logs a "CONTENT BUG!!!!:" error once and its value never meets
// its goal, so such a task can only time out.
#include "engine/net/NetworkRNG.h"
#include "engine/core/Ref.h"
#include "game/interactable/Interactable.h"
#include "game/interactable/InteractableInputComponent.h"
#include "game/interactable/TaskHighlighting.h"

#include <cstdint>
#include <set>
#include <span>
#include <string>
#include <vector>

namespace engine::net {
class NetworkRunner;
}

namespace Orvane::Stations {

// ---- explicit conversions and random draws

// Truncates toward zero; NaN and values outside the int32 range give the smallest int32.
std::int32_t TruncateToInt32(float value);
// tick x seconds since start-up, both as floats, truncated as above (tick 0 without a runner).
std::int32_t StationSeed(const engine::net::NetworkRunner* runner);
// A fresh generator for one puzzle draw. Generators made in the same tick and second repeat.
engine::net::NetworkRNG NewStationGenerator(const engine::net::NetworkRunner* runner);

// A fraction as a whole percentage with the current culture's group separators, then "%".
std::string FormatMatchPercentage(float match);
// A number in a .NET-style format ("N1", "N0") with the current culture.
std::string FormatStationNumber(double value, const char* format);

// ---- stages

// The stage in use, -1 without stages: min(currentStage, count - 1), never below 0.
int StageIndex(int currentStage, int count);
// The stage in use when the order is rotated: (currentStage + offset) mod count; -1 without
// stages.
int StageIndexWithOffset(int currentStage, int offset, int count);

template <class T>
const T* StageAt(const std::vector<T>& stages, int currentStage) {
    const int i = StageIndex(currentStage, static_cast<int>(stages.size()));
    return i < 0 ? nullptr : &stages[static_cast<size_t>(i)];
}
template <class T>
const T* StageAt(const std::vector<T>& stages, int currentStage, int offset) {
    const int i = StageIndexWithOffset(currentStage, offset, static_cast<int>(stages.size()));
    return i < 0 ? nullptr : &stages[static_cast<size_t>(i)];
}

// Lamp i shown while i < stageCount, lit while i < currentStage; the rest hidden. Unset
// lamps are skipped.
void ShowStageLamps(std::span<const engine::Ref<Orvane::Interactable::TaskStageResult>> lamps, int stageCount, int currentStage);
// Lights the lamp of a stage just won, when there is one.
void LightStageLamp(std::span<const engine::Ref<Orvane::Interactable::TaskStageResult>> lamps, int stage);

// ---- goal shapes

namespace GoalValue {
constexpr std::int32_t Flag(bool isActive) { return isActive ? 0 : 1; }
constexpr std::int32_t TwoValued(bool isActive, std::int32_t onValue, std::int32_t offValue) {
    return isActive ? onValue : offValue;
}
constexpr std::int32_t Predicate(bool holds) { return holds ? 1 : 0; }
} // namespace GoalValue

// ---- the station base

class StationInteractable : public Orvane::Interactable::Interactable {
public:
    bool IsExitable() const override { return true; }

    // Where the station and every control and gamepad selection under it read task input
    // (the game's input manager unless set).
    void SetTaskInput(Orvane::Interactable::ITaskInput* source);
    Orvane::Interactable::ITaskInput& TaskInput() const { return input_ ? *input_ : Orvane::Interactable::ITaskInput::Game(); }

    // The configuration as the station's own class; null (and a content error, once) when it
    // is missing or of another class.
    template <class T>
    T* ConfigAs() {
        BaseTaskSO* config = GetTaskConfig();
        T* typed = dynamic_cast<T*>(config);
        if (!typed) ReportContentBug(config ? "configuration of another class" : "no configuration");
        return typed;
    }
    // The same for a configuration of stages (a `Stages` list): null, and a content error
    // once, also when it lists none.
    template <class T>
    T* StagedConfigAs() {
        T* config = ConfigAs<T>();
        if (config && config->Stages.empty()) {
            ReportContentBug("no stages configured");
            return nullptr;
        }
        return config;
    }

protected:
    bool checkCanInteract(Orvane::Interactable::PlayerInteractController* player) override {
        (void)player;
        return true;
    }
    void onInteractStart(Orvane::Interactable::PlayerInteractController* interactor) override { (void)interactor; }

    // The gate of every per-tick rule: spawned, valid, not leaving, and this peer holding the
    // station's state authority.
    bool CanRunRules() const;
    // The network tick's length.
    float TickDelta() const;
    // Logs "CONTENT BUG!!!!: <name>: <what>" once per text and station.
    void ReportContentBug(const std::string& what);
    // Gamepad mode: with a gamepad the selection is enabled and its first control selected
    // (once, when it was off), otherwise disabled. Answers whether a gamepad is in use.
    bool UpdateGamepadSelection(Orvane::Interactable::InteractableInputSelection* selection);
    void DisableSelection(Orvane::Interactable::InteractableInputSelection* selection);
    // The start of a use: with a gamepad the selection comes on at its first control.
    void BeginGamepadSelection(Orvane::Interactable::InteractableInputSelection* selection);
    // The use of a console of sliders: from the tick after the selection came on, the stick
    // moves the selected slider while pressed.
    void DriveSelectedSlider(Orvane::Interactable::InteractableInputSelection* selection);
    // The use of a console of buttons: with a gamepad the grid comes on at entry 0 (and the
    // tick ends there); from then on the task submit input holds the selected button down. A
    // submit held while the selection moves presses nothing until it is released and pressed
    // again, so sweeping the grid never presses a row of keys. Another device turns it off.
    struct ButtonSelectionState {
        std::int32_t prevSelection = 0;
        bool downButSelectionChanged = false;
    };
    void DriveSelectedButton(Orvane::Interactable::InteractableInputSelection* selection, ButtonSelectionState& state);
    std::string StationName() const;

private:
    Orvane::Interactable::ITaskInput* input_ = nullptr;
    std::set<std::string> reported_;
};

} // namespace Orvane::Stations
