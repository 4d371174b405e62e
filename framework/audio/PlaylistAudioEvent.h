#pragma once
// Tracks from a pool, one after another with a gap; a stop fades the track out, or lets it
// play out when less than the fade-out time is left. The track clock of each playback is
// kept in its own context, so two playbacks of one playlist do not disturb each other;
// the pool's order is the asset's, shared by both.
#include "engine/core/AnimationCurve.h"
#include "framework/audio/AudioEvent.h"
#include "framework/audio/AudioEventContext.h"
#include "framework/audio/RandomizedClipPool.h"

namespace KestrumGames::Audio::EventTypes {

class PlaylistAudioEventContext : public AudioEventSubclassContext {
public:
    float playbackTimeAtLastTrackChange = 0.0f;
    float secondsPausedOnCurrentTrack = 0.0f;
    bool shouldAllowPlayOut = false;
};

class PlaylistAudioEvent : public AudioEvent {
    ENGINE_ASSET(PlaylistAudioEvent)
public:
    Utilities::RandomizedClipPool playlist;
    float secondsBetweenClips = 1.0f;
    float fadeOutTime = 0.0f;
    engine::AnimationCurve fadeOutCurve = engine::AnimationCurve::Linear(0, 1, 1, 0);

    void Reflect(engine::FieldVisitor& v) override;
    void OnAfterLoad() override { playlist.Initialize(); }
    bool CanResumeFromVirtualized() const override { return true; }
    int NumAudioSources() const override { return 1; }
    bool SupportsArbitraryParameters() const override { return false; }
    void UpdateImplementation(AudioEventContext& context) override;
    void PlayImplementation(AudioEventContext& context, float duration) override;
    void PauseImplementation(AudioEventContext& context) override;
    void UnPauseImplementation(AudioEventContext& context) override;
    void StopImplementation(AudioEventContext& context) override;
    void ResumeFromVirtualizedImplementation(AudioEventContext& context) override;

    float CurrentTrackPlaybackTime(AudioEventContext& context);

private:
    void NextTrack(AudioEventContext& context, PlaylistAudioEventContext& state);
    float BaseVolume() const { return audioSourceConfigs.empty() ? 1.0f : audioSourceConfigs[0].volume; }
};

} // namespace KestrumGames::Audio::EventTypes
