#pragma once
// A pooled clip with fade-in and fade-out curves over their times. A stop fades out and
// then stops the source; a playback past its duration without a stop keeps the fade-out
// curve's starting value and plays to the end of its clip.
#include "engine/core/AnimationCurve.h"
#include "framework/audio/AudioEvent.h"
#include "framework/audio/AudioEventContext.h"
#include "framework/audio/RandomizedClipPool.h"

namespace KestrumGames::Audio::EventTypes {

class FadingOneShotAudioEventContext : public AudioEventSubclassContext {
public:
    float randomizedVolume = 1.0f;
};

class FadingOneShotAudioEvent : public AudioEvent {
    ENGINE_ASSET(FadingOneShotAudioEvent)
public:
    float loopFadeInTime = 0.0f;
    engine::AnimationCurve loopFadeInCurve = engine::AnimationCurve::Linear(0, 0, 1, 1);
    float loopFadeOutTime = 0.0f;
    engine::AnimationCurve loopFadeOutCurve = engine::AnimationCurve::Linear(0, 1, 1, 0);
    Utilities::RandomizedClipPool clipPool;

    void Reflect(engine::FieldVisitor& v) override;
    void OnAfterLoad() override { clipPool.Initialize(); }
    bool CanResumeFromVirtualized() const override { return false; }
    int NumAudioSources() const override { return 1; }
    bool SupportsArbitraryParameters() const override { return false; }
    void UpdateImplementation(AudioEventContext& context) override;
    void PlayImplementation(AudioEventContext& context, float duration) override;
    void PauseImplementation(AudioEventContext& context) override;
    void UnPauseImplementation(AudioEventContext& context) override;
    void StopImplementation(AudioEventContext&) override {}
    void ResumeFromVirtualizedImplementation(AudioEventContext& context) override;

private:
    float BaseVolume() const { return audioSourceConfigs.empty() ? 1.0f : audioSourceConfigs[0].volume; }
};

} // namespace KestrumGames::Audio::EventTypes
