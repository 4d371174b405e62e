/*
 * Checks the order of callbacks and the target's position while sequences of tweens play. The
 * tests build a sequence from timed gaps, linear moves and recorded callbacks, play it, then
 * advance it in frames that are mostly 0.125 s long. What the callbacks record collects in one
 * list that Events() returns and clears, so an expectation covers just what happened since the
 * call before it. Several tests turn on what happens inside Play itself, before the first frame.
 */
#include "tests/framework/tweens/TweenTestSupport.h"

#include <gtest/gtest.h>

using namespace KestrumGames::Tweens;
using engine::GameObject;
using engine::Vector3;
using X = TweenExtensions;

namespace {

class Sequences : public tween_tests::TweenWorld {
protected:
    // Moves nothing, so it shows up just through its length and its two events: Gap(0.25f, "a")
    // records "a.play" and "a.end".
    std::shared_ptr<Tween> Gap(float duration, const std::string& name) {
        auto t = X::SetDuration(TweenUtils::CreateTween(), duration);
        X::SetOnPlay(t, Record(name + ".play"));
        X::SetOnComplete(t, Record(name + ".end"));
        return t;
    }
    // Linear makes the position proportional to elapsed time. An ease has to be set, because a
    // tween without one puts its goal in place at Play.
    std::shared_ptr<TransformTween> MoveX(float to, float duration) {
        return X::SetEase(X::TweenLocalPosX(target, to, duration), Ease::Linear);
    }
    float x() const { return target->localPosition().x; }
};

} // namespace

TEST_F(Sequences, StepsRunInTurnAndTheSequenceCompletesOneStepAfterItsLastChild) {
    auto s = TweenUtils::CreateSequence();
    X::Append(s, Gap(0.25f, "a"));
    X::Append(s, Gap(0.5f, "b"));
    X::AppendCallback(s, Record("callback"));
    X::SetOnComplete(s, Record("sequence.end"));
    // 0.25 + 0.5; the callback adds no time.
    EXPECT_FLOAT_EQ(s->Duration(), 0.75f);

    s->Play(true);
    EXPECT_EQ(Events(), "a.play b.play") << "every step starts inside Play";
    const std::vector<std::string> frames = {
        "",          // 0.125
        "a.end",     // 0.25
        "", "", "",  // 0.375 … 0.625
        "b.end callback", // 0.75: the callback runs once the eased time reaches 0.75
        "sequence.end",   // one step later
        "",
    };
    for (size_t i = 0; i < frames.size(); ++i) {
        Step();
        EXPECT_EQ(Events(), frames[i]) << "frame " << i + 1;
    }
    EXPECT_TRUE(manager->updateTweens.empty());
}

TEST_F(Sequences, LaterStepsReadTheirStartWhenTheSequenceStarts) {
    target->SetLocalPosition({0, 0, 0});
    auto s = TweenUtils::CreateSequence();
    X::Append(s, MoveX(4.0f, 0.5f));
    X::Append(s, MoveX(8.0f, 0.5f));
    s->Play(true);
    // Both steps applied their starting pose in order; the second read x = 0 then.
    EXPECT_FLOAT_EQ(x(), 0.0f);
    // 0.25 s into the first step: half of the way from 0 to 4.
    Step(2);
    EXPECT_FLOAT_EQ(x(), 2.0f);
    // At 0.5 s the first step has reached its goal of 4, but the second begins in the same frame
    // and writes its own start of 0 over it.
    Step(2);
    EXPECT_FLOAT_EQ(x(), 0.0f) << "the second step starts from the start it read at Play";
    // 0.75 s: the second step is half way from 0 to 8, not from 4 to 8.
    Step(2);
    EXPECT_FLOAT_EQ(x(), 4.0f);
    Step(2);
    EXPECT_FLOAT_EQ(x(), 8.0f);
}

TEST_F(Sequences, APrependedCallbackRunsFirstInsidePlay) {
    target->SetLocalPosition({0, 0, 0});
    auto s = TweenUtils::CreateSequence();
    X::Append(s, MoveX(10.0f, 1.0f));
    X::PrependCallback(s, [&] { target->SetLocalPosition({-5, 0, 0}); });
    s->Play(true);
    EXPECT_FLOAT_EQ(x(), -5.0f) << "the tween read its start after the callback moved the object";
    // Half of the 1 s move from -5 to 10: -5 + 15 × 0.5 = 2.5.
    Step(4);
    EXPECT_FLOAT_EQ(x(), 2.5f);
}

