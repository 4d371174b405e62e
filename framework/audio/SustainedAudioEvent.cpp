/*
 * Runs a fading loop on one source and start and end stingers on two others. PlayImplementation
 * only sets the opening volume; UpdateImplementation starts the sounds as their delays are
 * crossed, fades the loop and ends it after a stop. The stop itself does nothing here, so updates
 * must continue until both the fade-out and the end stinger's delay have passed.
 */
#include "framework/audio/SustainedAudioEvent.h"

#include "engine/core/FieldCodecs.h"

#include "engine/audio/AudioSource.h"
#include "engine/math/Random.h"
#include "framework/audio/StingerPools.h"

namespace KestrumGames::Audio::EventTypes {

void SustainedAudioEvent::Reflect(engine::FieldVisitor& v) {
    AudioEvent::Reflect(v);
    v("randomizeLoopStart", randomizeLoopStart);
    v("loopStartDelay", loopStartDelay);
    v("loopFadeInTime", loopFadeInTime);
    v("loopFadeInCurve", loopFadeInCurve);
    v("loopFadeOutTime", loopFadeOutTime);
    v("loopFadeOutCurve", loopFadeOutCurve);
    v("startStingerDelay", startStingerDelay);
    v("startStingerClipPools", startStingerClipPools);
    v("stopStingerDelay", stopStingerDelay);
    v("stopStingerClipPools", stopStingerClipPools);
}

void SustainedAudioEvent::OnAfterLoad() {
    InitializePools(startStingerClipPools);
    InitializePools(stopStingerClipPools);
}

// Falls back to full volume for a source without a config.
float SustainedAudioEvent::ConfigVolume(int i) const {
    return static_cast<size_t>(i) < audioSourceConfigs.size() ? audioSourceConfigs[static_cast<size_t>(i)].volume : 1.0f;
}

void SustainedAudioEvent::PlayImplementation(AudioEventContext& context, float) {
    // Puts the loop at the start of its fade before it can be heard.
    if (auto* loop = context.Source(LoopIndex)) loop->volume = loopFadeInCurve.Evaluate(0.0f) * ConfigVolume(LoopIndex);
}

void SustainedAudioEvent::UpdateImplementation(AudioEventContext& context) {
    auto* loop = context.Source(LoopIndex);
    if (!loop) return;
    auto* sub = context.GetSubclassContext<SustainedAudioEventContext>();
    if (!sub) return;
    // This check must hold for a single update only, or the loop would restart each time.
    if (context.CrossedPlaybackDelay(loopStartDelay)) {
        loop->Play();
        if (randomizeLoopStart && loop->clip) loop->SetTime(engine::Random::Range(0.0f, loop->clip->length()));
    }
    if (context.CrossedPlaybackDelay(startStingerDelay))
        PlayStingerPools(startStingerClipPools, context.Source(StartStingerIndex), BasePitch());
    if (!context.IsStoppingOrStopped()) {
        sub->wasStopped = false;
        // The fade counts from the loop's start, not the event's: with a delay of 1 and a fade of
        // 2, playback time 2 is halfway. A zero fade time skips the division.
        loop->volume = loopFadeInTime <= 0.0f
                           ? ConfigVolume(LoopIndex)
                           : loopFadeInCurve.Evaluate((context.CurrentPlaybackTime() - loopStartDelay) / loopFadeInTime) *
                                 ConfigVolume(LoopIndex);
        return;
    }
    // Taken once, before the volume is overwritten below. A loop stopped during its fade-in at 0.4
    // fades from 0.4 instead of jumping to the configured volume; one second into a two second
    // default fade it is at 0.2.
    if (!sub->wasStopped) {
        sub->loopVolumeAtTimeOfStop = loop->volume;
        sub->wasStopped = true;
    }
    loop->volume = loopFadeOutTime <= 0.0f
                       ? loopFadeOutCurve.Evaluate(1.0f) * ConfigVolume(LoopIndex)
                       : loopFadeOutCurve.Evaluate(context.TimeSinceStopping() / loopFadeOutTime) * sub->loopVolumeAtTimeOfStop;
    // The end stinger has its own source, so this cut does not reach it.
    if (context.TimeSinceStopping() > loopFadeOutTime) {
        loop->Stop();
        if (auto* start = context.Source(StartStingerIndex)) start->Stop();
    }
    if (context.CrossedStopDelay(stopStingerDelay))
        PlayStingerPools(stopStingerClipPools, context.Source(StopStingerIndex), BasePitch());
}

void SustainedAudioEvent::PauseImplementation(AudioEventContext& context) {
    // Covers the three sources requested by NumAudioSources.
    for (int i = 0; i < 3; ++i)
        if (auto* s = context.Source(i)) s->Pause();
}

void SustainedAudioEvent::UnPauseImplementation(AudioEventContext& context) {
    for (int i = 0; i < 3; ++i)
        if (auto* s = context.Source(i)) s->UnPause();
}

void SustainedAudioEvent::ResumeFromVirtualizedImplementation(AudioEventContext& context) {
    auto* loop = context.Source(LoopIndex);
    if (!loop) return;
    loop->Play();
    float x = context.CurrentPlaybackTime();
    const float length = loop->clip ? loop->clip->length() : 0.0f;
    if (x >= length) {
        if (!loop->loop) return;
        x = randomizeLoopStart ? engine::Random::Range(0.0f, length) : 0.0f;
    }
    loop->SetTime(x);
}

} // namespace KestrumGames::Audio::EventTypes
