/*
 * Carries audio source settings between a stored record and an engine source, in both directions,
 * and names the fields for the field visitor. The source record owns a distance record and passes
 * it the same request, unless the caller skips that part and so decides where the distance
 * behaviour comes from. Plain values are written without condition, while a curve is written only
 * when the record has one.
 */
#include "framework/audio/AudioSourceConfig.h"

#include "engine/core/FieldCodecs.h"

namespace KestrumGames::Audio {

using engine::AnimationCurve;
using engine::Keyframe;
using engine::audio::AudioSource;
using engine::audio::AudioSourceCurveType;

namespace {
constexpr float kThird = 1.0f / 3.0f;
Keyframe FlatKey(float time, float value) { return Keyframe(time, value, 0, 0, kThird, kThird); }
} // namespace

// A curve with one key is constant, so blend and spread stay at 0 and the reverb mix at 1 whatever
// the distance. The rolloff has two keys and falls from 1 at time 0 to 0 at time 1. All four
// curves are present, so a default record replaces all four on the source it is applied to.
AudioSourceDistanceConfig::AudioSourceDistanceConfig()
    : spatialBlendCurve(AnimationCurve{FlatKey(0, 0)}),
      reverbZoneMixCurve(AnimationCurve{FlatKey(0, 1)}),
      spreadCurve(AnimationCurve{FlatKey(0, 0)}),
      rolloffCurve(AnimationCurve{FlatKey(0, 1), FlatKey(1, 0)}) {}

// The strings are the names the data is visited under, so renaming a member does not call for
// renaming its string.
void AudioSourceDistanceConfig::Reflect(engine::FieldVisitor& v) {
    v("spatialBlendCurve", spatialBlendCurve);
    v("reverbZoneMixCurve", reverbZoneMixCurve);
    v("dopplerLevel", dopplerLevel);
    v("spreadCurve", spreadCurve);
    v("rolloffMode", rolloffMode);
    v("rolloffCurve", rolloffCurve);
    v("minDistance", minDistance);
    v("maxDistance", maxDistance);
}

void AudioSourceDistanceConfig::ApplyTo(AudioSource& source) const {
    if (spatialBlendCurve) source.SetCustomCurve(AudioSourceCurveType::SpatialBlend, *spatialBlendCurve);
    if (reverbZoneMixCurve) source.SetCustomCurve(AudioSourceCurveType::ReverbZoneMix, *reverbZoneMixCurve);
    source.dopplerLevel = dopplerLevel;
    if (spreadCurve) source.SetCustomCurve(AudioSourceCurveType::Spread, *spreadCurve);
    source.rolloffMode = rolloffMode;
    // Set whatever rolloffMode is: with the default logarithmic mode the source still receives
    // this curve.
    if (rolloffCurve) source.SetCustomCurve(AudioSourceCurveType::CustomRolloff, *rolloffCurve);
    source.minDistance = minDistance;
    source.maxDistance = maxDistance;
}

// Replaces the whole record without merging; the curves held before are lost.
void AudioSourceDistanceConfig::CopyFrom(const AudioSource& source) {
    rolloffCurve = source.GetCustomCurve(AudioSourceCurveType::CustomRolloff);
    spatialBlendCurve = source.GetCustomCurve(AudioSourceCurveType::SpatialBlend);
    reverbZoneMixCurve = source.GetCustomCurve(AudioSourceCurveType::ReverbZoneMix);
    spreadCurve = source.GetCustomCurve(AudioSourceCurveType::Spread);
    dopplerLevel = source.dopplerLevel;
    rolloffMode = source.rolloffMode;
    minDistance = source.minDistance;
    maxDistance = source.maxDistance;
}

void AudioSourceConfig::Reflect(engine::FieldVisitor& v) {
    v("clip", clip);
    v("outputAudioMixerGroup", outputAudioMixerGroup);
    v("mute", mute);
    v("bypassEffects", bypassEffects);
    v("bypassListenerEffects", bypassListenerEffects);
    v("bypassReverbZones", bypassReverbZones);
    v("playOnAwake", playOnAwake);
    v("loop", loop);
    v("priority", priority);
    v("volume", volume);
    v("pitch", pitch);
    v("panStereo", panStereo);
    v("distanceConfig", distanceConfig);
}

// Every field outside the distance settings is written, so a pitch, volume or clip that an earlier
// playback changed on this source returns to the configured value.
void AudioSourceConfig::ApplyTo(AudioSource& source, bool skipDistanceConfig) const {
    source.clip = clip;
    source.outputAudioMixerGroup = outputAudioMixerGroup;
    source.mute = mute;
    source.bypassEffects = bypassEffects;
    source.bypassListenerEffects = bypassListenerEffects;
    source.bypassReverbZones = bypassReverbZones;
    source.playOnAwake = playOnAwake;
    source.loop = loop;
    source.priority = priority;
    source.volume = volume;
    source.pitch = pitch;
    source.panStereo = panStereo;
    // When skipped, the source keeps the curves, doppler level, rolloff mode and distances it
    // already has.
    if (!skipDistanceConfig) distanceConfig.ApplyTo(source);
}

void AudioSourceConfig::CopyFrom(const AudioSource& source, bool skipDistanceConfig) {
    clip = source.clip;
    outputAudioMixerGroup = source.outputAudioMixerGroup;
    mute = source.mute;
    bypassEffects = source.bypassEffects;
    bypassListenerEffects = source.bypassListenerEffects;
    bypassReverbZones = source.bypassReverbZones;
    playOnAwake = source.playOnAwake;
    loop = source.loop;
    priority = source.priority;
    volume = source.volume;
    pitch = source.pitch;
    panStereo = source.panStereo;
    // When skipped, this record keeps its own distance settings although everything else was
    // replaced.
    if (!skipDistanceConfig) distanceConfig.CopyFrom(source);
}

} // namespace KestrumGames::Audio
