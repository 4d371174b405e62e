// The ape's animation-event sounds: the repeat cool-downs of footsteps and climbing grabs, the
// blend weight a grab needs, and the events reaching the player by name from a clip.
#include "engine/core/GameObject.h"
#include "engine/render/animation/AnimationEvents.h"
#include "engine/audio/AudioSource.h"
#include "game/audio/PlayerAnimationSfxPlayer.h"
#include "game/audio/PlayerSoundController.h"
#include "game/audio/Registration.h"
#include "tests/framework/audio/AudioTestFixture.h"

#include <algorithm>

namespace animation_sfx_test {

using audio_test::RecordingEvent;
using engine::render::AnimationEvent;
using Orvane::Audio::PlayerAnimationSfxPlayer;

// Puts the component under test on a model with four recording events, so a test reads what was
// requested from each event's call log instead of listening to voices. The cool-downs run on game
// time and carry over between the steps of one test, so a case compares counts before and after
// itself.
class PlayerAnimationSfxTest : public audio_test::AudioFixture {
protected:
    PlayerAnimationSfxTest() {
        Orvane::Audio::RegisterGameAudioTypes();
        footstep = Event(1, 4);
        grab = Event(2, 4);
        release = Event(3, 4);
        poop = Event(4, 4);
        StartManager();
        // Created inactive, so the four sounds are assigned before the component wakes.
        auto* go = engine::GameObject::Create("Model", false);
        sfx = go->AddComponent<PlayerAnimationSfxPlayer>();
        sfx->footstepSound = footstep;
        sfx->climbGrabSound = grab;
        sfx->climbReleaseSound = release;
        sfx->poopingAnimationSound = poop;
        go->SetActive(true);
        Frames(10); // past the first cool-down from time 0
    }
    static int Plays(const RecordingEvent* e) { return static_cast<int>(std::count(e->calls.begin(), e->calls.end(), "Play")); }
    RecordingEvent *footstep = nullptr, *grab = nullptr, *release = nullptr, *poop = nullptr;
    PlayerAnimationSfxPlayer* sfx = nullptr;
};

TEST_F(PlayerAnimationSfxTest, RepeatsWithinTheCooldownAreDropped) {
    struct Case {
        float gap;
        int plays;
    };
    // A second call after 0.05 s is dropped and leaves one play. After 0.15 s it passes and gives
    // two, so the cool-down lies between these gaps.
    for (const Case& c : {Case{0.05f, 1}, Case{0.15f, 2}}) {
        const int before = Plays(footstep), grabsBefore = Plays(grab);
        AnimationEvent e;
        sfx->OnFootstep();
        sfx->OnClimbGrab(e);
        Frame(c.gap);
        sfx->OnFootstep();
        sfx->OnClimbGrab(e);
        EXPECT_EQ(Plays(footstep) - before, c.plays) << c.gap;
        EXPECT_EQ(Plays(grab) - grabsBefore, c.plays) << c.gap;
        // A full second outlasts the cool-down, otherwise the next case would lose its first call.
        Frame(1);
    }
}

TEST_F(PlayerAnimationSfxTest, AGrabNeedsHalfTheBlendAndEventsArriveByName) {
    auto* model = sfx->gameObject();
    // The limit is inclusive: 0.49 stays silent and 0.5 already plays.
    for (auto [weight, plays] : {std::pair{0.49f, 0}, std::pair{0.5f, 1}, std::pair{1.0f, 1}}) {
        const int before = Plays(grab);
        AnimationEvent e(0, "OnClimbGrab");
        e.weight = weight;
        // True means that a receiver took the event, not that it made a sound: the 0.49 case
        // returns true as well.
        EXPECT_TRUE(engine::render::FireAnimationEvent(*model, e, nullptr));
        EXPECT_EQ(Plays(grab) - before, plays) << weight;
        Frame(1);
    }
    for (const char* name : {"OnFootstep", "OnClimbRelease", "OnHammerSwing", "OnPoopAnimation"})
        EXPECT_TRUE(engine::render::FireAnimationEvent(*model, AnimationEvent(0, name), nullptr)) << name;
    EXPECT_EQ(Plays(footstep), 1);
    EXPECT_EQ(Plays(release), 1);
    Frame();
    EXPECT_EQ(Plays(poop), 1) << "a one-shot";
}

TEST_F(PlayerAnimationSfxTest, ThePlainPlayerNeedsMoreThanHalfTheBlend) {
    auto* sounds = sfx->gameObject()->AddComponent<Orvane::Audio::PlayerSoundController>();
    sounds->FootstepAudioClips = {Clip(0.1f, "Step")};
    sounds->LandingAudioClip = Clip(0.1f, "Land");
    // A played clip appears as an extra AudioSource in the scene, so the count above the idle
    // level is the number of sounds.
    auto sources = [] { return engine::FindObjectsOfType<engine::audio::AudioSource>().size(); };
    const size_t idle = sources();
    // Here the limit is exclusive, unlike that of the grab: 0.5 is silent and 0.51 plays.
    for (const char* name : {"OnFootstep", "OnLand"})
        for (auto [weight, plays] : {std::pair{0.5f, 0u}, std::pair{0.51f, 1u}}) {
            AnimationEvent e(0, name);
            e.weight = weight;
            EXPECT_TRUE(engine::render::FireAnimationEvent(*sounds->gameObject(), e, nullptr));
            EXPECT_EQ(sources() - idle, plays) << name << " at " << weight;
            Frames(20); // the one-shot source goes
            // An assertion, because a source left over would be counted as a sound of the next
            // case.
            ASSERT_EQ(sources(), idle);
        }
    sounds->FootstepAudioClips.clear();
    AnimationEvent e(0, "OnFootstep");
    sounds->OnFootstep(e);
    EXPECT_EQ(sources(), idle) << "no clips, no sound";
}

} // namespace animation_sfx_test
