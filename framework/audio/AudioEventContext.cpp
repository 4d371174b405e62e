/*
 * Runs the clock and state of single playbacks and gives callers a handle on them. Play resets the
 * state, obtains a voice if needed, starts the event's hook and joins the manager's update list.
 * Stop only requests an end, which IsStopped later confirms from the sources. A context that holds
 * no voice, or whose generation number no longer matches, is virtualized: its clock goes on, and
 * TryUnVirtualize can give it a voice again. AudioEventInstance forwards to its context and does
 * nothing in most calls once the event asset is gone.
 */
#include "framework/audio/AudioEventContext.h"

#include "engine/log/Log.h"
#include "engine/core/Time.h"
#include "framework/audio/AudioManager.h"

#include <algorithm>
#include <cmath>

namespace KestrumGames::Audio {

namespace {
float Now() { return engine::Time::time(); }
} // namespace

AudioEventContext::AudioEventContext(const AudioEvent& event, std::vector<AudioSourceDistanceConfig> overrides,
                                     engine::GameObject* target)
    : targetGameObject(target), distanceOverrides(std::move(overrides)), isPerpetual(event.CanResumeFromVirtualized()) {
    for (const auto& p : event.parameters) ParameterValues[p.name] = p.value;
}

AudioEventContext::AudioEventContext(const AudioEventConfig& config) : isPerpetual(config.isPerpetual) {
    for (const auto& p : config.parameterDefaults) ParameterValues[p.name] = p.value;
}

void AudioEventContext::Play(AudioEvent& event, bool isInstanceContext, float duration) {
    sustainTime = duration;
    isPaused_ = false;
    isStopRequested = false;
    timeAtStopRequested = kInfinity;
    isStopCompleted = false;
    // Set before a voice is requested, because RequestNewVoice passes this start time to the
    // manager.
    timeAtPlayStart = Now();
    timeAtLastPause = kInfinity;
    secondsPaused = 0.0f;
    PreviousPlaybackTime = 0.0f;
    PreviousTimeSinceStopping = kInfinity;
    // The result is ignored on purpose of continuity: without a voice the playback still starts
    // its clock and is updated, and the play hook must cope with Source returning null.
    if (IsVirtualized()) RequestNewVoice(event, isInstanceContext);
    event.PlayImplementation(*this, sustainTime);
    // shared_from_this needs the context to be owned by a shared_ptr already, as
    // CreateAudioEventInstance arranges.
    AudioManager::AddContextToUpdateList(shared_from_this(), event);
}

void AudioEventContext::Pause(AudioEvent& event) {
    if (isPaused_) return;
    timeAtLastPause = Now();
    isPaused_ = true;
    event.PauseImplementation(*this);
}

void AudioEventContext::UnPause(AudioEvent& event) {
    if (!isPaused_) return;
    isPaused_ = false;
    // Adds the finished pause to the total, so playback time continues from where it was paused.
    secondsPaused += Now() - timeAtLastPause;
    event.UnPauseImplementation(*this);
}

void AudioEventContext::Stop(AudioEvent& event) {
    if (isStopCompleted) return;
    isStopRequested = true;
    isPaused_ = false;
    timeAtStopRequested = Now();
    event.StopImplementation(*this);
}

void AudioEventContext::StopImmediately() {
    if (isStopCompleted) return;
    if (auto* voice = CurrentVoice.Get()) voice->StopAllAudioSources();
    isPaused_ = false;
    isStopRequested = true;
    timeAtStopRequested = Now();
    isStopCompleted = true;
}

void AudioEventContext::CacheTimeInformationForNextFrame() {
    PreviousPlaybackTime = CurrentPlaybackTime();
    // Before a stop request the stored time is infinity, which makes this minus infinity, so that
    // a stop delay of 0 can still be crossed later.
    PreviousTimeSinceStopping = Now() - timeAtStopRequested;
}

float AudioEventContext::CurrentPlaybackTime() const {
    const float now = Now();
    // Started at 10 and paused at 14, the clock reads 17 - 10 - 0 - 3 = 4 at time 17. Resumed
    // then, secondsPaused is 3 and at 18 it reads 5.
    return now - timeAtPlayStart - secondsPaused - (isPaused_ ? now - timeAtLastPause : 0.0f);
}

float AudioEventContext::TimeSinceStopping() const { return Now() - timeAtStopRequested; }

bool AudioEventContext::IsStoppingOrStopped() const {
    // A perpetual event ends only on request; others also count as stopping once their duration
    // has passed.
    return isStopRequested || (!isPerpetual && CurrentPlaybackTime() > sustainTime);
}

// Not a pure query: when it finds the playback finished it latches the stopped state and stamps
// the time, so later calls return early.
bool AudioEventContext::IsStopped() {
    if (isPaused_) return false;
    if (isStopCompleted) return true;
    if (std::isfinite(sustainTime) && CurrentPlaybackTime() < sustainTime) return false;
    if (!isStopRequested && isPerpetual) return false;
    // A virtualized context has no sources to wait for, so one that is not perpetual, or was asked
    // to stop, finishes here at once.
    if (!IsVirtualized()) {
        for (const auto& s : CurrentVoice->sources) {
            auto* source = s.Get();
            // The first empty slot ends the scan; sources after it are not looked at.
            if (!source) break;
            if (source->isPlaying()) return false;
        }
    }
    isStopRequested = isStopCompleted = true;
    isPaused_ = false;
    timeAtStopRequested = Now();
    return true;
}

bool AudioEventContext::IsVirtualized() const {
    auto* voice = CurrentVoice.Get();
    // Holding a voice is not enough, since it may have passed to another playback; the matching
    // number shows that it still belongs to this one.
    return !voice || voice->generationNumber != CurrentVoiceGenerationNumber;
}

bool AudioEventContext::CrossedPlaybackDelay(float delay) const {
    // True in just the frame that passes the delay: for 0.5, previous 0.48 and current 0.52 match,
    // while the next frame's previous 0.52 does not.
    return CurrentPlaybackTime() > delay && delay >= PreviousPlaybackTime;
}

bool AudioEventContext::CrossedStopDelay(float delay) const {
    return TimeSinceStopping() > delay && delay >= PreviousTimeSinceStopping;
}

bool AudioEventContext::RequestNewVoice(AudioEvent& event, bool isInstanceContext) {
    AudioEventVoice* voice =
        AudioManager::GetVoice(event, distanceOverrides, timeAtPlayStart, targetGameObject.Get(), nullptr, engine::Vector3::zero);
    CurrentVoice = voice;
    if (!voice) return false;
    voice->CurrentInstanceContext = isInstanceContext ? shared_from_this() : nullptr;
    CurrentVoiceGenerationNumber = voice->generationNumber;
    return true;
}

void AudioEventContext::TryUnVirtualize(AudioEvent& event, bool isInstanceContext) {
    // The order matters: IsStopped may finish the playback here, and a voice is requested only for
    // one that is still alive.
    if (IsVirtualized() && !IsStopped() && RequestNewVoice(event, isInstanceContext))
        event.ResumeFromVirtualizedImplementation(*this);
}

engine::audio::AudioSource* AudioEventContext::Source(int index) const {
    if (IsVirtualized() || index < 0) return nullptr;
    const auto& sources = CurrentVoice->sources;
    return static_cast<size_t>(index) < sources.size() ? sources[static_cast<size_t>(index)].Get() : nullptr;
}

AudioEventInstance::AudioEventInstance(AudioEvent& event, std::shared_ptr<AudioEventContext> context)
    : AssociatedAudioEvent(&event), instanceContext(std::move(context)) {}

void AudioEventInstance::Play(float duration) {
    if (auto* e = AssociatedAudioEvent.Get()) instanceContext->Play(*e, true, duration);
}
void AudioEventInstance::Stop() {
    if (auto* e = AssociatedAudioEvent.Get()) instanceContext->Stop(*e);
}
void AudioEventInstance::StopImmediately() { instanceContext->StopImmediately(); }
void AudioEventInstance::Pause() {
    if (auto* e = AssociatedAudioEvent.Get()) instanceContext->Pause(*e);
}
void AudioEventInstance::UnPause() {
    if (auto* e = AssociatedAudioEvent.Get()) instanceContext->UnPause(*e);
}

void AudioEventInstance::SetParameter(const std::string& parameterName, float value) {
    auto* e = AssociatedAudioEvent.Get();
    if (!e) return;
    for (const auto& p : e->parameters) {
        if (p.name != parameterName) continue;
        // Clamps to the declared range, so 1.7 in a range of 0 to 1 is stored as 1. If the limits
        // are reversed, maxValue wins.
        instanceContext->ParameterValues[parameterName] = std::min(std::max(value, p.minValue), p.maxValue);
        return;
    }
    engine::Debug::LogWarning("AudioEvent " + e->DisplayName() + " does not support parameter " + parameterName + "!");
}

void AudioEventInstance::Release() {
    if (released_) return;
    released_ = true;
    auto& c = *instanceContext;
    auto* e = AssociatedAudioEvent.Get();
    // Stops only what is still within its duration or perpetual. With a duration of 2, release at
    // 1.5 stops it, while at 3 the remaining sound is left to end by itself.
    if (e && !c.isStopRequested && (c.isPerpetual || c.CurrentPlaybackTime() <= c.sustainTime)) c.Stop(*e);
    AudioManager::UnTrackAudioEventInstance(*this);
}

bool AudioEventInstance::CheckInstanceParametersValid(const AudioEvent& event) const {
    const auto& values = instanceContext->ParameterValues;
    // Map keys are unique, so equal sizes and every key known mean the same set of names; values
    // and ranges are not compared.
    if (event.parameters.size() != values.size()) return false;
    for (const auto& [name, value] : values) {
        (void)value;
        bool known = std::any_of(event.parameters.begin(), event.parameters.end(),
                                 [&](const AudioEventParameter& p) { return p.name == name; });
        if (!known) return false;
    }
    return true;
}

void AudioEventInstance::ReloadInstanceFromAsset() {
    auto* e = AssociatedAudioEvent.Get();
    // Matching names keep the values set by the caller; otherwise all of them go back to the
    // asset's defaults.
    if (!e || CheckInstanceParametersValid(*e)) return;
    instanceContext->ParameterValues.clear();
    for (const auto& p : e->parameters) instanceContext->ParameterValues[p.name] = p.value;
    instanceContext->TryUnVirtualize(*e, true);
}

} // namespace KestrumGames::Audio
