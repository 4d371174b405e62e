/*
 * Runs several loops side by side and sets their volumes on each update from the playback's
 * parameter values. Play starts the loops and the start stingers; a stop only triggers the stop
 * stingers and leaves the loops to the update, which fades them and then stops them. A virtualized
 * playback counts as having no loops, and resuming it starts them afresh without a stinger.
 */
#include "framework/audio/ParameterizedSustainedAudioEvent.h"

#include "engine/core/FieldCodecs.h"

#include "engine/audio/AudioSource.h"
#include "engine/log/Log.h"
#include "engine/math/Random.h"
#include "framework/audio/AudioEventContext.h"
#include "framework/audio/AudioManager.h"
#include "framework/audio/StingerPools.h"

#include <algorithm>

namespace KestrumGames::Audio::EventTypes {

void ParameterizedSustainedAudioEvent::Reflect(engine::FieldVisitor& v) {
    AudioEvent::Reflect(v);
    v("loopFadeInTime", loopFadeInTime);
    v("loopFadeInCurve", loopFadeInCurve);
    v("loopFadeOutTime", loopFadeOutTime);
    v("loopFadeOutCurve", loopFadeOutCurve);
    v("startStingerClipPools", startStingerClipPools);
    v("stopStingerClipPools", stopStingerClipPools);
    v("numParameters", numParameters);
}

void ParameterizedSustainedAudioEvent::OnAfterLoad() {
    InitializePools(startStingerClipPools);
    InitializePools(stopStingerClipPools);
}

// The order must follow the source indexes: the stingers at 0 and 1, then one name per parameter
// from 2 on.
std::vector<std::string> ParameterizedSustainedAudioEvent::AudioSourceNames() const {
    std::vector<std::string> names{"Start Stinger", "Stop Stinger"};
    for (const auto& p : parameters) names.push_back("p: " + p.name);
    return names;
}

int ParameterizedSustainedAudioEvent::LoopSourceCount(AudioEventContext& context) const {
    auto* voice = context.IsVirtualized() ? nullptr : context.CurrentVoice.Get();
    if (!voice) return 0;
    // Counted from the voice's real sources, not from numParameters: 5 sources give 3 loops. A
    // voice with fewer than two gives 0 instead of a negative count.
    return std::max(0, static_cast<int>(voice->sources.size()) - FirstLoopIndex);
}

float ParameterizedSustainedAudioEvent::LoopLevel(const AudioEventParameter& p, float value) {
    if (p.maxValue == p.minValue) {
        // This runs for each loop on every update, so names already reported are remembered to log
        // the error once per parameter.
        if (std::find(reportedEmptyRanges_.begin(), reportedEmptyRanges_.end(), p.name) == reportedEmptyRanges_.end()) {
            reportedEmptyRanges_.push_back(p.name);
            engine::Debug::LogError("AudioEvent " + DisplayName() + " parameter " + p.name +
                                        " has an empty range; its loop plays at full level",
                                    this);
        }
        return 1.0f;
    }
    // Linear share of the range: minimum 10, maximum 30 and value 15 give 5 / 20 = 0.25. The
    // result stays within 0 and 1 as long as the value lies in the range.
    return (value - p.minValue) / (p.maxValue - p.minValue);
}

void ParameterizedSustainedAudioEvent::PlayLoopsFromRandomPoints(AudioEventContext& context) {
    const int loops = LoopSourceCount(context);
    for (int k = 0; k < loops; ++k) {
        auto* s = context.Source(FirstLoopIndex + k);
        if (!s) continue;
        s->Play();
        // Each loop gets its own random position, so playbacks of the same clip rarely run in
        // step. Without a clip the range shrinks to 0.
        s->SetTime(engine::Random::Range(0.0f, s->clip ? s->clip->length() : 0.0f));
    }
}

void ParameterizedSustainedAudioEvent::PlayImplementation(AudioEventContext& context, float) {
    if (context.IsVirtualized()) return;
    PlayLoopsFromRandomPoints(context);
    PlayStingerPools(startStingerClipPools, context.Source(StartStingerIndex), BasePitch(), true);
}

void ParameterizedSustainedAudioEvent::UpdateImplementation(AudioEventContext& context) {
    if (context.IsVirtualized()) return;
    const int loops = LoopSourceCount(context);
    const bool stopping = context.IsStoppingOrStopped();
    for (int k = 0; k < loops; ++k) {
        auto* s = context.Source(FirstLoopIndex + k);
        // A source with no matching parameter is skipped and keeps its present volume.
        if (!s || static_cast<size_t>(k) >= parameters.size()) continue;
        const auto& p = parameters[static_cast<size_t>(k)];
        auto found = context.ParameterValues.find(p.name);
        // A value set on this playback wins over the event's default for the parameter.
        const float value = found == context.ParameterValues.end() ? p.value : found->second;
        // Configurations are indexed by source, not by loop: loop 0 uses entry 2, after the two
        // stingers.
        const size_t ci = static_cast<size_t>(FirstLoopIndex + k);
        const float configVolume = ci < audioSourceConfigs.size() ? audioSourceConfigs[ci].volume : 1.0f;
        float v = configVolume * LoopLevel(p, value);
        if (!stopping) {
            if (loopFadeInTime > 0.0f) v *= loopFadeInCurve.Evaluate(context.CurrentPlaybackTime() / loopFadeInTime);
        } else {
            // With configured volume 0.8, level 0.5 and the default curve a quarter of the way
            // through, the result is 0.8 * 0.5 * 0.75 = 0.3. A fade time of zero takes the curve's
            // end value and avoids the division.
            v *= loopFadeOutCurve.Evaluate(loopFadeOutTime <= 0.0f ? 1.0f : context.TimeSinceStopping() / loopFadeOutTime);
        }
        s->volume = v;
    }
    // Only after the fade are the loops and the start stinger stopped. The stop stinger is left
    // out because it began at the stop and may outlast the fade.
    if (context.TimeSinceStopping() > loopFadeOutTime) {
        for (int k = 0; k < loops; ++k)
            if (auto* s = context.Source(FirstLoopIndex + k)) s->Stop();
        if (auto* s = context.Source(StartStingerIndex)) s->Stop();
    }
}

void ParameterizedSustainedAudioEvent::PauseImplementation(AudioEventContext& context) {
    const int loops = LoopSourceCount(context);
    for (int k = 0; k < loops; ++k)
        if (auto* s = context.Source(FirstLoopIndex + k)) s->Pause();
    if (auto* s = context.Source(StartStingerIndex)) s->Pause();
    if (auto* s = context.Source(StopStingerIndex)) s->Pause();
}

void ParameterizedSustainedAudioEvent::UnPauseImplementation(AudioEventContext& context) {
    const int loops = LoopSourceCount(context);
    for (int k = 0; k < loops; ++k)
        if (auto* s = context.Source(FirstLoopIndex + k)) s->UnPause();
    if (auto* s = context.Source(StartStingerIndex)) s->UnPause();
    if (auto* s = context.Source(StopStingerIndex)) s->UnPause();
}

// The loops are not stopped here, since that would cut off the fade-out that the update still has
// to run.
void ParameterizedSustainedAudioEvent::StopImplementation(AudioEventContext& context) {
    if (context.IsVirtualized()) return;
    PlayStingerPools(stopStingerClipPools, context.Source(StopStingerIndex), BasePitch());
}

void ParameterizedSustainedAudioEvent::ResumeFromVirtualizedImplementation(AudioEventContext& context) {
    // Sets no volumes; the next update brings the loops to the level of the current parameter
    // values.
    PlayLoopsFromRandomPoints(context);
}

} // namespace KestrumGames::Audio::EventTypes
