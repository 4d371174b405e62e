/*
 * Declares the plainest event type, which drives a single source and adds one setting of its own
 * to the base event.
 */
#pragma once
// The source's own configured clip, optionally from a random point. Ends when it falls silent.
#include "framework/audio/AudioEvent.h"

namespace KestrumGames::Audio::EventTypes {

class SimpleAudioEvent : public AudioEvent {
    ENGINE_ASSET(SimpleAudioEvent)
public:
    // Used at the start of a play, and again when a loop is resumed after more than one clip
    // length; otherwise such a resume begins at 0.
    bool randomizeStartPoint = false;

    void Reflect(engine::FieldVisitor& v) override;
    bool CanResumeFromVirtualized() const override { return false; }
    int NumAudioSources() const override { return 1; }
    bool SupportsArbitraryParameters() const override { return true; }
    void PlayImplementation(AudioEventContext& context, float duration) override;
    void PauseImplementation(AudioEventContext& context) override;
    void UnPauseImplementation(AudioEventContext& context) override;
    void StopImplementation(AudioEventContext& context) override;
    void ResumeFromVirtualizedImplementation(AudioEventContext& context) override;
};

} // namespace KestrumGames::Audio::EventTypes
