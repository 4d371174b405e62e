/*
 * Describes an engine sound built from three audio sources: a start stinger, a stop stinger and a
 * loop driven by the throttle parameter. The public fields are its tuning data, and playback runs
 * through the play, pause, resume, stop and update overrides. Loop pitch and loop volume each have
 * one value for the low end of the throttle and one for the high end.
 */
#pragma once
// An engine loop whose pitch glides toward a throttle-mapped target by a fixed step per
// frame and whose level follows a throttle curve, with start and stop stingers.
#include "engine/core/AnimationCurve.h"
#include "framework/audio/AudioEvent.h"
#include "framework/audio/RandomizedClipPool.h"

#include <vector>

namespace KestrumGames::Audio::EventTypes {

class ThrusterAudioEvent : public AudioEvent {
    ENGINE_ASSET(ThrusterAudioEvent)
public:
    // These indexes must match the order of AudioSourceNames and stay below NumAudioSources: index
    // 2 is "Thruster Loop", the last of three.
    static constexpr int StartSourceIndex = 0;
    static constexpr int StopSourceIndex = 1;
    static constexpr int LoopSourceIndex = 2;
    static constexpr const char* ThrottleSpeedParameterName = "ThrottleSpeed";

    float loopStartDelay = 0.0f;
    float loopFadeInTime = 0.0f;
    // Rises from 0 at time 0 to 1 at time 1; the default fade-out curve mirrors it, falling from 1
    // to 0.
    engine::AnimationCurve loopFadeInCurve = engine::AnimationCurve::Linear(0, 0, 1, 1);
    float loopFadeOutTime = 0.0f;
    engine::AnimationCurve loopFadeOutCurve = engine::AnimationCurve::Linear(0, 1, 1, 0);
    float maxThrottleValue = 10.0f;
    float loopPitchAtZeroThrottle = 1.0f;
    float loopPitchAtMaxThrottle = 1.0f;
    // Pitch units per frame.
    float pitchInterpolationSpeed = 1.0f;
    float loopVolumeAtMinThrottle = 0.0f;
    float loopVolumeAtMaxThrottle = 1.0f;
    engine::AnimationCurve throttleBasedVolumeCurve;
    float startStingerDelay = 0.0f;
    std::vector<Utilities::RandomizedClipPool> startStingerClipPools;
    float stopStingerDelay = 0.0f;
    std::vector<Utilities::RandomizedClipPool> stopStingerClipPools;

    void Reflect(engine::FieldVisitor& v) override;
    void OnAfterLoad() override;
    bool CanResumeFromVirtualized() const override { return true; }
    int NumAudioSources() const override { return 3; }
    std::vector<std::string> AudioSourceNames() const override { return {"Thruster Start", "Thruster Stop", "Thruster Loop"}; }
    bool SupportsArbitraryParameters() const override { return false; }
    std::vector<AudioEventParameter> RequiredParameters() const override {
        // The 10 is a literal, so changing maxThrottleValue does not change it.
        return {AudioEventParameter(ThrottleSpeedParameterName, 0, 0, 10)};
    }
    void UpdateImplementation(AudioEventContext& context) override;
    void PlayImplementation(AudioEventContext& context, float duration) override;
    void PauseImplementation(AudioEventContext& context) override;
    void UnPauseImplementation(AudioEventContext& context) override;
    void StopImplementation(AudioEventContext&) override {}
    void ResumeFromVirtualizedImplementation(AudioEventContext& context) override;

private:
    float LoopConfigVolume() const;
    // The empty check keeps entry 0 from being read out of an empty list; 1 is used instead.
    float BasePitch() const { return audioSourceConfigs.empty() ? 1.0f : audioSourceConfigs[0].pitch; }
};

} // namespace KestrumGames::Audio::EventTypes
