/*
 * Keeps the playback state of a sound emitter and works out its gain, pan and cutoff; no samples
 * are mixed here. Play, PlayDelayed and PlayScheduled all lead to StartAt, which arms the one main
 * voice with a start time on the audio clock. Advance then moves that voice and the independent
 * one-shots through each clock step and drops those that have ended. ComputeSpatial and
 * EffectiveLowpass change nothing and combine the settings with the listener and the mixer group.
 */
#include "engine/audio/AudioSource.h"

#include "engine/audio/AudioSystem.h"
#include "engine/core/GameObject.h"
#include "engine/log/Log.h"
#include "engine/math/Mathf.h"
#include "engine/core/Object.h"
#include "engine/core/FieldCodecs.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"

#include <algorithm>
#include <cmath>

namespace engine::audio {

namespace {
// Also true inside OnEnable, before the engine counts the component as enabled.
bool CanPlay(const AudioSource& s) { return s.IsAlive() && s.gameObject() && s.gameObject()->activeInHierarchy() && s.enabled(); }

const AnimationCurve kDefaultRolloff = AnimationCurve::Linear(0, 1, 1, 0);
const AnimationCurve kZeroCurve = AnimationCurve::Constant(0, 1, 0);
const AnimationCurve kOneCurve = AnimationCurve::Constant(0, 1, 1);
} // namespace

AudioSource::AudioSource() {
    // The indices follow the order of AudioSourceCurveType. hasCurve_ stays false, so these
    // defaults are not reported as custom curves.
    curves_[0] = kDefaultRolloff;
    curves_[1] = kZeroCurve;
    curves_[2] = kOneCurve;
    curves_[3] = kZeroCurve;
}
AudioSource::~AudioSource() = default;

void AudioSource::Reflect(FieldVisitor& v) {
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
    v("spatialBlend", spatialBlend);
    v("reverbZoneMix", reverbZoneMix);
    v("dopplerLevel", dopplerLevel);
    v("spread", spread);
    v("rolloffMode", rolloffMode);
    v("minDistance", minDistance);
    v("maxDistance", maxDistance);
    v("ignoreListenerPause", ignoreListenerPause);
    v("ignoreListenerVolume", ignoreListenerVolume);
}

void AudioSource::SetCustomCurve(AudioSourceCurveType type, const AnimationCurve& curve) {
    auto i = static_cast<size_t>(type);
    curves_[i] = curve;
    hasCurve_[i] = true;
}
const AnimationCurve& AudioSource::GetCustomCurve(AudioSourceCurveType type) const { return curves_[static_cast<size_t>(type)]; }
bool AudioSource::HasCustomCurve(AudioSourceCurveType type) const { return hasCurve_[static_cast<size_t>(type)]; }

void AudioSource::OnEnable() {
    AudioSystem::Current().Register(this);
    registered_ = true;
    if (playOnAwake && clip) Play();
}

void AudioSource::OnDisable() {
    // Stop leaves one-shots alone, so they are cleared separately.
    Stop();
    oneShots_.clear();
    if (registered_) {
        if (auto* w = World::Current())
            if (auto* sys = w->GetSystem<AudioSystem>()) sys->Unregister(this);
        registered_ = false;
    }
}

void AudioSource::OnDestroy() {
    // Already false if OnDisable ran first, which avoids unregistering twice.
    if (registered_) {
        if (auto* w = World::Current())
            if (auto* sys = w->GetSystem<AudioSystem>()) sys->Unregister(this);
        registered_ = false;
    }
}

void AudioSource::StartAt(double dsp) {
    if (!CanPlay(*this)) {
        Debug::LogWarning("Can not play a disabled audio source", this);
        return;
    }
    if (!clip) return;
    // A position set by SetTime before Play is kept if the clip is the same. Calling Play on a
    // source that is playing, or paused midway, starts over from frame 0.
    if (playing_ || main_.clip.Get() != clip.Get()) main_.position = 0;
    main_.clip = clip;
    main_.volumeScale = 1.0f;
    hasMain_ = true;
    playing_ = true;
    paused_ = false;
    startDsp_ = dsp;
    // Drops any scheduled end, so SetScheduledEndTime must come after the play call.
    endDsp_ = -1;
}

void AudioSource::Play() { StartAt(AudioSystem::Current().dspTime()); }
void AudioSource::PlayDelayed(float delay) { StartAt(AudioSystem::Current().dspTime() + std::max(0.0f, delay)); }
// A time in the past becomes now, so the start of the clip is not skipped to catch up.
void AudioSource::PlayScheduled(double dspTime) { StartAt(std::max(dspTime, AudioSystem::Current().dspTime())); }
void AudioSource::SetScheduledEndTime(double dspTime) {
    if (playing_) endDsp_ = dspTime;
}

void AudioSource::PlayOneShot(AudioClip* oneShotClip, float volumeScale) {
    if (!oneShotClip) {
        Debug::LogWarning("PlayOneShot was called with a null AudioClip.", this);
        return;
    }
    if (!CanPlay(*this)) {
        Debug::LogWarning("Can not play a disabled audio source", this);
        return;
    }
    Voice v;
    v.clip = oneShotClip;
    v.volumeScale = volumeScale;
    // Each call adds its own voice, so one-shots overlap. On a paused source the voice waits until
    // the pause is lifted.
    oneShots_.push_back(v);
}

void AudioSource::Pause() { paused_ = true; }
void AudioSource::UnPause() { paused_ = false; }

void AudioSource::Stop() {
    playing_ = false;
    paused_ = false;
    main_.position = 0;
    endDsp_ = -1;
}

bool AudioSource::isPlaying() const { return !paused_ && (playing_ || !oneShots_.empty()); }

float AudioSource::time() const {
    // Once a main voice exists its clip is used, since the `clip` field may have been changed
    // since then.
    const AudioClip* c = hasMain_ ? main_.clip.Get() : clip.Get();
    if (!c || c->frequency() <= 0) return 0;
    return static_cast<float>(main_.position / c->frequency());
}

void AudioSource::SetTime(float seconds) {
    const AudioClip* c = clip.Get();
    if (!c) return;
    // A float time names a frame only roughly: 11.99f s at 8 kHz is frame 95919.99.
    SetTimeSamples(static_cast<int>(std::floor(static_cast<double>(seconds) * c->frequency() + 1e-3)));
}

int AudioSource::timeSamples() const { return static_cast<int>(main_.position); }

void AudioSource::SetTimeSamples(int frames) {
    const AudioClip* c = clip.Get();
    if (!c) return;
    // Adopting the new clip now lets a later Play see the same clip and keep this position.
    if (main_.clip.Get() != c) {
        main_.clip = clip;
        hasMain_ = true;
        playing_ = false;
    }
    // Limited to the last frame; an empty clip gives 0.
    main_.position = std::clamp<double>(frames, 0, std::max(0, c->samples() - 1));
}

// Returns 0 while the voice goes on and -1 when it has ended; a missing or empty clip counts as
// ended.
double AudioSource::AdvanceVoice(Voice& v, double seconds, bool loops) {
    const AudioClip* c = v.clip.Get();
    if (!c || c->samples() <= 0) return -1;
    // Half a second of a 48000 Hz clip at pitch 2 moves 48000 frames. A negative pitch holds the
    // position still.
    v.position += seconds * c->frequency() * std::max(0.0f, pitch);
    if (v.position < c->samples()) return 0;
    if (loops) {
        // The remainder handles steps longer than the clip: frame 2500 of 1000 becomes 500.
        v.position = std::fmod(v.position, static_cast<double>(c->samples()));
        return 0;
    }
    return -1; // ended
}

void AudioSource::Advance(double fromDsp, double toDsp, bool listenerPaused) {
    if (paused_ || (listenerPaused && !ignoreListenerPause) || toDsp <= fromDsp) return;
    if (playing_ && hasMain_) {
        // Only the part of the step between start and scheduled end counts: for a step from 1.00
        // to 1.02 and a start at 1.01, the voice moves 0.01 s.
        double begin = std::max(fromDsp, startDsp_);
        double end = endDsp_ >= 0 ? std::min(toDsp, endDsp_) : toDsp;
        if (end > begin && AdvanceVoice(main_, end - begin, loop) < 0) Stop();
        // Pausing does not shift the end time; if it passed meanwhile, the source stops on its
        // first step after resuming.
        if (endDsp_ >= 0 && toDsp >= endDsp_) Stop();
        // Covers a clip that vanished before the scheduled start, when AdvanceVoice has not been
        // called to notice it.
        if (!main_.clip) Stop();
    }
    for (auto it = oneShots_.begin(); it != oneShots_.end();)
        it = AdvanceVoice(*it, toDsp - fromDsp, false) < 0 ? oneShots_.erase(it) : it + 1;
}

AudioSource::Spatial AudioSource::ComputeSpatial(Vector3 listenerPosition, Vector3 listenerRight, float listenerVolume) const {
    Spatial s;
    Vector3 offset = transform()->position() - listenerPosition;
    float d = offset.magnitude();
    float maxD = std::max(maxDistance, 1e-4f);
    float minD = std::clamp(minDistance, 0.0f, maxD);
    float blend = hasCurve_[1] ? curves_[1].Evaluate(d / maxD) : spatialBlend;
    blend = std::clamp(blend, 0.0f, 1.0f);
    float g3 = 1.0f;
    switch (rolloffMode) {
    case AudioRolloffMode::Logarithmic: {
        float dc = std::min(d, maxD);
        // Inverse distance: with a minimum of 1, distance 4 gives 0.25. Past maxDistance the gain
        // stays at minD / maxD and does not fall to zero. With a minimum of 0, only a source
        // exactly at the listener is heard.
        g3 = dc <= minD || minD <= 0 ? (minD <= 0 && dc > 0 ? 0.0f : 1.0f) : minD / dc;
        break;
    }
    case AudioRolloffMode::Linear:
        // With a range of 1 to 5, distance 2 gives 0.75. The two end tests come first, so equal
        // distances never divide by zero.
        g3 = d <= minD ? 1.0f : d >= maxD ? 0.0f : 1.0f - (d - minD) / (maxD - minD);
        break;
    case AudioRolloffMode::Custom: g3 = std::clamp(curves_[0].Evaluate(d / maxD), 0.0f, 1.0f); break;
    }
    // The sine of the angle to the side, from -1 at left to 1 at right, given a unit
    // listenerRight. A source at the listener is centred, which avoids dividing by zero.
    float pan3 = d > 1e-5f ? std::clamp(Vector3::Dot(offset / d, listenerRight), -1.0f, 1.0f) : 0.0f;
    float group = outputAudioMixerGroup ? outputAudioMixerGroup->EffectiveGain() : 1.0f;
    // Blend mixes the flat and the distance gain: 0.5 with g3 at 0.25 gives 0.625.
    s.gain = mute ? 0.0f : volume * (1.0f - blend + blend * g3) * (ignoreListenerVolume ? 1.0f : listenerVolume) * group;
    s.pan = std::clamp(panStereo, -1.0f, 1.0f) * (1.0f - blend) + pan3 * blend;
    return s;
}

float AudioSource::EffectiveLowpass() const {
    // bypassEffects skips the group's filter only; its gain still applies in ComputeSpatial.
    if (bypassEffects || !outputAudioMixerGroup) return 22000.0f;
    return outputAudioMixerGroup->EffectiveLowpass();
}

void AudioSource::PlayClipAtPoint(AudioClip* playClip, Vector3 position, float playVolume) {
    if (!playClip) return;
    auto* go = GameObject::Create("One shot audio");
    go->transform()->SetPosition(position);
    auto* source = go->AddComponent<AudioSource>();
    source->clip = playClip;
    source->spatialBlend = 1.0f;
    source->volume = playVolume;
    source->Play();
    float pitchNow = std::max(0.01f, source->pitch);
    // The object outlives the clip by a small margin: 2 s at pitch 1 gives 2.05 s. The floor on
    // pitch keeps the division finite.
    Object::Destroy(go, playClip->length() / pitchNow + 0.05f);
}

} // namespace engine::audio
