#pragma once
// The plain footstep and landing player of the ape's model: raw clips, played once at a point
// from animation events of clips blended in at more than half.
#include "engine/core/Behaviour.h"
#include "engine/core/Ref.h"

#include <vector>

namespace engine {
class Transform;
}
namespace engine::audio {
class AudioClip;
}
namespace engine::render {
struct AnimationEvent;
}

namespace Orvane::Audio {

class PlayerSoundController : public engine::Behaviour {
    ENGINE_COMPONENT(PlayerSoundController)
public:
    engine::Ref<engine::audio::AudioClip> LandingAudioClip;
    std::vector<engine::Ref<engine::audio::AudioClip>> FootstepAudioClips;
    float FootstepAudioVolume = 0.5f;
    // Where the sounds play; this object when unset.
    engine::Ref<engine::Transform> audioPosition;

    void OnFootstep(const engine::render::AnimationEvent& event);
    void OnLand(const engine::render::AnimationEvent& event);

    void Reflect(engine::FieldVisitor& v) override;
    void Methods(engine::MethodList& m) override;

private:
    void playAt(engine::audio::AudioClip* clip) const;
};

} // namespace Orvane::Audio
