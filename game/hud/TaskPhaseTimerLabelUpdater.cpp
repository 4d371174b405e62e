/*
 * Each frame looks up the active state of the match's state machine and turns its timers into the
 * label's text. A lull comes first, then a running rest, then the countdown of the task phase.
 * Once the rest timer has been seen running, Update writes that text and does nothing from then
 * on.
 */
#include "game/hud/TaskPhaseTimerLabelUpdater.h"

#include "engine/core/GameObject.h"
#include "engine/net/NetworkRunner.h"
#include "framework/localization/LocalizationUtilities.h"
#include "game/mission/GameStateMachine.h"
#include "game/mission/PlayStateBehaviour.h"
#include "game/session/GameManager.h"
#include "game/uicommon/UIUtils.h"

#include <algorithm>

using KestrumGames::Localization::LocalizationUtilities;

namespace Orvane::Hud {

void TaskPhaseTimerLabelUpdater::Awake() { timerLabel = gameObject()->GetComponent<engine::ui::TextComponent>(); }

std::string TaskPhaseTimerLabelUpdater::PhaseText() {
    auto* gm = Session::GameManager::Instance();
    auto* machine = gm ? Mission::MatchMachine(gm) : nullptr;
    auto* play = machine ? dynamic_cast<Mission::PlayStateBehaviour*>(machine->ActiveState()) : nullptr;
    auto* runner = play ? play->Runner() : nullptr;
    if (!play || !runner) return "All done!";
    if (play->LullEnabled.Get()) {
        // With an expiry at 130 s and a simulation time of 100 s this gives 30; an expiry already
        // past gives 0, not a negative time.
        const float remaining = std::clamp(play->LullExpireSimulationTime.Get() - runner->SimulationTime(), 0.0f, kMaxLullSeconds);
        return UIUtils::SpanToTaskTimerString(engine::TimeSpan::FromSeconds(remaining));
    }
    if (play->RestPhaseTimer().ExpiredOrNotRunning(runner)) {
        if (auto remaining = play->TaskPhaseExpirationTimer().RemainingTime(runner))
            return UIUtils::SpanToTaskTimerString(engine::TimeSpan::FromSeconds(*remaining));
        // The latch stays unset here, so a countdown can still follow on a later frame.
        return LocalizationUtilities::Translate(std::string("tasks_incoming_more"));
    }
    // Update tests this before it calls PhaseText, so this frame's text still reaches the label.
    hasEnteredRestPhase = true;
    return LocalizationUtilities::Translate(std::string("tasks_incoming_more"));
}

void TaskPhaseTimerLabelUpdater::Update() {
    if (hasEnteredRestPhase) return;
    const std::string text = PhaseText();
    if (auto* label = timerLabel.Get()) label->SetText(text);
}

} // namespace Orvane::Hud
