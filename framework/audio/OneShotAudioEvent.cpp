/*
 * Plays a random pool clip as a one-shot on source 0 and passes pause, unpause and stop straight
 * to that source. Volume and pitch are drawn once, at play. A missing source or clip ends the play
 * quietly, before the source is touched.
 */
#include "framework/audio/OneShotAudioEvent.h"

#include "engine/core/FieldCodecs.h"

#include "engine/audio/AudioSource.h"
#include "engine/math/Random.h"
#include "framework/audio/AudioEventContext.h"

namespace KestrumGames::Audio::EventTypes {

void OneShotAudioEvent::Reflect(engine::FieldVisitor& v) {
    AudioEvent::Reflect(v);
    v("clipPool", clipPool);
}

void OneShotAudioEvent::PlayImplementation(AudioEventContext& context, float) {
    auto* s = context.Source(0);
    if (!s) return;
    auto* clip = clipPool.GetNextClip();
    if (!clip) return;
    // Randomness only lowers the volume: 1.0 with amount 0.3 gives 0.7 to 1.0.
    const float volume = clipPool.volume - engine::Random::Range(0.0f, clipPool.volumeRandomizeAmount);
    // The pitch varies both ways: configured 1.0 with amount 0.1 gives 0.9 to 1.1. PlayOneShot is
    // given only a volume, so the pitch has to be set on the source beforehand.
    const float offset = engine::Random::Range(-clipPool.pitchRandomizeAmount, clipPool.pitchRandomizeAmount);
    s->pitch = (audioSourceConfigs.empty() ? 1.0f : audioSourceConfigs[0].pitch) + offset;
    s->PlayOneShot(clip, volume);
}

void OneShotAudioEvent::PauseImplementation(AudioEventContext& context) {
    if (auto* s = context.Source(0)) s->Pause();
}

void OneShotAudioEvent::UnPauseImplementation(AudioEventContext& context) {
    if (auto* s = context.Source(0)) s->UnPause();
}

void OneShotAudioEvent::StopImplementation(AudioEventContext& context) {
    if (auto* s = context.Source(0)) s->Stop();
}

void OneShotAudioEvent::ResumeFromVirtualizedImplementation(AudioEventContext& context) {
    auto* s = context.Source(0);
    if (!s) return;
    s->Play();
    s->SetTime(context.CurrentPlaybackTime());
}

} // namespace KestrumGames::Audio::EventTypes
