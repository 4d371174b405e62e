#pragma once
// A timeline track whose clips play an audio event for the length of the clip. Sounds
// follow playback only: scrubbing neither starts nor stops them. A clip that does not
// stop on its end lets the sound run on while the timeline plays on; stopping or pausing
// the timeline stops it. The instance is released when the timeline's graph goes.
#include "engine/core/Ref.h"
#include "engine/core/Transform.h"
#include "engine/render/timeline/TimelineAsset.h"
#include "framework/audio/AudioEvent.h"
#include "framework/audio/AudioEventContext.h"

#include <memory>

namespace Orvane::Audio {

class AudioEventPlayableBehaviour : public engine::render::PlayableBehaviour {
public:
    engine::Transform* TargetTransform = nullptr;
    std::shared_ptr<KestrumGames::Audio::AudioEventInstance> Instance;
    bool StopOnClipEnd = false;
    bool isPlaying = false;

    void OnBehaviourPlay(engine::render::Playable& playable, const engine::render::FrameData& frame) override;
    void OnBehaviourPause(engine::render::Playable& playable, const engine::render::FrameData& frame) override;
    void OnPlayableDestroy(engine::render::Playable& playable) override;
};

class AudioEventClip : public engine::render::PlayableAsset {
public:
    engine::render::ExposedReference<engine::Transform> target;
    engine::Ref<KestrumGames::Audio::AudioEvent> audioEvent;
    bool stopOnClipEnd = false;

    void Reflect(engine::FieldVisitor& v) override;
    // Without an event the clip warns once here and does nothing.
    std::unique_ptr<engine::render::PlayableBehaviour> CreatePlayable(engine::render::PlayableGraph& graph,
                                                                      engine::GameObject* owner) override;
};

class AudioEventTrack : public engine::render::TrackAsset {
    ENGINE_TIMELINE_TRACK(AudioEventTrack)
public:
    std::unique_ptr<engine::render::PlayableAsset> CreateClipAsset() const override {
        return std::make_unique<AudioEventClip>();
    }
};

} // namespace Orvane::Audio
