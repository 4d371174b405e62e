/*
 * Declares an event whose list of clip pools sets its size: one pool means one layer and one
 * source.
 */
#pragma once
// One pooled clip per layer, all started at once, layer i on source i.
#include "framework/audio/AudioEvent.h"
#include "framework/audio/RandomizedClipPool.h"

#include <vector>

namespace KestrumGames::Audio::EventTypes {

class OneShotLayeredAudioEvent : public AudioEvent {
    ENGINE_ASSET(OneShotLayeredAudioEvent)
public:
    std::vector<Utilities::RandomizedClipPool> clipPools;

    void Reflect(engine::FieldVisitor& v) override;
    // Prepares each pool after loading, before a playback draws clips from it.
    void OnAfterLoad() override;
    bool CanResumeFromVirtualized() const override { return false; }
    // Derived from the list, so adding a pool also raises the number of sources the event asks for
    // and the range that pause, unpause and stop cover.
    int NumAudioSources() const override { return static_cast<int>(clipPools.size()); }
    std::vector<std::string> AudioSourceNames() const override;
    bool SupportsArbitraryParameters() const override { return false; }
    void PlayImplementation(AudioEventContext& context, float duration) override;
    void PauseImplementation(AudioEventContext& context) override;
    void UnPauseImplementation(AudioEventContext& context) override;
    void StopImplementation(AudioEventContext& context) override;
    void ResumeFromVirtualizedImplementation(AudioEventContext& context) override;
};

} // namespace KestrumGames::Audio::EventTypes
