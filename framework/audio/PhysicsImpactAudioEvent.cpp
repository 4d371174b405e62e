/*
 * Plays one clip per impact as a one-shot on source 0. PlayImplementation reads the velocity
 * parameter, finds the matching pool, takes a clip index by the selection pattern and scales the
 * volume by the loudness curve. The sequential indices and shuffle orders live in the playback's
 * context, where entry k belongs to pool k of the asset, so both lists must keep the same order.
 */
#include "framework/audio/PhysicsImpactAudioEvent.h"

#include "engine/core/FieldCodecs.h"

#include "engine/audio/AudioSource.h"
#include "engine/base/Exceptions.h"
#include "engine/math/Random.h"

#include <string>

namespace KestrumGames::Audio::EventTypes {

void AudioClipPool::Reflect(engine::FieldVisitor& v) {
    v("velocityThreshold", velocityThreshold);
    v("audioClipPool", audioClipPool);
}

PhysicsImpactAudioEventContext::PhysicsImpactAudioEventContext(const std::vector<AudioClipPool>& pools)
    : nextSequentialPlayIndices(pools.size(), 0) {
    for (const auto& p : pools) shuffledIndexPools.emplace_back(static_cast<int>(p.audioClipPool.size()));
}

void PhysicsImpactAudioEvent::Reflect(engine::FieldVisitor& v) {
    AudioEvent::Reflect(v);
    v("volumeRandomizeAmount", volumeRandomizeAmount);
    v("pitchRandomizeAmount", pitchRandomizeAmount);
    v("impactLoudnessCurve", impactLoudnessCurve);
    v("clipSelectionPattern", clipSelectionPattern);
    v("audioClipPools", audioClipPools);
}

void PhysicsImpactAudioEvent::PlayImplementation(AudioEventContext& context, float) {
    auto* s = context.Source(0);
    if (!s) return;
    auto* sub = context.GetSubclassContext<PhysicsImpactAudioEventContext>(audioClipPools);
    if (!sub) return;
    auto found = context.ParameterValues.find(kVelocityParameter);
    // A missing parameter counts as velocity 0, which passes only a negative threshold.
    const float velocity = found == context.ParameterValues.end() ? 0.0f : found->second;
    // Stays -1, and nothing plays, when no threshold is below the velocity. The scan runs to the
    // end, so the last match in list order wins: with thresholds 0, 5 and 10, a velocity of 7
    // gives k = 1 and exactly 5 gives k = 0.
    int k = -1;
    for (size_t i = 0; i < audioClipPools.size(); ++i)
        if (audioClipPools[i].velocityThreshold < velocity) k = static_cast<int>(i);
    // The pools of the context were sized when it was made; an edited asset may differ.
    if (k < 0 || static_cast<size_t>(k) >= sub->nextSequentialPlayIndices.size()) return;
    const auto& clips = audioClipPools[static_cast<size_t>(k)].audioClipPool;
    if (clips.empty()) return;

    const float loudness = impactLoudnessCurve.Evaluate(velocity);
    // The share taken off the loudness: r = 0.2 at loudness 0.5 plays at 0.4.
    const float r = engine::Random::Range(0.0f, volumeRandomizeAmount);
    const float basePitch = audioSourceConfigs.empty() ? 1.0f : audioSourceConfigs[0].pitch;
    // Starts from the configured pitch, not the source's current one, so offsets of successive
    // impacts do not add up.
    s->pitch = basePitch + engine::Random::Range(-pitchRandomizeAmount, pitchRandomizeAmount);

    const int count = static_cast<int>(clips.size());
    int index = 0;
    auto& seq = sub->nextSequentialPlayIndices[static_cast<size_t>(k)];
    auto& shuffle = sub->shuffledIndexPools[static_cast<size_t>(k)];
    switch (clipSelectionPattern) {
    case ClipSelectionPattern::Sequential:
        // The modulo keeps a stored index valid if the clip list has shrunk. With 3 clips and seq
        // = 2, clip 2 plays and 0 is stored.
        index = seq % count;
        seq = (index + 1) % count;
        break;
    case ClipSelectionPattern::Random: index = engine::Random::Range(0, count); break;
    case ClipSelectionPattern::Shuffle:
        // The dealt index is used directly on clips, so the permutation must have exactly count
        // entries.
        if (shuffle.PoolSize() != count) shuffle.Resize(count);
        index = shuffle.GetNext();
        break;
    default:
        throw engine::InvalidOperationException("Unknown clip selection pattern " +
                                                std::to_string(static_cast<int>(clipSelectionPattern)));
    }
    s->PlayOneShot(clips[static_cast<size_t>(index)].Get(), loudness * (1.0f - r));
}

void PhysicsImpactAudioEvent::PauseImplementation(AudioEventContext& context) {
    if (auto* s = context.Source(0)) s->Pause();
}

void PhysicsImpactAudioEvent::UnPauseImplementation(AudioEventContext& context) {
    if (auto* s = context.Source(0)) s->UnPause();
}

void PhysicsImpactAudioEvent::StopImplementation(AudioEventContext& context) {
    if (auto* s = context.Source(0)) s->Stop();
}

void PhysicsImpactAudioEvent::ResumeFromVirtualizedImplementation(AudioEventContext& context) {
    if (auto* s = context.Source(0)) {
        s->Play();
        s->SetTime(context.CurrentPlaybackTime());
    }
}

} // namespace KestrumGames::Audio::EventTypes
