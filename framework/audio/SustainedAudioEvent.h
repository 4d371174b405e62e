#pragma once
// A loop with start and end stingers: the loop and the start stinger wait for their delays
// and the loop fades in; a stop fades the loop out from its level at the stop, cuts the loop
// and start stinger after the fade-out, and plays the end stinger after its own delay.
#include "engine/core/AnimationCurve.h"
#include "framework/audio/AudioEvent.h"
#include "framework/audio/AudioEventContext.h"
#include "framework/audio/RandomizedClipPool.h"

#include <vector>

namespace KestrumGames::Audio::EventTypes {

class SustainedAudioEventContext : public AudioEventSubclassContext {
public:
    bool wasStopped = false;
    float loopVolumeAtTimeOfStop = 0.0f;
};

class SustainedAudioEvent : public AudioEvent {
    ENGINE_ASSET(SustainedAudioEvent)
public:
    static constexpr int LoopIndex = 0;
    static constexpr int StartStingerIndex = 1;
    static constexpr int StopStingerIndex = 2;

    bool randomizeLoopStart = true;
    float loopStartDelay = 0.0f;
    float loopFadeInTime = 0.0f;
    engine::AnimationCurve loopFadeInCurve = engine::AnimationCurve::Linear(0, 0, 1, 1);
    float loopFadeOutTime = 0.0f;
    engine::AnimationCurve loopFadeOutCurve = engine::AnimationCurve::Linear(0, 1, 1, 0);
    float startStingerDelay = 0.0f;
    std::vector<Utilities::RandomizedClipPool> startStingerClipPools;
    float stopStingerDelay = 0.0f;
    std::vector<Utilities::RandomizedClipPool> stopStingerClipPools;

    void Reflect(engine::FieldVisitor& v) override;
    void OnAfterLoad() override;
    bool CanResumeFromVirtualized() const override { return true; }
    int NumAudioSources() const override { return 3; }
    std::vector<std::string> AudioSourceNames() const override { return {"Loop", "Start Stinger", "End Stinger"}; }
    bool SupportsArbitraryParameters() const override { return false; }
    void UpdateImplementation(AudioEventContext& context) override;
    void PlayImplementation(AudioEventContext& context, float duration) override;
    void PauseImplementation(AudioEventContext& context) override;
    void UnPauseImplementation(AudioEventContext& context) override;
    void StopImplementation(AudioEventContext&) override {}
    void ResumeFromVirtualizedImplementation(AudioEventContext& context) override;

private:
    float ConfigVolume(int i) const;
    float BasePitch() const { return audioSourceConfigs.empty() ? 1.0f : audioSourceConfigs[0].pitch; }
};

} // namespace KestrumGames::Audio::EventTypes
