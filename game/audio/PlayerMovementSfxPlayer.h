#pragma once
// The ape's movement sounds on every peer, from its movement state at render time: jumps and
// landings (with a grunt), climb and overhead-climb starts, and the wall-slide loop.
#include "engine/core/Ref.h"
#include "engine/net/NetworkBehaviour.h"

#include <memory>

namespace KestrumGames::Audio {
class AudioEvent;
class AudioEventInstance;
} // namespace KestrumGames::Audio
namespace Player {
class PlayerController;
}

namespace Orvane::Audio {

class VocalizationEmitter;
class VocalizationSo;

class PlayerMovementSfxPlayer : public engine::net::NetworkBehaviour {
    ENGINE_COMPONENT(PlayerMovementSfxPlayer)
public:
    using Event = engine::Ref<KestrumGames::Audio::AudioEvent>;
    using Instance = std::shared_ptr<KestrumGames::Audio::AudioEventInstance>;

    engine::Ref<::Player::PlayerController> playerController;
    engine::Ref<VocalizationEmitter> vocalizationEmitter;
    engine::Ref<VocalizationSo> gruntVocalization;
    Event jumpSound, playerLandedSound, tutorialPlayerLandedSound, climbStartSound, overheadClimbStartSound,
        wallSlideSound;

    void Reflect(engine::FieldVisitor& v) override;
    void Spawned() override;
    void Despawned(engine::net::NetworkRunner* runner, bool hasState) override;
    void Render() override;

private:
    void grunt();
    static Instance instanceOf(const Event& event, engine::GameObject* on);
    static void play(const Instance& instance);

    Instance jumpSoundInstance, playerLandedSoundInstance, climbStartSoundInstance, overheadClimbStartSoundInstance,
        wallSlideSoundInstance;
    bool wasJumping = false;
    bool wasGrounded = true;
    bool wasClimbing = false;
    bool wasOverheadClimbing = false;
    bool wasWallSliding = false;
};

} // namespace Orvane::Audio
