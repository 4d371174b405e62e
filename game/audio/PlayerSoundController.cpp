/*
 * Plays raw footstep and landing clips in answer to animation events. Both handlers drop events of
 * weakly blended clips and pass the chosen clip to playAt, which settles position and volume.
 */
#include "game/audio/PlayerSoundController.h"

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/FieldCodecs.h"
#include "engine/core/Methods.h"
#include "engine/core/Transform.h"
#include "engine/math/Random.h"
#include "engine/render/animation/AnimationClip.h"

namespace Orvane::Audio {

void PlayerSoundController::Reflect(engine::FieldVisitor& v) {
    v("LandingAudioClip", LandingAudioClip);
    v("FootstepAudioClips", FootstepAudioClips);
    v("FootstepAudioVolume", FootstepAudioVolume);
    v("audioPosition", audioPosition);
}

void PlayerSoundController::Methods(engine::MethodList& m) {
    Behaviour::Methods(m);
    m("OnFootstep", &PlayerSoundController::OnFootstep);
    m("OnLand", &PlayerSoundController::OnLand);
}

// An unset clip is silent. Landings use the footstep volume too.
void PlayerSoundController::playAt(engine::audio::AudioClip* clip) const {
    if (!clip) return;
    const engine::Transform* at = audioPosition.IsAlive() ? audioPosition.Get() : transform();
    engine::audio::AudioSource::PlayClipAtPoint(clip, at->position(), FootstepAudioVolume);
}

void PlayerSoundController::OnFootstep(const engine::render::AnimationEvent& event) {
    if (event.weight <= 0.5f || FootstepAudioClips.empty()) return;
    // The pick is used as an index, so the upper bound must be exclusive: three clips give 0, 1 or
    // 2. An empty list has already returned above.
    const int pick = engine::Random::Range(0, static_cast<int>(FootstepAudioClips.size()));
    playAt(FootstepAudioClips[static_cast<size_t>(pick)].Get());
}

void PlayerSoundController::OnLand(const engine::render::AnimationEvent& event) {
    if (event.weight > 0.5f) playAt(LandingAudioClip.Get());
}

} // namespace Orvane::Audio
