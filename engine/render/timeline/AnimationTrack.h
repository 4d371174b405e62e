#pragma once
// Plays animation clips on the bound object (an object, or any component of it, such
// as its animator): each evaluated frame the clip with the largest weight is sampled at
// its local time (wrapped as the clip wraps). Clips cross-fade by their ease: the one
// weighing more takes over.
#include "engine/core/Ref.h"
#include "engine/render/animation/AnimationClip.h"
#include "engine/render/timeline/TimelineAsset.h"

namespace engine::render {

class AnimationPlayableAsset : public PlayableAsset {
public:
    Ref<AnimationClip> clip;
    void Reflect(FieldVisitor& v) override;
    ClipCaps clipCaps() const override { return ClipCaps::Blending | ClipCaps::ClipIn | ClipCaps::Looping; }
    std::unique_ptr<PlayableBehaviour> CreatePlayable(PlayableGraph&, GameObject*) override;
};

class AnimationTrack : public TrackAsset {
    ENGINE_TIMELINE_TRACK(AnimationTrack)
public:
    std::unique_ptr<PlayableAsset> CreateClipAsset() const override { return std::make_unique<AnimationPlayableAsset>(); }
    std::unique_ptr<PlayableBehaviour> CreateTrackMixer(PlayableGraph&, GameObject*, int) override;
};

} // namespace engine::render
