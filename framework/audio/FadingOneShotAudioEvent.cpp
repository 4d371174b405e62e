/*
 * Plays one random clip on source 0 and shapes its volume over time. The random part of the volume
 * is drawn once at play and kept in the playback's subclass context; each update multiplies it by
 * the configured volume and the current fade. Stopping does nothing by itself: the update notices
 * the stopping state, runs the fade-out and then stops the source.
 */
#include "framework/audio/FadingOneShotAudioEvent.h"

#include "engine/core/FieldCodecs.h"

#include "engine/audio/AudioSource.h"
#include "engine/math/Random.h"

namespace KestrumGames::Audio::EventTypes {

void FadingOneShotAudioEvent::Reflect(engine::FieldVisitor& v) {
    AudioEvent::Reflect(v);
    v("loopFadeInTime", loopFadeInTime);
    v("loopFadeInCurve", loopFadeInCurve);
    v("loopFadeOutTime", loopFadeOutTime);
    v("loopFadeOutCurve", loopFadeOutCurve);
    v("clipPool", clipPool);
}

void FadingOneShotAudioEvent::PlayImplementation(AudioEventContext& context, float) {
    auto* s = context.Source(0);
    if (!s) return;
    auto* clip = clipPool.GetNextClip();
    if (!clip) return;
    auto* sub = context.GetSubclassContext<FadingOneShotAudioEventContext>();
    if (!sub) return;
    // The random amount is only subtracted, so the pool's volume is the ceiling: volume 0.8 with
    // amount 0.2 gives 0.6 to 0.8.
    sub->randomizedVolume = clipPool.volume - engine::Random::Range(0.0f, clipPool.volumeRandomizeAmount);
    const float basePitch = audioSourceConfigs.empty() ? 1.0f : audioSourceConfigs[0].pitch;
    s->pitch = basePitch + engine::Random::Range(-clipPool.pitchRandomizeAmount, clipPool.pitchRandomizeAmount);
    s->clip = clip;
    // Starts at the fade-in curve's first value, so a fade from silence is not heard at full level
    // before the first update.
    s->volume = sub->randomizedVolume * BaseVolume() * loopFadeInCurve.Evaluate(0.0f);
    s->Play();
}

void FadingOneShotAudioEvent::UpdateImplementation(AudioEventContext& context) {
    auto* s = context.Source(0);
    if (!s) return;
    auto* sub = context.GetSubclassContext<FadingOneShotAudioEventContext>();
    if (!sub) return;
    float v;
    if (context.IsStoppingOrStopped()) {
        // A fade time of zero would divide by zero, so the curve's end value is taken directly.
        // Otherwise, 0.5 s into a 2 s fade reads the curve at 0.25, which is 0.75 on the default
        // line.
        v = loopFadeOutTime <= 0.0f ? loopFadeOutCurve.Evaluate(1.0f)
                                    : loopFadeOutCurve.Evaluate(context.TimeSinceStopping() / loopFadeOutTime);
        v *= BaseVolume();
    } else {
        v = loopFadeInTime <= 0.0f ? BaseVolume()
                                   : loopFadeInCurve.Evaluate(context.CurrentPlaybackTime() / loopFadeInTime) * BaseVolume();
    }
    s->volume = v * sub->randomizedVolume;
    // The comparison is strict, so the source still plays when exactly the fade time has passed.
    // It relies on TimeSinceStopping staying within the fade time until a stop begins.
    if (context.TimeSinceStopping() > loopFadeOutTime) s->Stop();
}

void FadingOneShotAudioEvent::PauseImplementation(AudioEventContext& context) {
    if (auto* s = context.Source(0)) s->Pause();
}

void FadingOneShotAudioEvent::UnPauseImplementation(AudioEventContext& context) {
    if (auto* s = context.Source(0)) s->UnPause();
}

void FadingOneShotAudioEvent::ResumeFromVirtualizedImplementation(AudioEventContext& context) {
    auto* s = context.Source(0);
    if (!s || !s->clip) return;
    const float t = context.CurrentPlaybackTime();
    // A clip shorter than the elapsed time would have ended by now, so it is not started again.
    if (t < s->clip->length()) {
        s->Play();
        s->SetTime(t);
    }
}

} // namespace KestrumGames::Audio::EventTypes
