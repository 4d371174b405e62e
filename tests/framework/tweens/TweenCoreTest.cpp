/*
 * Checks how single tweens advance in time and how the manager keeps its lists of them. Play
 * enters a tween in the list for its update type; it leaves when it finishes, is stopped or
 * completed, or loses the object it depends on. Most tests step in frames of 0.125 s, which a
 * float holds exactly, so clocks and positions can be worked out frame by frame. The rest covers
 * delayed actions, a missing or second manager and a world that starts without one.
 */
#include "engine/core/Behaviour.h"
#include "engine/base/Exceptions.h"
#include "engine/core/Scene.h"
#include "engine/core/World.h"
#include "tests/framework/tweens/TweenTestSupport.h"
#include "tests/support/ScopedRegistries.h"

#include <gtest/gtest.h>

#include <stdexcept>

using namespace KestrumGames::Tweens;
using engine::GameObject;
using engine::Vector3;
using X = TweenExtensions;

namespace {

class TweenCore : public tween_tests::TweenWorld {
protected:
    // x from 0 to 10, linear.
    std::shared_ptr<TransformTween> MoveX(float duration, float delay = 0.0f) {
        // The goal is fixed at 10, but the start is wherever the target stands, so a test that
        // runs another move puts the target back to 0 first.
        auto t = X::SetEase(X::TweenPosX(target, 10.0f, duration), Ease::Linear);
        X::SetDelay(t, delay);
        X::SetOnUpdate(t, Record("update"));
        X::SetOnComplete(t, Record("complete"));
        return t;
    }
    float x() const { return target->position().x; }
};

} // namespace

TEST_F(TweenCore, DelayThenDurationFrameByFrame) {
    target->SetPosition({0, 0, 0});
    auto t = MoveX(1.0f, 0.5f);
    X::SetOnPlay(t, Record("play"));
    t->Play(true);
    // onPlay runs inside Play and does not wait for the delay.
    EXPECT_EQ(Events(), "play");
    EXPECT_FLOAT_EQ(x(), 0.0f);
    EXPECT_EQ(manager->updateTweens.size(), 1u);

    // 0.125 s frames: nothing until the clock reaches the delay.
    const std::vector<std::pair<float, std::string>> frames = {
        {0.0f, ""}, {0.0f, ""}, {0.0f, ""}, {0.0f, "update"},          // 0.125 … 0.5
        {1.25f, "update"}, {2.5f, "update"}, {3.75f, "update"}, {5.0f, "update"},
        {6.25f, "update"}, {7.5f, "update"}, {8.75f, "update"},
        {10.0f, "update complete"},                                     // 1.5
    };
    for (size_t i = 0; i < frames.size(); ++i) {
        Step();
        EXPECT_FLOAT_EQ(x(), frames[i].first) << "frame " << i + 1;
        EXPECT_EQ(Events(), frames[i].second) << "frame " << i + 1;
    }
    EXPECT_TRUE(manager->updateTweens.empty());
    EXPECT_TRUE(t->IsActive()) << "finishing by ticking leaves the tween active";
    Step(3);
    EXPECT_EQ(Events(), "");

    // Completing afterwards applies the end again and runs onComplete again.
    target->SetPosition({4, 0, 0});
    t->Complete(true, true);
    EXPECT_FLOAT_EQ(x(), 10.0f);
    EXPECT_EQ(Events(), "complete");
    EXPECT_FALSE(t->IsActive());
}

