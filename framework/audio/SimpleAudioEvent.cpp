/*
 * Plays the clip already set on source 0 and passes pause, unpause and stop straight to that
 * source. No state is kept between calls; resuming works out the position from the context's
 * playback time.
 */
#include "framework/audio/SimpleAudioEvent.h"

#include "engine/core/FieldCodecs.h"

#include "engine/audio/AudioSource.h"
#include "engine/math/Random.h"
#include "framework/audio/AudioEventContext.h"

namespace KestrumGames::Audio::EventTypes {

namespace {
// A source without a clip counts as length 0, so a resume treats it as already over.
float ClipLength(const engine::audio::AudioSource& s) { return s.clip ? s.clip->length() : 0.0f; }
} // namespace

void SimpleAudioEvent::Reflect(engine::FieldVisitor& v) {
    AudioEvent::Reflect(v);
    v("randomizeStartPoint", randomizeStartPoint);
}

void SimpleAudioEvent::PlayImplementation(AudioEventContext& context, float) {
    auto* s = context.Source(0);
    if (!s) return;
    s->Play();
    if (randomizeStartPoint) s->SetTime(engine::Random::Range(0.0f, ClipLength(*s)));
}

void SimpleAudioEvent::PauseImplementation(AudioEventContext& context) {
    if (auto* s = context.Source(0)) s->Pause();
}

void SimpleAudioEvent::UnPauseImplementation(AudioEventContext& context) {
    if (auto* s = context.Source(0)) s->UnPause();
}

void SimpleAudioEvent::StopImplementation(AudioEventContext& context) {
    if (auto* s = context.Source(0)) s->Stop();
}

void SimpleAudioEvent::ResumeFromVirtualizedImplementation(AudioEventContext& context) {
    auto* s = context.Source(0);
    if (!s) return;
    const float t = context.CurrentPlaybackTime();
    const float length = ClipLength(*s);
    // Past the clip's end only a looping source restarts: a 5 second loop resumed at 12 begins at
    // 0 or a random point, not at 2.
    if (t < length) {
        s->Play();
        s->SetTime(t);
    } else if (s->loop) {
        s->Play();
        s->SetTime(randomizeStartPoint ? engine::Random::Range(0.0f, length) : 0.0f);
    }
}

} // namespace KestrumGames::Audio::EventTypes
