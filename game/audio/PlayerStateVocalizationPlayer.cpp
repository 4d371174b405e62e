/*
 * Each fixed step runs four checks that compare the ape's present condition with a saved flag and
 * play a vocalization when the two differ; sickness also repeats on a timer. The checks are not
 * independent: the sickness flag silences the temperature check, and the downed flag holds back
 * the game-over panic. Their order therefore decides which step's value each one sees.
 */
#include "game/audio/PlayerStateVocalizationPlayer.h"

#include "game/player/PlayerAnimatorController.h"

#include "engine/core/FieldCodecs.h"
#include "engine/math/Random.h"
#include "engine/core/Time.h"
#include "game/core/PlayerCapabilityServices.h"
#include "game/session/GameManager.h"
#include "game/mission/GameStateMachine.h"
#include "game/player/PlayerVitalsController.h"
#include "game/player/PlayerController.h"

#include <algorithm>

namespace Orvane::Audio {

void PlayerStateVocalizationPlayer::Reflect(engine::FieldVisitor& v) {
    v("playerController", playerController);
    v("playerVitalsController", playerVitalsController);
    v("playerAnimatorController", playerAnimatorController);
    v("vocalizationEmitter", vocalizationEmitter);
    v("dyingVocalization", dyingVocalization);
    v("happyVocalization", happyVocalization);
    v("mediumPanicVocalization", mediumPanicVocalization);
    v("bigPanicVocalization", bigPanicVocalization);
    v("tooHotVocalization", tooHotVocalization);
    v("tooColdVocalization", tooColdVocalization);
    v("sickVocalization", sickVocalization);
    v("sicknessVocalizationPeriodMin", sicknessVocalizationPeriodMin);
    v("sicknessVocalizationPeriodMax", sicknessVocalizationPeriodMax);
}

void PlayerStateVocalizationPlayer::Play(VocalizationSo* so) {
    if (auto* emitter = vocalizationEmitter.Get()) emitter->PlayVocalization(so);
}

// Sickness comes first so that the temperature check sees this step's wasSick. Downed comes last,
// so the panic check still reads wasDead from the step before.
void PlayerStateVocalizationPlayer::FixedUpdate() {
    StepSickness();
    StepTemperature();
    StepPanic();
    StepDowned();
}

void PlayerStateVocalizationPlayer::StepSickness() {
    auto* vitals = playerVitalsController.Get();
    if (!vitals || !vitals->IsValid()) return;
    const float now = engine::Time::time();
    // A maximum below the minimum counts as the minimum.
    const auto period = [this] {
        return engine::Random::Range(sicknessVocalizationPeriodMin,
                                     std::max(sicknessVocalizationPeriodMin, sicknessVocalizationPeriodMax));
    };
    if (vitals->Sick.Get()) {
        // The first sick step voices at once and the timer governs the rest: sick at 10.0 with a
        // draw of 5.5 voices again from 15.5. A new pause is drawn after each one.
        if (!wasSick || now >= nextSickVocalizationTime) {
            wasSick = true;
            Play(sickVocalization.Get());
            nextSickVocalizationTime = now + period();
        }
    } else if (wasSick) {
        Play(happyVocalization.Get());
        wasSick = false;
    }
}

void PlayerStateVocalizationPlayer::StepTemperature() {
    auto* vitals = playerVitalsController.Get();
    auto* animator = playerAnimatorController.Get();
    // While the ape is sick the temperature flags are frozen. An ape that overheats during
    // sickness voices it in the step in which it recovers, right after the happy vocalization.
    if (wasSick || !vitals || !vitals->IsValid() || !animator) return;
    const float temperature = vitals->Temperature.Get();
    if (temperature > animator->hotTemperatureThreshold && !wasOverheated) {
        wasOverheated = true;
        Play(tooHotVocalization.Get());
        // At most one temperature vocalization per step. Falling from too hot straight to too cold
        // plays the happy one in this step and the cold one in the next.
        return;
    }
    if (temperature <= animator->hotTemperatureThreshold && wasOverheated) {
        wasOverheated = false;
        Play(happyVocalization.Get());
        return;
    }
    // Both limits are strict: a temperature equal to a threshold counts as normal.
    if (temperature < animator->coldTemperatureThreshold && !wasFreezing) {
        wasFreezing = true;
        Play(tooColdVocalization.Get());
    } else if (temperature >= animator->coldTemperatureThreshold && wasFreezing) {
        wasFreezing = false;
        Play(happyVocalization.Get());
    }
}

void PlayerStateVocalizationPlayer::StepPanic() {
    auto* ape = playerController.Get();
    // An ape's panic is replicated state: nothing to read before its object is spawned.
    if (!ape || !ape->IsValid()) return;
    auto* interact = ape->InteractController();
    // While something is being interacted with, both panic flags keep their values, so a panic
    // that starts meanwhile is voiced once the interaction ends.
    if (interact && interact->ActiveInteractable()) return;

    if (ape->IsPanic()) {
        if (!wasPanickedBecauseOfShipIntegrity) {
            wasPanickedBecauseOfShipIntegrity = true;
            Play(mediumPanicVocalization.Get());
        }
    } else {
        wasPanickedBecauseOfShipIntegrity = false;
    }

    auto* manager = Session::GameManager::Instance();
    auto* machine = manager ? Mission::MatchMachine(manager) : nullptr;
    // Lost means that the match is in its summary state and the crew did not win. Without a
    // manager or machine it is false, which also resets the flag below.
    const bool lostMission = machine && dynamic_cast<Mission::SummaryStateTransitionBehaviour*>(machine->ActiveState()) &&
                             !machine->IsCrewWin();
    const bool seated =
        interact && interact->CurrentInteractActionType() == Core::IPlayerHands::InteractActionType::Sit;
    // Sitting down or being downed clears the flag, so an ape that stands up again while the lost
    // summary is still active panics anew.
    if (lostMission && !seated && !wasDead) {
        if (!wasPanickedBecauseOfGameOver) {
            wasPanickedBecauseOfGameOver = true;
            Play(bigPanicVocalization.Get());
        }
    } else {
        wasPanickedBecauseOfGameOver = false;
    }
}

void PlayerStateVocalizationPlayer::StepDowned() {
    auto* vitals = playerVitalsController.Get();
    if (!vitals || !vitals->IsValid()) return;
    const bool downed = vitals->Downed.Get();
    if (downed && !wasDead) {
        Play(dyingVocalization.Get());
    } else if (!downed && wasDead) {
        Play(happyVocalization.Get());
    }
    // Saved in every valid step, so going down and getting up are each voiced once.
    wasDead = downed;
}

} // namespace Orvane::Audio
