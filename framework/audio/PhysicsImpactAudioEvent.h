/*
 * Declares an event that answers an impact with one clip from a list of velocity-graded pools, and
 * the state each playback needs for it. The asset holds the pools and tuning values, which a play
 * only reads; the context holds the selection state, which a play advances.
 */
#pragma once
// A clip chosen by impact velocity ("physicsImpactVelocity"): the last pool whose threshold
// lies strictly below the velocity; loudness follows the velocity. The selection state is
// per playback context (per instance, or per voice for one-shots).
#include "engine/audio/AudioClip.h"
#include "engine/core/AnimationCurve.h"
#include "framework/audio/AudioEvent.h"
#include "framework/audio/AudioEventContext.h"
#include "framework/audio/RandomizedClipPool.h"

#include <cstdint>
#include <vector>

namespace KestrumGames::Audio::EventTypes {

enum class ClipSelectionPattern : std::int32_t { Sequential = 0, Random = 1, Shuffle = 2 };

struct AudioClipPool {
    // An exclusive lower bound: a pool at 0 is not chosen for a velocity of 0.
    float velocityThreshold = 0.0f;
    std::vector<engine::Ref<engine::audio::AudioClip>> audioClipPool;
    void Reflect(engine::FieldVisitor& v);
};

class PhysicsImpactAudioEventContext : public AudioEventSubclassContext {
public:
    explicit PhysicsImpactAudioEventContext(const std::vector<AudioClipPool>& pools);
    // Index of the clip to play next in each pool, used by the Sequential pattern only.
    std::vector<int> nextSequentialPlayIndices;
    std::vector<Utilities::ShuffledIndexPool> shuffledIndexPools;
};

class PhysicsImpactAudioEvent : public AudioEvent {
    ENGINE_ASSET(PhysicsImpactAudioEvent)
public:
    static constexpr const char* kVelocityParameter = "physicsImpactVelocity";

    // The largest fraction taken off the loudness; 0.2 leaves between 80 and 100 percent.
    float volumeRandomizeAmount = 0.0f;
    // An offset in both directions; 0.1 around a pitch of 1 gives 0.9 to 1.1.
    float pitchRandomizeAmount = 0.0f;
    // Maps velocity to volume; by default 15 gives 0.5 and 30 gives 1.
    engine::AnimationCurve impactLoudnessCurve = engine::AnimationCurve::Linear(0, 0, 30, 1);
    ClipSelectionPattern clipSelectionPattern = ClipSelectionPattern::Sequential;
    std::vector<AudioClipPool> audioClipPools;

    void Reflect(engine::FieldVisitor& v) override;
    bool CanResumeFromVirtualized() const override { return false; }
    int NumAudioSources() const override { return 1; }
    bool SupportsArbitraryParameters() const override { return false; }
    std::vector<AudioEventParameter> RequiredParameters() const override {
        return {AudioEventParameter(kVelocityParameter, 0, 0, 30)};
    }
    void PlayImplementation(AudioEventContext& context, float duration) override;
    void PauseImplementation(AudioEventContext& context) override;
    void UnPauseImplementation(AudioEventContext& context) override;
    void StopImplementation(AudioEventContext& context) override;
    void ResumeFromVirtualizedImplementation(AudioEventContext& context) override;
};

} // namespace KestrumGames::Audio::EventTypes
