#pragma once
// Shows the bound object while any of the track's clips is active. When the graph goes
// (the director stops), `postPlaybackState` decides what the object is left as.
#include "engine/render/timeline/TimelineAsset.h"

namespace engine::render {

enum class ActivationPostPlaybackState { Active = 0, Inactive = 1, Revert = 2, LeaveAsIs = 3 };

class ActivationPlayableAsset : public PlayableAsset {
public:
    std::unique_ptr<PlayableBehaviour> CreatePlayable(PlayableGraph&, GameObject*) override { return nullptr; }
};

class ActivationTrack : public TrackAsset {
    ENGINE_TIMELINE_TRACK(ActivationTrack)
public:
    ActivationPostPlaybackState postPlaybackState = ActivationPostPlaybackState::Revert;

    void Reflect(FieldVisitor& v) override;
    std::unique_ptr<PlayableAsset> CreateClipAsset() const override { return std::make_unique<ActivationPlayableAsset>(); }
    std::unique_ptr<PlayableBehaviour> CreateTrackMixer(PlayableGraph&, GameObject*, int) const override;
};

} // namespace engine::render
