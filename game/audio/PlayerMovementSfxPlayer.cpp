/*
 * Spawned creates the sound instances, Render compares the controller's current movement state
 * with the flags saved on the previous render, and Despawned releases the instances. Most sounds
 * play on the frame in which a state begins; the wall slide is also stopped when its state ends.
 * The jump flag works differently: it stays set until the ape lands or starts to climb or slide.
 */
#include "game/audio/PlayerMovementSfxPlayer.h"

#include "engine/core/FieldCodecs.h"
#include "engine/kcc/CharacterController.h"
#include "framework/audio/AudioEvent.h"
#include "framework/audio/AudioEventContext.h"
#include "game/audio/VocalizationEmitter.h"
#include "game/audio/VocalizationSo.h"
#include "game/player/PlayerController.h"
#include "game/session/FrontEndSeams.h"

namespace Orvane::Audio {

PlayerMovementSfxPlayer::Instance PlayerMovementSfxPlayer::instanceOf(const Event& event, engine::GameObject* on) {
    return event.IsAlive() ? event->CreateAudioEventInstance(on) : nullptr;
}

void PlayerMovementSfxPlayer::Reflect(engine::FieldVisitor& v) {
    NetworkBehaviour::Reflect(v);
    v("playerController", playerController);
    v("vocalizationEmitter", vocalizationEmitter);
    v("gruntVocalization", gruntVocalization);
    v("jumpSound", jumpSound);
    v("playerLandedSound", playerLandedSound);
    v("tutorialPlayerLandedSound", tutorialPlayerLandedSound);
    v("climbStartSound", climbStartSound);
    v("overheadClimbStartSound", overheadClimbStartSound);
    v("wallSlideSound", wallSlideSound);
}

void PlayerMovementSfxPlayer::Spawned() {
    jumpSoundInstance = instanceOf(jumpSound, gameObject());
    climbStartSoundInstance = instanceOf(climbStartSound, gameObject());
    overheadClimbStartSoundInstance = instanceOf(overheadClimbStartSound, gameObject());
    wallSlideSoundInstance = instanceOf(wallSlideSound, gameObject());
    // Decided once per spawn. The normal landing sound also serves the tutorial when no tutorial
    // sound is set.
    const bool tutorial = Session::TutorialSeam::Running() && tutorialPlayerLandedSound.IsAlive();
    playerLandedSoundInstance = instanceOf(tutorial ? tutorialPlayerLandedSound : playerLandedSound, gameObject());
}

void PlayerMovementSfxPlayer::Despawned(engine::net::NetworkRunner* runner, bool hasState) {
    for (Instance* i : {&jumpSoundInstance, &playerLandedSoundInstance, &climbStartSoundInstance,
                        &overheadClimbStartSoundInstance, &wallSlideSoundInstance}) {
        if (*i) (*i)->Release();
        i->reset();
    }
    // The base class is called last, after this class has let go of its own instances.
    NetworkBehaviour::Despawned(runner, hasState);
}

void PlayerMovementSfxPlayer::play(const Instance& instance) {
    if (instance) instance->Play();
}

void PlayerMovementSfxPlayer::grunt() {
    // Does nothing without an emitter; the jump or landing sound that follows still plays.
    if (auto* emitter = vocalizationEmitter.Get()) emitter->PlayVocalization(gruntVocalization.Get());
}

void PlayerMovementSfxPlayer::Render() {
    const ::Player::PlayerController* pc = playerController.Get();
    // Until the controller is spawned and has its motor there is no state to read. Returning here
    // leaves the saved flags as they were, so the next valid render compares against the last
    // state seen.
    if (!pc || !pc->IsValid() || !pc->CharacterMotor.IsAlive()) return;
    const engine::kcc::CharacterController& motor = *pc->CharacterMotor;
    const bool grounded = motor.FixedData().IsGrounded;
    const bool climbing = pc->IsClimbing();
    const bool overhead = pc->IsOverheadClimbing();
    const bool sliding = pc->IsWallSliding();

    // HasJumped may stay true over several renders; wasJumping lets only the first one sound. It
    // is not cleared when HasJumped drops, but by one of the transitions below.
    if (motor.FixedData().HasJumped && !wasJumping) {
        grunt();
        play(jumpSoundInstance);
        wasJumping = true;
    }
    // wasGrounded starts as true, so an ape that spawns standing makes no landing sound, while one
    // that spawns in the air sounds when it touches down.
    if (grounded && !wasGrounded) {
        grunt();
        play(playerLandedSoundInstance);
        wasJumping = false;
    }
    // Grabbing a surface ends the jump without a landing, so the flag is cleared here too;
    // otherwise a jump off the wall would be silent.
    if (climbing && !wasClimbing) {
        play(climbStartSoundInstance);
        wasJumping = false;
    }
    if (overhead && !wasOverheadClimbing) {
        play(overheadClimbStartSoundInstance);
        wasJumping = false;
    }
    if (sliding && !wasWallSliding) {
        play(wallSlideSoundInstance);
        // The instance is tested here because Stop is called on it directly, not through play(),
        // which does its own null check.
        wasJumping = false;
    } else if (!sliding && wasWallSliding && wallSlideSoundInstance) {
        wallSlideSoundInstance->Stop();
    }
    // Saved after all comparisons, since each test above needs the value from the previous render.
    wasGrounded = grounded;
    wasClimbing = climbing;
    wasOverheadClimbing = overhead;
    wasWallSliding = sliding;
}

} // namespace Orvane::Audio
