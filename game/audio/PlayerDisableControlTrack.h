#pragma once
// A timeline track that switches the player's own controls (the Player action map) off
// while any of its clips is active. All-or-nothing per track: overlapping clips disable
// once and enable once, after the last one. Stopping or destroying the timeline mid-clip
// gives the controls back. Failures to switch the map are logged, never thrown.
#include "engine/render/timeline/TimelineAsset.h"

#include <memory>
#include <string>

namespace Orvane::Audio {

class PlayerDisableControlBehaviour : public engine::render::PlayableBehaviour {
public:
    std::string description = "Player Control Disabled"; // for authors only
    void Reflect(engine::FieldVisitor& v);
};

class PlayerDisableControlClip : public engine::render::PlayableAsset {
public:
    PlayerDisableControlBehaviour template_;
    void Reflect(engine::FieldVisitor& v) override;
    std::unique_ptr<engine::render::PlayableBehaviour> CreatePlayable(engine::render::PlayableGraph&,
                                                                      engine::GameObject*) override;
};

class PlayerDisableControlMixerBehaviour : public engine::render::PlayableBehaviour {
public:
    bool hasDisabledControls = false;
    // A failure is logged once until a switch succeeds again, not every frame a clip is on.
    bool failureLogged = false;
    void ProcessFrame(engine::render::Playable& playable, const engine::render::FrameData& frame,
                      engine::Object* playerData) override;
    void OnPlayableDestroy(engine::render::Playable& playable) override;

private:
    void SetControlsEnabled(bool enabled);
};

class PlayerDisableControlTrack : public engine::render::TrackAsset {
    ENGINE_TIMELINE_TRACK(PlayerDisableControlTrack)
public:
    std::unique_ptr<engine::render::PlayableAsset> CreateClipAsset() const override {
        return std::make_unique<PlayerDisableControlClip>();
    }
    std::unique_ptr<engine::render::PlayableBehaviour> CreateTrackMixer(engine::render::PlayableGraph&,
                                                                        engine::GameObject*, int) const override {
        return std::make_unique<PlayerDisableControlMixerBehaviour>();
    }
};

} // namespace Orvane::Audio
