#pragma once
// The least of the match and local-player state that the music reads, until the match
// state machine, the task system and the player's vitals land: which match state is
// active, whether the take-off runs, which tasks are emergencies (with the change event),
// and the local ape's vitals with the animator's danger thresholds. Per world.
#include "engine/core/Event.h"

#include <vector>

namespace Orvane::Audio {

struct MatchStateDouble {
    enum class ActiveState { None, Pregame, Play, Other };

    bool gameManagerExists = false;
    bool taskSystemExists = false;
    bool playerSystemExists = false;
    bool localPlayerExists = false;
    ActiveState activeState = ActiveState::None;
    bool performingTakeoffSequence = false;

    // One flag per task of the task list: the task is an emergency.
    std::vector<bool> taskIsEmergency;
    engine::Event<> OnTasksChanged;

    struct Vitals {
        bool exists = false;
        bool runnerRunning = true;
        bool Downed = false;
        bool Sick = false;
        float Temperature = 0.0f;
        float Oxygen = 0.0f;
    } vitals;
    float hotTemperatureThreshold = 0.666f;
    float coldTemperatureThreshold = -0.666f;
    float highOxygenThreshold = 0.666f;
    float lowOxygenThreshold = -0.666f;

    static MatchStateDouble& Current();
};

} // namespace Orvane::Audio