TEST_F(Sequences, JoinedTweensStretchTheFirstStepAndStartAtTheirTime) {
    auto s = TweenUtils::CreateSequence();
    // Joining at 0 works on an empty sequence. The first entry then grows to the longest tween
    // joined to it, here from 0.25 to 0.5, so the callback appended afterwards comes at 0.5.
    X::Join(s, Gap(0.25f, "short"), 0.0f);
    X::Join(s, Gap(0.5f, "long"), 0.0f);
    X::AppendCallback(s, Record("callback"));
    s->Play(true);
    EXPECT_FLOAT_EQ(s->sequence[0]->AsTween()->Duration(), 0.5f) << "the zero-length first step is stretched";
    EXPECT_EQ(Events(), "short.play long.play");
    Step(2);
    EXPECT_EQ(Events(), "short.end");
    Step(2);
    EXPECT_EQ(Events(), "callback long.end") << "sequential steps before concurrent entries";

    // A tween joined at 0.25 starts in the step that passes 0.25, its first tick covering
    // the part beyond.
    target->SetLocalPosition({0, 0, 0});
    auto t = TweenUtils::CreateSequence();
    X::Append(t, Gap(0.5f, "base"));
    X::Join(t, MoveX(10.0f, 1.0f), 0.25f);
    t->Play(true);
    Events();
    Step(2);
    EXPECT_FLOAT_EQ(x(), 0.0f);
    // The clock goes from 0.25 to 0.4375, which is 0.1875 s past the join time: 10 × 0.1875 =
    // 1.875.
    Frame(0.1875f);
    EXPECT_NEAR(x(), 1.875f, 1e-5f);
}

TEST_F(Sequences, CompletingHalfWaySnapsEveryChildAndRunsTheMissingCallbacks) {
    auto* other = engine::GameObject::Create("Other")->transform();
    target->SetLocalPosition({0, 0, 0});
    other->SetLocalPosition({0, 0, 0});
    auto s = TweenUtils::CreateSequence();
    X::AppendCallback(s, Record("first"));
    X::Append(s, MoveX(4.0f, 0.5f));
    X::AppendCallback(s, Record("middle"));
    X::Append(s, X::SetOnComplete(MoveX(8.0f, 0.5f), Record("second.end")));
    // This 2 s move outlasts the two 0.5 s steps, so it is an eighth done when Complete is called
    // and has to be snapped to 3 as well.
    X::Join(s, X::SetEase(X::TweenLocalPosY(other, 3.0f, 2.0f), Ease::Linear), 0.0f);
    X::AppendCallback(s, Record("last"));
    X::SetOnComplete(s, Record("sequence.end"));
    s->Play(true);
    Step(2);
    EXPECT_EQ(Events(), "first");

    // With false, the onComplete callbacks "second.end" and "sequence.end" stay silent, while the
    // callback steps still run. "first" is absent because it already ran inside Play.
    s->Complete(false, true);
    EXPECT_FLOAT_EQ(x(), 8.0f);
    EXPECT_FLOAT_EQ(other->localPosition().y, 3.0f);
    EXPECT_EQ(Events(), "middle last") << "callbacks run even without invokeCallbacks";
    EXPECT_TRUE(manager->updateTweens.empty());
    EXPECT_FALSE(s->IsActive());

    // The events keep the order of the steps: "second.end" belongs to the move between "middle"
    // and "last", and the sequence's own callback comes after them all.
    s->Complete(true, true);
    EXPECT_EQ(Events(), "middle second.end last sequence.end") << "completing again repeats it";
}

TEST_F(Sequences, CallbacksAddNothingToTheDurationAndADelayHoldsEverything) {
    auto s = TweenUtils::CreateSequence();
    X::AppendCallback(s, Record("lead"));
    X::AppendInterval(s, 0.25f);
    X::AppendCallback(s, Record("tail"));
    // Prepending shifts what is already there: "lead" goes from 0 to 0.25 and "tail" from 0.25 to
    // 0.5.
    X::PrependInterval(s, 0.25f);
    EXPECT_FLOAT_EQ(s->Duration(), 0.5f);
    X::SetDelay(s, 1.0f);
    s->Play(true);
    // Seven steps are 0.875 s, short of the 1 s delay. The eighth reaches it, yet "lead" still has
    // to wait for the prepended interval and comes at 1.25 s, "tail" at 1.5 s.
    Step(7);
    EXPECT_EQ(Events(), "") << "nothing at all before the delay has passed";
    Step();
    EXPECT_EQ(Events(), "");
    Step(2);
    EXPECT_EQ(Events(), "lead");
    Step(2);
    EXPECT_EQ(Events(), "tail");
}

TEST_F(Sequences, NestedSequencesRunInsideTheirParent) {
    auto inner = TweenUtils::CreateSequence();
    X::PrependCallback(inner, Record("inner.start"));
    X::Append(inner, Gap(0.25f, "a"));
    X::SetOnComplete(inner, Record("inner.end"));
    auto outer = TweenUtils::CreateSequence();
    X::AppendInterval(outer, 0.125f);
    X::Append(outer, inner);
    X::AppendCallback(outer, Record("after"));
    X::SetOnComplete(outer, Record("outer.end"));
    outer->Play(true);
    EXPECT_EQ(Events(), "inner.start a.play") << "the parent plays the child, which runs its zero step";
    EXPECT_EQ(manager->updateTweens.size(), 1u) << "children are never registered";
    // Children started inside a Play tick by the raw delta afterwards, so the inner step
    // runs ahead of its negative-clock parent slot.
    Step(2);
    // The inner gap ends at 0.25 s, although its slot in the parent runs from 0.125 to 0.375.
    EXPECT_EQ(Events(), "a.end");
    // 0.375 s is the parent's full length of 0.125 + 0.25. The inner sequence completes here, one
    // step after its gap, and the parent's callback follows it; the parent completes a step later.
    Step();
    EXPECT_EQ(Events(), "inner.end after");
    Step();
    EXPECT_EQ(Events(), "outer.end");
}