TEST_F(TweenCore, TimeScalesOfTheTweenAndTheEngine) {
    auto fast = MoveX(1.0f);
    fast->InternalSetTimeScale(2.0f);
    fast->Play(true);
    // At scale 2 a step counts as 0.25 s: three make 0.75 and x = 7.5, the fourth completes the 1
    // s duration.
    Step(3);
    EXPECT_FLOAT_EQ(x(), 7.5f);
    Step();
    EXPECT_FLOAT_EQ(x(), 10.0f);
    EXPECT_EQ(Events(), "update update update update complete");

    // Engine time scale 0 freezes tweens and delayed actions.
    target->SetPosition({0, 0, 0});
    auto frozen = MoveX(1.0f);
    frozen->Play(true);
    bool ran = false;
    TweenUtils::DelayedAction([&] { ran = true; }, target->gameObject(), 0.25f);
    engine::Time::SetTimeScale(0.0f);
    // A whole second of frames, enough to finish both the move and the 0.25 s action if the clock
    // were running.
    Step(8);
    EXPECT_FLOAT_EQ(frozen->Time(), 0.0f);
    EXPECT_FALSE(ran);
    engine::Time::SetTimeScale(1.0f);
    // 0.375 s on the released clock: past the action's 0.25 s, and 10 × 0.375 = 3.75 for the move.
    Step(3);
    EXPECT_TRUE(ran);
    EXPECT_FLOAT_EQ(x(), 3.75f);
}

TEST_F(TweenCore, LoopsCompleteEveryLapAndRepeatTheDelayOnlyWhenAsked) {
    struct LoopCase {
        bool loopDelay;
        std::vector<int> completeFrames; // frames of 0.125 s
    };
    // delay 1, duration 2: first lap ends at 3 s; then every 2 s, or every 3 s with the delay.
    for (const LoopCase& c : {LoopCase{false, {24, 40, 56}}, LoopCase{true, {24, 48}}}) {
        auto t = X::SetLoop(X::SetDelay(X::SetDuration(TweenUtils::CreateTween(), 2.0f), 1.0f), true, c.loopDelay);
        std::vector<int> completes;
        // The callback captures this counter by reference and the loop below counts with it, so a
        // completion records the frame it happened in.
        int frame = 0;
        X::SetOnComplete(t, [&] { completes.push_back(frame); });
        t->Play(true);
        for (frame = 1; frame <= 60; ++frame) Step();
        EXPECT_EQ(completes, c.completeFrames) << "loop delay " << c.loopDelay;
        EXPECT_EQ(manager->updateTweens.size(), 1u);
        // Has to come before the next case, since the callback refers to locals of this loop body.
        t->Stop(false, true);
        EXPECT_TRUE(manager->updateTweens.empty());
    }
}

TEST_F(TweenCore, ALoopingTweenWithoutLapLengthEnds) {
    for (bool loopDelay : {false, true}) {
        auto t = X::SetLoop(TweenUtils::CreateTween(), true, loopDelay);
        // Either way a repeated lap would take no time. Without loopDelay the 0.25 s wait counts
        // just once, before the first lap; with it the delay is part of the lap, but none is set.
        // Repeating such a lap would not move the clock forward, so the tween completes once and
        // leaves the list.
        if (!loopDelay) X::SetDelay(t, 0.25f); // Duration 0: no lap without the delay
        X::SetOnComplete(t, Record("complete"));
        t->Play(true);
        Step(3);
        EXPECT_EQ(Events(), "complete") << loopDelay;
        EXPECT_TRUE(manager->updateTweens.empty()) << loopDelay;
    }
}

TEST_F(TweenCore, ZeroDurationAppliesTheEndValue) {
    target->SetPosition({0, 0, 0});
    auto t = MoveX(0.0f);
    t->Play(true);
    EXPECT_FLOAT_EQ(x(), 10.0f);
    // With no duration the eased fraction is 1 even at time 0 and with a linear ease, which is why
    // Play already puts x at 10. onUpdate and onComplete still wait for the first step.
    EXPECT_FLOAT_EQ(t->EvaluateEase(0.0f), 1.0f);
    Step();
    EXPECT_EQ(Events(), "update complete");
    EXPECT_FLOAT_EQ(x(), 10.0f);
}

