/*
 * Works as a small state machine on four flags. Start reads the bus level and works out the goal,
 * ApplyMix and RevertMix record a request and its time, and Update moves the bus each frame until
 * the ease time has passed. At most one request is pending, because each method settles the
 * opposite one first. Levels reach the bus through AudioMixerManager; without one, requests are
 * ignored.
 */
#include "game/audio/CinematicAudioMixerBusController.h"

#include "engine/core/FieldCodecs.h"

#include "engine/log/Log.h"
#include "engine/core/Time.h"
#include "game/audio/AudioMixerManager.h"

#include <algorithm>

namespace Orvane::Audio {

void CinematicAudioMixerBusController::Reflect(engine::FieldVisitor& v) {
    v("busParameter", busParameter);
    v("newValue", newValue);
    v("applyAsOffset", applyAsOffset);
    v("easeInTime", easeInTime);
    v("easeInCurve", easeInCurve);
    v("easeOutTime", easeOutTime);
    v("easeOutCurve", easeOutCurve);
}

void CinematicAudioMixerBusController::Start() {
    auto* manager = AudioMixerManager::Instance();
    if (!manager) {
        engine::Debug::LogError("AudioMixerManager not initialized!", this);
        originalValue = goalValueWhileApplied = 1.0f;
        return;
    }
    // If the bus can't be read, this leaves 1 in originalValue, and originalDb_ stays empty, which
    // sends RestoreOriginal down its normalized path.
    manager->GetBusVolumeNormalized(busParameter, originalValue);
    float db = 0.0f;
    if (manager->GetBusVolumeDb(busParameter, db)) originalDb_ = db;
    // As an offset, a newValue of -0.3 on an original 0.7 gives a goal of 0.4; an offset of 0.5
    // would reach 1.2 and is cut to 1.
    goalValueWhileApplied = std::clamp(newValue + (applyAsOffset ? originalValue : 0.0f), 0.0f, 1.0f);
}

void CinematicAudioMixerBusController::SetNormalized(float value) {
    if (auto* manager = AudioMixerManager::Instance()) manager->SetBusVolumeWithNormalizedValue(busParameter, value);
}

// The level read at start, in dB where it could be read: the normalized round trip through
// the two mappings does not give the same level back.
void CinematicAudioMixerBusController::RestoreOriginal() {
    auto* manager = AudioMixerManager::Instance();
    if (!manager) return;
    if (originalDb_)
        manager->SetBusVolumeDb(busParameter, *originalDb_);
    else
        manager->SetBusVolumeWithNormalizedValue(busParameter, originalValue);
}

void CinematicAudioMixerBusController::ApplyMix() {
    if (isMixApplyRequested || isMixApplyFinished || !AudioMixerManager::Instance()) return;
    // A revert still under way is completed at once, because Update computes the ease in from
    // originalValue and not from the level the bus has reached.
    if (isMixRevertRequested) {
        RestoreOriginal();
        isMixRevertRequested = false;
    }
    isMixRevertFinished = false;
    isMixApplyRequested = true;
    unscaledTimeAtLastMixRequest = engine::Time::unscaledTime();
}

void CinematicAudioMixerBusController::RevertMix() {
    // isMixRevertFinished starts out true, so a revert before any apply is ignored.
    if (isMixRevertRequested || isMixRevertFinished || !AudioMixerManager::Instance()) return;
    if (isMixApplyRequested) {
        SetNormalized(goalValueWhileApplied);
        isMixApplyRequested = false;
    }
    isMixApplyFinished = false;
    isMixRevertRequested = true;
    unscaledTimeAtLastMixRequest = engine::Time::unscaledTime();
}

void CinematicAudioMixerBusController::Update() {
    const float elapsed = engine::Time::unscaledTime() - unscaledTimeAtLastMixRequest;
    if (isMixApplyRequested) {
        const float p = elapsed / easeInTime;
        // The goal is set outright here, since the last eased frame usually falls short of p = 1.
        if (p > 1.0f) {
            SetNormalized(goalValueWhileApplied);
            isMixApplyRequested = false;
            isMixApplyFinished = true;
        } else {
            // With a 2 second ease and a linear curve, 0.5 seconds give p = 0.25, and going from
            // 0.8 to 0.4 sets 0.7. The clamp keeps a curve that overshoots from passing either
            // end.
            const float c = std::clamp(easeInCurve.Evaluate(p), 0.0f, 1.0f);
            SetNormalized(originalValue + (goalValueWhileApplied - originalValue) * c);
        }
    } else if (isMixRevertRequested) {
        const float p = elapsed / easeOutTime;
        if (p > 1.0f) {
            RestoreOriginal();
            isMixRevertRequested = false;
            isMixRevertFinished = true;
        } else {
            const float c = std::clamp(easeOutCurve.Evaluate(p), 0.0f, 1.0f);
            SetNormalized(goalValueWhileApplied + (originalValue - goalValueWhileApplied) * c);
        }
    }
}

} // namespace Orvane::Audio
