#pragma once
// Sounds the ape's animation clips call for by event: footsteps and climbing grabs (each with
// a repeat cool-down), climbing releases, hammer swings and the pooping sound.
#include "engine/core/Behaviour.h"
#include "engine/core/Ref.h"

#include <memory>

namespace KestrumGames::Audio {
class AudioEvent;
class AudioEventInstance;
} // namespace KestrumGames::Audio
namespace engine::render {
struct AnimationEvent;
}

namespace Orvane::Audio {

class PlayerAnimationSfxPlayer : public engine::Behaviour {
    ENGINE_COMPONENT(PlayerAnimationSfxPlayer)
public:
    using Event = engine::Ref<KestrumGames::Audio::AudioEvent>;
    using Instance = std::shared_ptr<KestrumGames::Audio::AudioEventInstance>;

    float footstepRepeatCooldown = 0.1f;
    float climbGrabRepeatCooldown = 0.1f;
    Event footstepSound, tutorialFootstepSound, climbGrabSound, climbReleaseSound, hammerSwingSound,
        poopingAnimationSound;

    void OnFootstep();
    // Ignored from a clip blended in at less than half.
    void OnClimbGrab(const engine::render::AnimationEvent& event);
    void OnClimbRelease();
    void OnHammerSwing();
    void OnPoopAnimation();

    void Reflect(engine::FieldVisitor& v) override;
    void Methods(engine::MethodList& m) override;

protected:
    void Start() override;
    void OnDestroy() override;

private:
    static Instance instanceOf(const Event& event, engine::GameObject* on);
    static void play(const Instance& instance);
    Instance footstepSoundInstance, climbGrabSoundInstance, climbReleaseSoundInstance, hammerSwingSoundInstance;
    float lastFootstepTime = 0.0f;
    float lastClimbGrabTime = 0.0f;
};

} // namespace Orvane::Audio