TEST_F(TweenCore, ADestroyedLinkDropsTheTweenQuietly) {
    // This object is not moved by the tween; the link alone makes the tween depend on it.
    auto* other = GameObject::Create("Other");
    auto t = X::SetDuration(TweenUtils::CreateTween(), 1.0f);
    X::SetOnUpdate(t, Record("update"));
    X::SetOnComplete(t, Record("complete"));
    X::SetLink(t, other);
    t->Play(true);
    Step(2);
    EXPECT_EQ(Events(), "update update");
    engine::Object::Destroy(other);
    Step(); // destruction takes effect at the end of this frame
    EXPECT_EQ(Events(), "update");
    Step();
    EXPECT_EQ(Events(), "") << "dropped without onUpdate or onComplete";
    EXPECT_TRUE(manager->updateTweens.empty());
}

TEST_F(TweenCore, ADestroyedTargetIsNeverTouched) {
    auto* moving = GameObject::Create("Moving");
    auto t = X::SetEase(X::TweenPosX(moving->transform(), 10.0f, 1.0f), Ease::Linear);
    t->Play(true);
    // No SetLink call is made in this test: losing the object it moves is enough to take the tween
    // out of the list.
    engine::Object::Destroy(moving);
    Step(2);
    EXPECT_TRUE(manager->updateTweens.empty());
    t->Complete(true, true); // the target is gone: applies nothing, raises nothing
}

TEST_F(TweenCore, PauseStopAndComplete) {
    auto t = MoveX(1.0f);
    X::SetOnPause(t, Record("pause"));
    t->Play(true);
    Step(2);
    t->Pause(true);
    EXPECT_EQ(Events(), "update update pause");
    // Without the pause these steps would have brought x to 7.5.
    Step(4);
    EXPECT_FLOAT_EQ(x(), 2.5f) << "paused: not advanced";
    EXPECT_EQ(manager->updateTweens.size(), 1u) << "paused: not removed";
    t->Pause(false);
    Step();
    EXPECT_FLOAT_EQ(x(), 3.75f) << "resumes where it stopped";

    t->Stop(false, true);
    EXPECT_FLOAT_EQ(x(), 3.75f) << "stop without completing freezes the pose";
    EXPECT_TRUE(manager->updateTweens.empty());
    Events();

    // The callbacks flag matters just for the Complete cases. Stop with completion is expected to
    // run onComplete as well.
    struct EndCase {
        bool viaStop;
        bool callbacks;
        const char* expected;
    };
    for (const EndCase& c : {EndCase{false, false, ""}, EndCase{false, true, "complete"}, EndCase{true, true, "complete"}}) {
        target->SetPosition({0, 0, 0});
        auto u = MoveX(1.0f);
        u->Play(true);
        Step();
        // Drops the step's "update", so the comparison below sees just what the ending call
        // records.
        Events();
        if (c.viaStop)
            u->Stop(true, true);
        else
            u->Complete(c.callbacks, true);
        EXPECT_FLOAT_EQ(x(), 10.0f);
        EXPECT_EQ(Events(), c.expected);
        EXPECT_TRUE(manager->updateTweens.empty());
    }
}

// Play adds an entry without looking for an existing one, and both entries drive the same clock. A
// step therefore counts as 0.25 s and gives x = 2.5; four steps make eight updates, the last of
// which reaches the 1 s duration and completes once.
TEST_F(TweenCore, ATweenPlayedTwiceWithRegistrationAdvancesTwicePerPass) {
    auto t = MoveX(1.0f);
    t->Play(true);
    t->Play(true);
    EXPECT_EQ(manager->updateTweens.size(), 2u);
    Step();
    EXPECT_FLOAT_EQ(x(), 2.5f);
    Step(3);
    EXPECT_EQ(Events(), "update update update update update update update update complete");
    EXPECT_TRUE(manager->updateTweens.size() == 1u) << "the second entry ticks once more after the end";
    Step();
    EXPECT_TRUE(manager->updateTweens.empty());
}

