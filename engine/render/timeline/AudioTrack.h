#pragma once
// Plays sound clips through the bound audio source (or the source on the bound object)
// while the timeline plays: a clip starts at its local time when it becomes active, at
// its volume times its weight, and stops when it ends, the director pauses or stops.
// Scrubbing plays nothing.
#include "engine/audio/AudioClip.h"
#include "engine/core/Ref.h"
#include "engine/render/timeline/TimelineAsset.h"

namespace engine::render {

class AudioPlayableAsset : public PlayableAsset {
public:
    Ref<audio::AudioClip> clip;
    float volume = 1.0f;
    bool loop = false;
    void Reflect(FieldVisitor& v) override;
    ClipCaps clipCaps() const override { return ClipCaps::Blending | ClipCaps::ClipIn | ClipCaps::Looping; }
    std::unique_ptr<PlayableBehaviour> CreatePlayable(PlayableGraph&, GameObject*) override;
};

class AudioTrack : public TrackAsset {
    ENGINE_TIMELINE_TRACK(AudioTrack)
public:
    std::unique_ptr<PlayableAsset> CreateClipAsset() const override { return std::make_unique<AudioPlayableAsset>(); }
};

} // namespace engine::render
