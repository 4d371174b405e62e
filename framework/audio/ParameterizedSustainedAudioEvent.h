#pragma once
// Several loops mixed by parameter values: loop k (source 2 + k) follows parameter k, from
// silence at its minimum to the loop's configured volume at its maximum, so setting the
// parameters crossfades between them. Start stingers play with the loops, stop stingers at
// the stop, and the loops fade out after it.
#include "engine/core/AnimationCurve.h"
#include "framework/audio/AudioEvent.h"
#include "framework/audio/RandomizedClipPool.h"

#include <vector>

namespace KestrumGames::Audio::EventTypes {

class ParameterizedSustainedAudioEvent : public AudioEvent {
    ENGINE_ASSET(ParameterizedSustainedAudioEvent)
public:
    static constexpr int StartStingerIndex = 0;
    static constexpr int StopStingerIndex = 1;
    static constexpr int FirstLoopIndex = 2;

    float loopFadeInTime = 0.0f;
    engine::AnimationCurve loopFadeInCurve = engine::AnimationCurve::Linear(0, 0, 1, 1);
    float loopFadeOutTime = 0.0f;
    engine::AnimationCurve loopFadeOutCurve = engine::AnimationCurve::Linear(0, 1, 1, 0);
    std::vector<Utilities::RandomizedClipPool> startStingerClipPools;
    std::vector<Utilities::RandomizedClipPool> stopStingerClipPools;
    int numParameters = 0;

    void Reflect(engine::FieldVisitor& v) override;
    void OnAfterLoad() override;
    bool CanResumeFromVirtualized() const override { return true; }
    int NumAudioSources() const override { return numParameters + 2; }
    std::vector<std::string> AudioSourceNames() const override;
    bool SupportsArbitraryParameters() const override { return true; }
    void UpdateImplementation(AudioEventContext& context) override;
    void PlayImplementation(AudioEventContext& context, float duration) override;
    void PauseImplementation(AudioEventContext& context) override;
    void UnPauseImplementation(AudioEventContext& context) override;
    void StopImplementation(AudioEventContext& context) override;
    void ResumeFromVirtualizedImplementation(AudioEventContext& context) override;

    // The loop's share of its configured volume for the parameter's value. A parameter
    // without a range has no defined level: it plays at full level (and is reported once).
    float LoopLevel(const AudioEventParameter& p, float value);

private:
    void PlayLoopsFromRandomPoints(AudioEventContext& context);
    int LoopSourceCount(AudioEventContext& context) const;
    float BasePitch() const { return audioSourceConfigs.empty() ? 1.0f : audioSourceConfigs[0].pitch; }
    std::vector<std::string> reportedEmptyRanges_;
};

} // namespace KestrumGames::Audio::EventTypes
