#pragma once
// Plays animation clips on the bound object (an object, or any component of it, such
// as its animator): each evaluated frame every active clip is sampled at its local time
// (wrapped as the clip wraps) and the values are blended by the clips' weights. Where the
// weights add up to less than one (an ease-in from nothing), the rest is the value the
// property had when the track first animated it.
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
    std::unique_ptr<PlayableBehaviour> CreateTrackMixer(PlayableGraph&, GameObject*, int) const override;
};

} // namespace engine::render