TEST_F(Sequences, ADestroyedLinkEndsTheSequenceWithoutItsRemainingCallbacks) {
    auto* holder = GameObject::Create("Holder");
    auto s = TweenUtils::CreateSequence();
    X::AppendInterval(s, 0.5f);
    X::AppendCallback(s, Record("callback"));
    X::SetOnComplete(s, Record("end"));
    X::SetLink(s, holder);
    s->Play(true);
    engine::Object::Destroy(holder);
    // Eight steps are 1 s, well past the callback's time of 0.5 s, so a sequence that was still
    // running would have recorded both events.
    Step(8);
    EXPECT_EQ(Events(), "");
    EXPECT_TRUE(manager->updateTweens.empty());
}

TEST_F(Sequences, PausingFreezesTheChildren) {
    target->SetLocalPosition({0, 0, 0});
    auto s = TweenUtils::CreateSequence();
    X::Append(s, MoveX(10.0f, 1.0f));
    s->Play(true);
    Step(2);
    s->Pause(true);
    // Had these four steps counted, the move would stand at 7.5 instead of 2.5.
    Step(4);
    EXPECT_FLOAT_EQ(x(), 2.5f);
    s->Pause(false);
    Step(2);
    EXPECT_FLOAT_EQ(x(), 5.0f);
}

TEST_F(Sequences, PlayingAgainOrLoopingReplaysTheChildren) {
    auto s = TweenUtils::CreateSequence();
    X::Append(s, Gap(0.25f, "a"));
    X::AppendCallback(s, Record("callback"));
    s->Play(true);
    Step(4);
    EXPECT_EQ(Events(), "a.play a.end callback");
    EXPECT_TRUE(manager->updateTweens.empty());
    // The finished sequence has left the manager's list, so Play has to register it again and also
    // rewind the gap and the callback; otherwise the second run would record nothing.
    s->Play(true);
    Step(4);
    EXPECT_EQ(Events(), "a.play a.end callback");

    auto loop = TweenUtils::CreateSequence();
    X::Append(loop, Gap(0.25f, "b"));
    X::SetLoop(loop, true);
    loop->Play(true);
    Step(8); // laps of 0.25 s: each new lap starts in the step that ends the last
    EXPECT_EQ(Events(), "b.play b.end b.play b.end b.play b.end b.play b.end");
    // A loop with a real lap length does not finish by itself, so it is stopped here.
    loop->Stop(false, true);
}

TEST_F(Sequences, InsertedCallbacksAndTweensRunAtTheirTime) {
    auto s = TweenUtils::CreateSequence();
    X::AppendInterval(s, 0.5f);
    s->InternalInsertAt(std::make_shared<TweenCallback>(Record("at 0.25")), 0.25f);
    s->InternalInsertAt(Gap(0.125f, "inserted"), 0.375f);
    // Inserted last but placed at 0, so it runs inside Play: the given time decides the order, not
    // the order of the calls.
    s->InternalInsertAt(std::make_shared<TweenCallback>(Record("at 0")), 0.0f);
    EXPECT_FLOAT_EQ(s->Duration(), 0.5f) << "callback entries count nothing, the tween ends at 0.5";
    s->Play(true);
    EXPECT_EQ(Events(), "at 0");
    Step();
    EXPECT_EQ(Events(), "");
    Step();
    EXPECT_EQ(Events(), "at 0.25");
    // 0.375 s is where the inserted gap starts; its 0.125 s then end together with the interval at
    // 0.5 s.
    Step();
    EXPECT_EQ(Events(), "inserted.play");
    Step();
    EXPECT_EQ(Events(), "inserted.end");
}

TEST_F(Sequences, StoppingMidWayFreezesEverythingAndRunsNothing) {
    target->SetLocalPosition({0, 0, 0});
    auto s = TweenUtils::CreateSequence();
    X::Append(s, MoveX(10.0f, 1.0f));
    X::AppendCallback(s, Record("callback"));
    X::SetOnComplete(s, Record("end"));
    s->Play(true);
    Step(2);
    s->Stop(false, true);
    EXPECT_TRUE(manager->updateTweens.empty());
    // Ten steps are 1.25 s, past the move's end at 1 s, so a sequence that still ticked would show
    // up in both checks.
    Step(10);
    EXPECT_FLOAT_EQ(x(), 2.5f);
    EXPECT_EQ(Events(), "");
    // Stopping with completion runs what is left.
    s->Stop(true, true);
    EXPECT_FLOAT_EQ(x(), 10.0f);
    EXPECT_EQ(Events(), "callback end");
}
