/*
 * Polls the running play state each frame and turns its landing timer into label text and events.
 * OnEnable resets two latches, countdownStarted and lastCountdownValue. Update checks them so that
 * the start event fires once per enable and a number's event only when the second changes.
 */
#include "game/hud/LandingUIController.h"

#include "engine/core/EventListFields.h"
#include "game/hud/HudMission.h"
#include "engine/text/Format.h"
#include "game/mission/PlayStateBehaviour.h"

#include <string>

namespace Orvane::Hud {

void LandingUIController::Reflect(engine::FieldVisitor& v) {
    v("landingTimeRemaining", landingTimeRemaining);
    v("countdownValueText", countdownValueText);
    v("onCountdownCleanup", onCountdownCleanup);
    v("onCountdownStarted", onCountdownStarted);
    v("onCountdown5", onCountdown5);
    v("onCountdown4", onCountdown4);
    v("onCountdown3", onCountdown3);
    v("onCountdown2", onCountdown2);
    v("onCountdown1", onCountdown1);
    v("onCountdown0", onCountdown0);
}

void LandingUIController::OnEnable() {
    countdownStarted = false;
    // -1 lies outside 0 to 5, so the first of those numbers seen after enabling counts as a
    // change.
    lastCountdownValue = -1;
    onCountdownCleanup.Invoke();
}

void LandingUIController::Update() {
    Mission::PlayStateBehaviour* play = RunningPlayState();
    if (!play) return;
    if (play->HasLandingStarted() && !countdownStarted) {
        countdownStarted = true;
        onCountdownStarted.Invoke();
    }
    const int c = play->GetCountdownSeconds();
    if (!countdownStarted) return;
    if (auto* label = landingTimeRemaining.Get()) {
        const auto remaining = play->LandingTimer.Get().RemainingTime(play->Runner());
        label->SetText(remaining ? engine::Format("{0:0.0}s", *remaining) : std::string("s"));
    }
    if (c == lastCountdownValue) return;
    lastCountdownValue = c;
    if (auto* label = countdownValueText.Get()) label->SetText(std::to_string(c));
    engine::EventList<>* numbers[] = {&onCountdown0, &onCountdown1, &onCountdown2,
                                      &onCountdown3, &onCountdown4, &onCountdown5};
    // The array is indexed by the number itself: 3 raises onCountdown3, while 12 only updates the
    // label and must not index past the six entries.
    if (c >= 0 && c <= 5) numbers[c]->Invoke();
}

} // namespace Orvane::Hud