TEST_F(TweenCore, EachUpdateTypeHasItsOwnStep) {
    // Reads the late tween's clock from an ordinary Update, which shows whether the late list has
    // already run in that frame.
    struct Probe : engine::Behaviour {
        std::shared_ptr<Tween> late;
        std::vector<float> seen;
        void Update() override { seen.push_back(late->Time()); }
    };
    auto fixed = X::SetUpdate(X::SetDuration(TweenUtils::CreateTween(), 10.0f), Tween::UpdateType::FixedUpdate);
    auto late = X::SetUpdate(X::SetDuration(TweenUtils::CreateTween(), 10.0f), Tween::UpdateType::LateUpdate);
    fixed->Play(true);
    late->Play(true);
    EXPECT_EQ(manager->fixedUpdateTweens.size(), 1u);
    EXPECT_EQ(manager->lateUpdateTweens.size(), 1u);
    auto* probe = GameObject::Create("Probe")->AddComponent<Probe>();
    probe->late = late;

    Frame(0.25f); // two fixed steps of 0.125 s
    EXPECT_FLOAT_EQ(fixed->Time(), 0.25f);
    EXPECT_FLOAT_EQ(late->Time(), 0.25f);
    Frame(0.125f);
    EXPECT_FLOAT_EQ(fixed->Time(), 0.375f);
    // An ASSERT, because the index below needs two entries. In the second frame the probe still
    // reads 0.25, while the late tween ends that frame at 0.375.
    ASSERT_EQ(probe->seen.size(), 2u);
    EXPECT_FLOAT_EQ(probe->seen[1], 0.25f) << "the late list runs after the other updates";
}

TEST_F(TweenCore, CallbacksMayRegisterAndStopTweensDuringAPass) {
    auto second = X::SetOnUpdate(X::SetDuration(TweenUtils::CreateTween(), 1.0f), Record("second"));
    auto first = X::SetOnComplete(X::SetDuration(TweenUtils::CreateTween(), 0.125f), [&] { second->Play(true); });
    first->Play(true);
    Step();
    EXPECT_EQ(Events(), "second") << "registered during the pass, advanced in the same pass";
    EXPECT_EQ(manager->updateTweens.size(), 1u);

    auto victim = X::SetOnUpdate(X::SetDuration(TweenUtils::CreateTween(), 1.0f), Record("victim"));
    auto killer = X::SetOnUpdate(X::SetDuration(TweenUtils::CreateTween(), 1.0f), [&] { victim->Stop(false, true); });
    // The order matters: killer is ahead of victim in the list, so it stops victim before its turn
    // in the same pass. Played the other way round, victim would record one update first.
    killer->Play(true);
    victim->Play(true);
    Step();
    EXPECT_EQ(Events(), "second");
    // What remains is second, still within its 1 s, and killer; stopping victim did not disturb
    // either entry.
    EXPECT_EQ(manager->updateTweens.size(), 2u);
}

TEST_F(TweenCore, AnExceptionFromACallbackStillRemovesWhatFinished) {
    auto done = X::SetDuration(TweenUtils::CreateTween(), 0.125f);
    auto thrower = X::SetOnUpdate(X::SetDuration(TweenUtils::CreateTween(), 1.0f), [] { throw std::runtime_error("boom"); });
    // Played first, so it has already finished when the next tween throws in the same pass. Its
    // removal must not depend on the pass reaching its end.
    done->Play(true);
    thrower->Play(true);
    Step();
    EXPECT_EQ(log.Count(engine::LogType::Exception), 1u);
    // The throwing tween stays registered and the exception goes to the log instead of out of
    // Step. ASSERT guards the index that follows.
    ASSERT_EQ(manager->updateTweens.size(), 1u);
    EXPECT_EQ(manager->updateTweens[0], thrower);
}

TEST_F(TweenCore, WithoutAManagerPlayAppliesTheStartAndNothingAdvances) {
    engine::Object::Destroy(manager->gameObject());
    // Destruction takes effect at the end of a frame, so one has to pass before the manager is
    // expected to be gone.
    Step();
    ASSERT_EQ(TweenManager::Inst(), nullptr);
    auto t = X::TweenPosX(target, 5.0f, 1.0f); // Unset: the end at once
    X::SetOnPlay(t, Record("play"));
    t->Play(true);
    EXPECT_EQ(Events(), "play");
    EXPECT_FLOAT_EQ(x(), 5.0f);
    Step(10);
    EXPECT_FLOAT_EQ(t->Time(), 0.0f);
    bool ran = false;
    // Even a delay of 0 needs a manager to run the action, so it is dropped without an error.
    TweenUtils::DelayedAction([&] { ran = true; }, target->gameObject(), 0.0f);
    Step(2);
    EXPECT_FALSE(ran);
}

