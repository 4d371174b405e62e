// The avatar's effects: timed task pulses frame by frame on a manual clock, the hand effects
// that follow the held item, the speed streaks, and the ape's own events reaching its effects.
#include "engine/core/GameObject.h"
#include "engine/render/effects/ParticleSystem.h"
#include "game/mission/ItemDefinitions.h"
#include "game/mission/TaskConfigs.h"
#include "game/player/PlayerAnimatorEventRelay.h"
#include "game/player/PlayerFxController.h"
#include "game/player/PlayerRegistration.h"
#include "game/player/PlayerVitalsController.h"
#include "tests/game/player/ApeArena.h"
#include "tests/support/WorldFixture.h"

#include <gtest/gtest.h>

#include <string>

namespace player_fx_test {

using Orvane::Player::PlayerFxController;
using engine::render::ParticleSystem;

// The object is switched off before the component is added, so that playOnAwake is already false
// when it wakes. With an emission rate of 0 no particle appears by itself, and looping keeps a
// started system playing until something stops it, which is what the isPlaying checks rely on.
ParticleSystem* Particles(const char* name) {
    auto* go = engine::GameObject::Create(name);
    go->SetActive(false); // wakes below, not playing
    auto* ps = go->AddComponent<ParticleSystem>();
    ps->main.playOnAwake = false;
    ps->main.loop = true;
    ps->emission.rateOverTime = 0;
    go->SetActive(true);
    return ps;
}

// One controller with one pulse config, where the config's two events write letters into trace.
// The frame step is 0.25 s, so at 2 pulses a second a steady pulse falls on every second frame and
// each expected string can be read as a timeline.
class PulseTest : public testkit::WorldFixture {
protected:
    PulseTest() {
        Orvane::Player::RegisterPlayerTypes();
        fx = engine::GameObject::Create("Ape")->AddComponent<PlayerFxController>();
        task = engine::Asset::CreateInstance<TimerTaskSO>();
        pulse = Particles("Pulse");
        end = Particles("End");
        PlayerFxController::PulseEffectConfig c;
        c.TimerConfig = task;
        c.Duration = 2;
        c.BasePulsesPerSecond = 2;
        c.ParticleSystems = {pulse};
        c.EndParticleSystems = {end};
        fx->pulseEffectConfigs = {c};
        // The listeners are added through config(), the element the controller holds, and not to
        // the local c, which is gone when the constructor ends.
        config().OnPulse.AddListener(engine::Unowned([this] { trace += "p"; }));
        config().OnEndPulse.AddListener(engine::Unowned([this] { trace += "E"; }));
        Frame(kDt);
    }
    PlayerFxController::PulseEffectConfig& config() { return fx->pulseEffectConfigs[0]; }
    // One letter per frame: "p" on a pulse, "E" at the end, "." otherwise.
    std::string Run(int frames) {
        // The trace is emptied before each frame, so a frame without events gives a dot and one
        // with two events would give two letters, making the string longer than expected.
        std::string out;
        for (int i = 0; i < frames; ++i) {
            trace.clear();
            Frame(kDt);
            out += trace.empty() ? "." : trace;
        }
        return out;
    }
    static constexpr float kDt = 0.25f;
    PlayerFxController* fx = nullptr;
    TimerTaskSO* task = nullptr;
    ParticleSystem* pulse = nullptr;
    ParticleSystem* end = nullptr;
    std::string trace;
};

TEST_F(PulseTest, PulsesFollowTheirCurveUntilTheTaskTimeIsUp) {
    struct Case {
        const char* name;
        engine::AnimationCurve curve;
        float timeRemaining;
        const char* frames;
    };
    // With a duration of 2 s and 0.25 s frames the steady case lasts 8 frames, with pulses on
    // frames 2, 4 and 6 and the end alone on frame 8. Given 3 s it lasts 12 frames: the extra
    // second stays silent for 4 frames and the first pulse falls on frame 6. The linear curve
    // scales the rate from 2 x 0.5 = 1 up to 2 x 2 = 4 a second, so its first pulse is a frame
    // later than the steady one.
    const Case cases[] = {
        // Two a second: every other frame.
        {"steady", engine::AnimationCurve::Constant(0, 1, 1), 2, ".p.p.p.E"},
        // Joining half-way, the first pulse is due at once.
        {"joined late", engine::AnimationCurve::Constant(0, 1, 1), 1, "p.pE"},
        // Longer than its duration: it lasts the time remaining.
        {"longer than its duration", engine::AnimationCurve::Constant(0, 1, 1), 3, ".....p.p.p.E"},
        {"a rate of 0 pauses", engine::AnimationCurve::Constant(0, 1, 0), 2, ".......E"},
        {"speeding up", engine::AnimationCurve::Linear(0, 0.5f, 1, 2), 2, "..p.p.pE"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        config().PulseFrequencyCurve = c.curve;
        fx->NotifyTimerTask(task, c.timeRemaining);
        ASSERT_TRUE(fx->HasTimerTask(task));
        EXPECT_FLOAT_EQ(fx->TimerTaskTimeLeft(task), c.timeRemaining);
        // The length of the expected string sets how many frames run, so the E must fall on
        // exactly the last one, and the task must be gone right after it.
        EXPECT_EQ(Run(static_cast<int>(std::string(c.frames).size())), c.frames);
        EXPECT_FALSE(fx->HasTimerTask(task));
        EXPECT_TRUE(end->isPlaying()) << "the end burst";
        // The end system loops, so left playing it would satisfy the next case's check without a
        // new burst.
        end->Stop(true, engine::render::ParticleSystemStopBehavior::StopEmittingAndClear);
    }
}

TEST_F(PulseTest, RenotifyingReplacesAndRemovingEndsWithoutTheEndEffects) {
    config().PulseFrequencyCurve = engine::AnimationCurve::Constant(0, 1, 1);
    fx->NotifyTimerTask(task, 2);
    // Three frames use up 0.75 s, so 1.25 s would be left. The second notify must bring that back
    // to 2 in the one active entry and not add another beside it.
    Run(3);
    fx->NotifyTimerTask(task, 2);
    EXPECT_EQ(fx->ActivePulseEffects().size(), 1u);
    EXPECT_FLOAT_EQ(fx->TimerTaskTimeLeft(task), 2);
    fx->RemoveTimerTask(task);
    // Ten frames are 2.5 s, longer than the task had left, so a pulse or end event that survived
    // the removal would show up here.
    EXPECT_EQ(Run(10), "..........");
    EXPECT_FALSE(end->isPlaying());

    // Unknown tasks and configs without pulse particles start nothing.
    fx->NotifyTimerTask(engine::Asset::CreateInstance<TimerTaskSO>(), 2);
    fx->NotifyTimerTask(nullptr, 2);
    // The end particles stay in the config, which shows that an empty list of pulse particles is
    // enough to keep the task from starting.
    config().ParticleSystems.clear();
    fx->NotifyTimerTask(task, 2);
    EXPECT_TRUE(fx->ActivePulseEffects().empty());
}

TEST_F(PulseTest, GroundedOnlyPulsesWaitForTheApeButTheEndStillShakes) {
    // No ape to stand on: nothing is played, the end event still comes.
    config().PulseFrequencyCurve = engine::AnimationCurve::Constant(0, 1, 1);
    // The fixture's object carries no player component. The same 1 s task gives "p.pE" when
    // GroundedOnly is off; here both pulses are held back and the E remains.
    config().GroundedOnly = true;
    fx->NotifyTimerTask(task, 1);
    EXPECT_EQ(Run(4), "...E");
    EXPECT_FALSE(pulse->isPlaying());
    EXPECT_FALSE(end->isPlaying());
}

TEST_F(PulseTest, HandEffectsFollowTheHeldItem) {
    auto* welder = engine::Asset::CreateInstance<PickupableSO>();
    auto* extinguisher = engine::Asset::CreateInstance<PickupableSO>();
    ParticleSystem* sparks = Particles("Sparks");
    ParticleSystem* mist = Particles("Mist");
    ParticleSystem* empty = Particles("EmptyHand");
    // The entry with a null item is the one for an empty hand, so null is a value to be matched
    // here and not a missing config.
    fx->handEffectConfigs = {{welder, {sparks}}, {extinguisher, {mist}}, {nullptr, {empty}}};
    struct Case {
        const PickupableSO* held;
        bool sparks, mist, empty;
    };
    // The rows run in order on one controller, so each also checks that the previous item's effect
    // stops. The fourth item is in no config and must leave all three quiet, unlike the null after
    // it.
    const Case cases[] = {
        {welder, true, false, false},
        {welder, true, false, false}, // still playing, not restarted
        {extinguisher, false, true, false},
        {engine::Asset::CreateInstance<PickupableSO>(), false, false, false},
        {nullptr, false, false, true},
    };
    for (const Case& c : cases) {
        fx->NotifyHandFx(c.held);
        EXPECT_EQ(sparks->isEmitting(), c.sparks);
        EXPECT_EQ(mist->isEmitting(), c.mist);
        EXPECT_EQ(empty->isEmitting(), c.empty);
    }
}

TEST_F(PulseTest, SpeedStreaksShowAboveTwelve) {
    ParticleSystem* streaks = Particles("Streaks");
    fx->SpeedFx = streaks;
    struct Case {
        float speed;
        int emitted;
        float alpha;
    };
    // The limit itself shows nothing: at exactly 12 no particle comes and the white start colour
    // keeps its alpha of 1. Just above it one particle comes at alpha 0.9, and by 12.5 the alpha
    // is 1. Clearing the particles and resetting both colours makes each row independent of the
    // one before.
    for (const Case& c : {Case{12, 0, 1}, Case{12.001f, 1, 0.9f}, Case{12.5f, 1, 1}, Case{30, 1, 1}}) {
        streaks->Clear();
        fx->SpeedColor.a = 1;
        streaks->main.startColor = engine::Color::white;
        fx->ShowSpeed(c.speed);
        EXPECT_EQ(streaks->particleCount(), c.emitted) << c.speed;
        EXPECT_NEAR(streaks->main.startColor.color.a, c.alpha, 1e-3f) << c.speed;
    }
}

TEST(PlayerFx, TheApesEventsReachItsEffects) {
    player_test::ApeArena a(1);
    ::Player::PlayerController* ape = a.Spawn(0, {0, 0, -10});
    ASSERT_NE(ape, nullptr);
    a.c.Step(5);
    // A failed ASSERT inside this lambda leaves the lambda and not the test, which is enough
    // because nothing follows it.
    a.c.In(0, [&] {
        auto* fx = ape->GetComponent<PlayerFxController>();
        ASSERT_NE(fx, nullptr);
        ASSERT_EQ(fx->healedParticleSystems.size(), 1u);
        ParticleSystem* healed = fx->healedParticleSystems[0].Get();
        ASSERT_NE(healed, nullptr);
        ape->VitalsController->OnHealedEffects.Invoke();
        EXPECT_TRUE(healed->isPlaying());

        engine::GameObject* sleep = nullptr;
        // The search must include inactive children, since the object it looks for starts switched
        // off.
        for (engine::Transform* t : ape->GetComponentsInChildren<engine::Transform>(true))
            if (t->gameObject()->name() == "Sleep") sleep = t->gameObject();
        ASSERT_NE(sleep, nullptr);
        EXPECT_FALSE(sleep->activeSelf());
        ape->VitalsController->OnSleepingChangedRender.Invoke(true);
        EXPECT_TRUE(sleep->activeSelf());
        ape->VitalsController->OnSleepingChangedRender.Invoke(false);
        EXPECT_FALSE(sleep->activeSelf());

        ape->TeleportFxPlayed.Invoke();
        bool eaten = false;
        // The listener refers to a local variable, so the relay has to be called while this scope
        // is still open.
        fx->OnPlayEatingFxTrigger.AddListener(engine::Unowned([&] { eaten = true; }));
        auto* relay = ape->GetComponentInChildren<Orvane::Player::PlayerAnimatorEventRelay>();
        ASSERT_NE(relay, nullptr);
        relay->OnPlayEatingFx();
        EXPECT_TRUE(eaten) << "the model's eating event goes through the relay";
        EXPECT_TRUE(fx->SpeedFx.IsAlive());
        EXPECT_EQ(fx->handEffectConfigs.size(), 2u);
    });
}

} // namespace player_fx_test
