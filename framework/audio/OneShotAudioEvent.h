/*
 * Declares an event whose only data of its own is the clip pool; it keeps no state per playback
 * and adds no per-frame update.
 */
#pragma once
// A clip from a pool, with random volume and pitch, as an overlapping one-shot on source 0.
#include "framework/audio/AudioEvent.h"
#include "framework/audio/RandomizedClipPool.h"

namespace KestrumGames::Audio::EventTypes {

class OneShotAudioEvent : public AudioEvent {
    ENGINE_ASSET(OneShotAudioEvent)
public:
    Utilities::RandomizedClipPool clipPool;

    void Reflect(engine::FieldVisitor& v) override;
    // The pool is prepared once the asset's fields are loaded, before a playback draws a clip from
    // it.
    void OnAfterLoad() override { clipPool.Initialize(); }
    bool CanResumeFromVirtualized() const override { return false; }
    // Must cover the highest index the implementation uses, which is source 0.
    int NumAudioSources() const override { return 1; }
    bool SupportsArbitraryParameters() const override { return false; }
    void PlayImplementation(AudioEventContext& context, float duration) override;
    void PauseImplementation(AudioEventContext& context) override;
    void UnPauseImplementation(AudioEventContext& context) override;
    void StopImplementation(AudioEventContext& context) override;
    void ResumeFromVirtualizedImplementation(AudioEventContext& context) override;
};

} // namespace KestrumGames::Audio::EventTypes
