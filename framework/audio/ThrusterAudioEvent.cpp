/*
 * Runs an engine loop whose pitch and volume follow a throttle parameter, with stingers at the
 * start and the end. UpdateImplementation does nearly all the work: it starts sounds as their
 * delays are crossed, moves the pitch towards its target, and sets the volume as throttle level
 * times fade times configured volume. That volume is computed anew on each update, so the throttle
 * still acts during a fade-out, and updates must go on after a stop.
 */
#include "framework/audio/ThrusterAudioEvent.h"

#include "engine/core/FieldCodecs.h"

#include "engine/audio/AudioSource.h"
#include "engine/math/Random.h"
#include "framework/audio/AudioEventContext.h"
#include "framework/audio/StingerPools.h"

#include <algorithm>
#include <cmath>

namespace KestrumGames::Audio::EventTypes {

namespace {
// An empty source range gives toA instead of dividing by zero. Values outside the range are
// extrapolated: 15 mapped from 0..10 to 0..1 gives 1.5.
float MapToRange(float x, float fromA, float fromB, float toA, float toB) {
    return fromB == fromA ? toA : toA + (x - fromA) / (fromB - fromA) * (toB - toA);
}
// The target range may run downwards, while std::clamp needs its lower bound first, hence the min
// and max.
float MapToRangeClamped(float x, float fromA, float fromB, float toA, float toB) {
    return std::clamp(MapToRange(x, fromA, fromB, toA, toB), std::min(toA, toB), std::max(toA, toB));
}
} // namespace

void ThrusterAudioEvent::Reflect(engine::FieldVisitor& v) {
    AudioEvent::Reflect(v);
    v("loopStartDelay", loopStartDelay);
    v("loopFadeInTime", loopFadeInTime);
    v("loopFadeInCurve", loopFadeInCurve);
    v("loopFadeOutTime", loopFadeOutTime);
    v("loopFadeOutCurve", loopFadeOutCurve);
    v("maxThrottleValue", maxThrottleValue);
    v("loopPitchAtZeroThrottle", loopPitchAtZeroThrottle);
    v("loopPitchAtMaxThrottle", loopPitchAtMaxThrottle);
    v("pitchInterpolationSpeed", pitchInterpolationSpeed);
    v("loopVolumeAtMinThrottle", loopVolumeAtMinThrottle);
    v("loopVolumeAtMaxThrottle", loopVolumeAtMaxThrottle);
    v("throttleBasedVolumeCurve", throttleBasedVolumeCurve);
    v("startStingerDelay", startStingerDelay);
    v("startStingerClipPools", startStingerClipPools);
    v("stopStingerDelay", stopStingerDelay);
    v("stopStingerClipPools", stopStingerClipPools);
}

void ThrusterAudioEvent::OnAfterLoad() {
    InitializePools(startStingerClipPools);
    InitializePools(stopStingerClipPools);
}

// Full volume when the loop source has no config.
float ThrusterAudioEvent::LoopConfigVolume() const {
    return audioSourceConfigs.size() > LoopSourceIndex ? audioSourceConfigs[LoopSourceIndex].volume : 1.0f;
}

void ThrusterAudioEvent::PlayImplementation(AudioEventContext& context, float) {
    if (auto* loop = context.Source(LoopSourceIndex)) loop->volume = loopFadeInCurve.Evaluate(0.0f) * LoopConfigVolume();
}

void ThrusterAudioEvent::UpdateImplementation(AudioEventContext& context) {
    auto* loop = context.Source(LoopSourceIndex);
    if (!loop) return;
    if (context.CrossedPlaybackDelay(loopStartDelay)) {
        loop->Play();
        // A random start point keeps several thrusters started together from sounding in step.
        // Without a clip the range shrinks to 0.
        loop->SetTime(engine::Random::Range(0.0f, loop->clip ? loop->clip->length() : 0.0f));
    }
    if (context.CrossedPlaybackDelay(startStingerDelay))
        PlayStingerPools(startStingerClipPools, context.Source(StartSourceIndex), BasePitch());

    auto found = context.ParameterValues.find(ThrottleSpeedParameterName);
    // An unset throttle counts as 0, so the loop idles at its zero-throttle pitch and volume.
    const float throttle = found == context.ParameterValues.end() ? 0.0f : found->second;
    // With a maximum of 10 and pitches 0.8 and 1.4, throttle 5 aims at 1.1 and throttle 12 is held
    // at 1.4.
    const float target = MapToRangeClamped(throttle, 0, maxThrottleValue, loopPitchAtZeroThrottle, loopPitchAtMaxThrottle);
    const float distance = target - loop->pitch;
    // Moves by at most pitchInterpolationSpeed per update: from 1.0 towards 1.5 with 0.1, the next
    // pitch is 1.1. Once the rest is no larger than a step the target is taken exactly, so the
    // pitch cannot swing around it.
    loop->pitch = std::fabs(distance) <= pitchInterpolationSpeed
                      ? target
                      : loop->pitch + std::copysign(pitchInterpolationSpeed, distance);
    // The throttle is first mapped to the volume range and the curve is applied to that result.
    // With volumes 0.2 and 1, half throttle evaluates the curve at 0.6. This mapping is not
    // clamped.
    const float b = throttleBasedVolumeCurve.Evaluate(
        MapToRange(throttle, 0, maxThrottleValue, loopVolumeAtMinThrottle, loopVolumeAtMaxThrottle));

    if (!context.IsStoppingOrStopped()) {
        loop->volume = b * (loopFadeInTime <= 0.0f ? LoopConfigVolume()
                                                   : loopFadeInCurve.Evaluate((context.CurrentPlaybackTime() - loopStartDelay) /
                                                                              loopFadeInTime) *
                                                         LoopConfigVolume());
        return;
    }
    // The fade scales the configured volume, not the level at the moment of the stop. A zero
    // fade-out time uses the curve's end value.
    loop->volume =
        b * loopFadeOutCurve.Evaluate(loopFadeOutTime <= 0.0f ? 1.0f : context.TimeSinceStopping() / loopFadeOutTime) *
        LoopConfigVolume();
    // Only the loop and start stinger are cut; the end stinger plays on its own source and may
    // begin before or after this.
    if (context.TimeSinceStopping() > loopFadeOutTime) {
        loop->Stop();
        if (auto* start = context.Source(StartSourceIndex)) start->Stop();
    }
    if (context.CrossedStopDelay(stopStingerDelay))
        PlayStingerPools(stopStingerClipPools, context.Source(StopSourceIndex), BasePitch());
}

void ThrusterAudioEvent::PauseImplementation(AudioEventContext& context) {
    for (int i = 0; i < 3; ++i)
        if (auto* s = context.Source(i)) s->Pause();
}

void ThrusterAudioEvent::UnPauseImplementation(AudioEventContext& context) {
    for (int i = 0; i < 3; ++i)
        if (auto* s = context.Source(i)) s->UnPause();
}

void ThrusterAudioEvent::ResumeFromVirtualizedImplementation(AudioEventContext& context) {
    auto* loop = context.Source(LoopSourceIndex);
    if (!loop) return;
    loop->Play();
    const float t = context.CurrentPlaybackTime();
    const float length = loop->clip ? loop->clip->length() : 0.0f;
    // Within the first pass the loop continues at the playback time. Later its position is no
    // longer known from that time, as it began at a random point, so another random one is as
    // good.
    if (t < length)
        loop->SetTime(t);
    else if (loop->loop)
        loop->SetTime(engine::Random::Range(0.0f, length));
}

} // namespace KestrumGames::Audio::EventTypes
