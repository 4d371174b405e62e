/*
 * Start turns the configured events into sound instances bound to this object, the animation
 * handlers replay those instances, and OnDestroy releases them. The pooping sound is the
 * exception, since it is fired straight from its event. The footstep and climb-grab handlers share
 * one pattern: they compare the game time with the last accepted call and drop calls that come too
 * soon.
 */
#include "game/audio/PlayerAnimationSfxPlayer.h"

#include "engine/core/FieldCodecs.h"
#include "engine/core/Methods.h"
#include "engine/core/Time.h"
#include "engine/render/animation/AnimationClip.h"
#include "framework/audio/AudioEvent.h"
#include "framework/audio/AudioEventContext.h"
#include "game/session/FrontEndSeams.h"

namespace Orvane::Audio {

// Returns null for an unset event, which play() skips, so a sound left empty in the settings is
// just silent.
PlayerAnimationSfxPlayer::Instance PlayerAnimationSfxPlayer::instanceOf(const Event& event, engine::GameObject* on) {
    return event.IsAlive() ? event->CreateAudioEventInstance(on) : nullptr;
}

void PlayerAnimationSfxPlayer::Reflect(engine::FieldVisitor& v) {
    v("footstepRepeatCooldown", footstepRepeatCooldown);
    v("climbGrabRepeatCooldown", climbGrabRepeatCooldown);
    v("footstepSound", footstepSound);
    v("tutorialFootstepSound", tutorialFootstepSound);
    v("climbGrabSound", climbGrabSound);
    v("climbReleaseSound", climbReleaseSound);
    v("hammerSwingSound", hammerSwingSound);
    v("poopingAnimationSound", poopingAnimationSound);
}

// Binds the handlers to the names by which they are called, so these strings have to stay in step
// with the names used in the clips' events.
void PlayerAnimationSfxPlayer::Methods(engine::MethodList& m) {
    Behaviour::Methods(m);
    m("OnFootstep", &PlayerAnimationSfxPlayer::OnFootstep);
    m("OnClimbGrab", &PlayerAnimationSfxPlayer::OnClimbGrab);
    m("OnClimbRelease", &PlayerAnimationSfxPlayer::OnClimbRelease);
    m("OnHammerSwing", &PlayerAnimationSfxPlayer::OnHammerSwing);
    m("OnPoopAnimation", &PlayerAnimationSfxPlayer::OnPoopAnimation);
}

void PlayerAnimationSfxPlayer::Start() {
    // Chosen once here: a tutorial that begins later does not change the footstep. Without a
    // tutorial sound the normal one is used, even in the tutorial.
    const bool tutorial = Session::TutorialSeam::Running() && tutorialFootstepSound.IsAlive();
    footstepSoundInstance = instanceOf(tutorial ? tutorialFootstepSound : footstepSound, gameObject());
    climbGrabSoundInstance = instanceOf(climbGrabSound, gameObject());
    climbReleaseSoundInstance = instanceOf(climbReleaseSound, gameObject());
    hammerSwingSoundInstance = instanceOf(hammerSwingSound, gameObject());
}

void PlayerAnimationSfxPlayer::OnDestroy() {
    for (Instance* i : {&footstepSoundInstance, &climbGrabSoundInstance, &climbReleaseSoundInstance,
                        &hammerSwingSoundInstance}) {
        if (*i) (*i)->Release();
        i->reset();
    }
}

void PlayerAnimationSfxPlayer::play(const Instance& instance) {
    if (instance) instance->Play();
}

void PlayerAnimationSfxPlayer::OnFootstep() {
    const float now = engine::Time::time();
    // With the 0.1 s default, a step at 2.00 plays and one at 2.06 is dropped. The dropped step
    // leaves lastFootstepTime at 2.00, so one at 2.11 plays again.
    if (now - lastFootstepTime <= footstepRepeatCooldown) return;
    lastFootstepTime = now;
    play(footstepSoundInstance);
}

void PlayerAnimationSfxPlayer::OnClimbGrab(const engine::render::AnimationEvent& event) {
    // Tested before the cool-down, so a grab from a faint clip does not use up the cool-down of
    // the clip that dominates. A weight of exactly 0.5 passes.
    if (event.weight < 0.5f) return;
    const float now = engine::Time::time();
    if (now - lastClimbGrabTime <= climbGrabRepeatCooldown) return;
    lastClimbGrabTime = now;
    play(climbGrabSoundInstance);
}

void PlayerAnimationSfxPlayer::OnClimbRelease() { play(climbReleaseSoundInstance); }
void PlayerAnimationSfxPlayer::OnHammerSwing() { play(hammerSwingSoundInstance); }

void PlayerAnimationSfxPlayer::OnPoopAnimation() {
    // Played as a one-shot with no instance kept, so OnDestroy has nothing to release for it and
    // the event has to be checked on each call.
    if (poopingAnimationSound.IsAlive()) poopingAnimationSound->PlayOneShot(gameObject());
}

} // namespace Orvane::Audio