TEST_F(TweenCore, ASecondManagerDestroysItself) {
    // Held through a Ref, so the test can ask whether the object is destroyed after it has gone.
    engine::Ref<GameObject> second = GameObject::Create("Second");
    second->AddComponent<TweenManager>();
    EXPECT_TRUE(log.Contains(engine::LogType::Error,
                             "Cannot have two TweenManager instances, destroying the new one and leaving original instance"));
    Step();
    EXPECT_TRUE(second.IsDestroyed());
    EXPECT_EQ(TweenManager::Inst(), manager);
    // Inst() returns null afterwards, although this test has not destroyed the first manager.
    TweenManager::RunOnStart();
    EXPECT_EQ(TweenManager::Inst(), nullptr);
}

TEST_F(TweenCore, DelayedActions) {
    std::vector<std::string> ran;
    auto* caller = GameObject::Create("Caller");
    auto* doomed = GameObject::Create("Doomed");
    // A delay of 0 means the next frame, not at once: the list is still empty after these calls.
    manager->DelayedAction([&] { ran.push_back("next frame"); }, caller, 0.0f);
    manager->DelayedAction([&] { ran.push_back("half"); }, caller, 0.5f);
    manager->DelayedAction([&] { ran.push_back("doomed"); }, doomed, 0.5f);
    // The caller serves two ends here: its name goes into the error message, and its destruction
    // cancels the action. The throw at 0.25 s must not keep "half" from running at 0.5 s.
    manager->DelayedAction([] { throw engine::InvalidOperationException("bad"); }, caller, 0.25f);
    EXPECT_TRUE(ran.empty());
    engine::Object::Destroy(doomed);
    Step();
    EXPECT_EQ(ran, std::vector<std::string>{"next frame"});
    Step();
    EXPECT_TRUE(log.Contains(engine::LogType::Error, "Exception calling delayed function on object Caller after time 0.25"));
    EXPECT_EQ(log.Count(engine::LogType::Exception), 1u);
    Step(2);
    EXPECT_EQ(ran, (std::vector<std::string>{"next frame", "half"}));
    // Runs on to 1 s, long after "doomed" was due at 0.5 s. The one error counted is still that of
    // the throwing action.
    Step(4);
    EXPECT_EQ(log.Count(engine::LogType::Error), 1u) << "a destroyed caller cancels silently";
}

namespace {
// Built on the plain fixture, because TweenWorld creates a manager in its constructor and would
// hide whether the startup does.
class TweenStartup : public testkit::WorldFixture {
protected:
    testkit::ScopedSceneRegistry scenes;
};
} // namespace

TEST_F(TweenStartup, AWorldWithoutAManagerInItsFirstSceneGetsAPersistentOne) {
    RegisterTweensTypes();
    // The scene's function adds nothing, so the manager found after Start cannot come from the
    // scene.
    engine::SceneRegistry::Register("scenes/Plain.scene.json", [](engine::World&, engine::Scene&) {});
    ASSERT_TRUE(world.Start("scenes/Plain.scene.json"));
    auto* manager = TweenManager::Inst();
    ASSERT_NE(manager, nullptr);
    EXPECT_EQ(manager->gameObject()->name(), "TweenManager");
    auto t = TweenExtensions::SetDuration(TweenUtils::CreateTween(), 0.5f);
    t->Play(true);
    // 0.75 s, enough for the 0.5 s tween to finish and leave the list.
    world.StepFrames(3, 0.25f);
    EXPECT_TRUE(manager->updateTweens.empty()) << "it advances tweens";
}
