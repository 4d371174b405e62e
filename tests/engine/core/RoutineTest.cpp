/*
 * Pins down the frame in which a coroutine resumes after each kind of wait, and what ends it
 * early. Routines write marks such as "a0@1", a label and the frame number, into the component
 * that runs them, and the tests compare the joined marks with the expected trace. Tests step the
 * world by hand, so the frame number and the time passed are known exactly. The last test drives a
 * routine without a runner, through MoveNext and Current.
 */
#include "engine/core/Behaviour.h"
#include "engine/core/RoutineRunner.h"
#include "engine/core/Time.h"
#include "engine/core/World.h"
#include "tests/support/WorldFixture.h"

#include <gtest/gtest.h>

using namespace engine;

namespace {

struct Host : Behaviour {
    std::vector<std::string> lines;
    void Mark(const std::string& what) { lines.push_back(what + "@" + std::to_string(Time::frameCount())); }
    std::string Joined() const {
        std::string out;
        for (auto& l : lines) out += (out.empty() ? "" : " ") + l;
        return out;
    }
};

class Routines : public testkit::WorldFixture {
protected:
    // Made by a member initialiser, which works because the base fixture with its world is
    // constructed first.
    Host* host = GameObject::Create("host")->AddComponent<Host>();
};

// Yields n times and marks n + 1 times: with n = 2 and tag "a" the trace is a0, a1, aend. The tag
// is taken by value, so the coroutine keeps its own copy across its suspensions.
Routine Count(Host* h, int n, std::string tag) {
    for (int i = 0; i < n; ++i) {
        h->Mark(tag + std::to_string(i));
        co_yield nullptr;
    }
    h->Mark(tag + "end");
}

} // namespace

TEST_F(Routines, FirstStepRunsInsideStartThenOneStepPerFrame) {
    Frame(); // frame 1
    host->StartCoroutine(Count(host, 2, "a"));
    EXPECT_EQ(host->Joined(), "a0@1");
    Frames(3);
    EXPECT_EQ(host->Joined(), "a0@1 a1@2 aend@3");
}

TEST_F(Routines, WaitKindsResumeAtTheirPlace) {
    struct Case {
        const char* name;
        std::function<Routine(Host*)> make;
        float dt;
        std::string expected;
    };
    bool flag = false;
    // Each case starts its routine in frame 1. With scaled seconds at 0.02 a frame, 0.04 has
    // passed by frame 3 and 0.06 by frame 4, the first to reach 0.05, hence e@4. The capturing
    // lambdas stay in this list while their routines run; a coroutine reads captures from the
    // closure, which must outlive it.
    std::vector<Case> cases = {
        {"scaled seconds", [](Host* h) -> Routine { h->Mark("s"); co_yield WaitForSeconds(0.05f); h->Mark("e"); },
         0.02f, "s@1 e@4"},
        {"zero seconds costs a frame",
         [](Host* h) -> Routine { h->Mark("s"); co_yield WaitForSeconds(0); h->Mark("e"); }, 0.02f, "s@1 e@2"},
        {"realtime seconds",
         [](Host* h) -> Routine { h->Mark("s"); co_yield WaitForSecondsRealtime(0.1f); h->Mark("e"); }, 0.05f,
         "s@1 e@3"},
        {"until", [&flag](Host* h) -> Routine {
             h->Mark("s");
             co_yield WaitUntil([&flag] { return flag; });
             h->Mark("e");
         }, 0.02f, "s@1 e@3"},
        {"while", [&flag](Host* h) -> Routine {
             h->Mark("s");
             co_yield WaitWhile([&flag] { return !flag; });
             h->Mark("e");
         }, 0.02f, "s@1 e@3"},
        {"end of frame", [](Host* h) -> Routine { h->Mark("s"); co_yield WaitForEndOfFrame(); h->Mark("e"); }, 0.02f,
         "s@1 e@2"}, // started between frames: the next frame's end
        {"nested", [](Host* h) -> Routine {
             h->Mark("s");
             // The inner routine takes its first step a frame after the yield, unlike one given to
             // StartCoroutine, and the outer one resumes the frame after the inner ends.
             co_yield Count(h, 1, "n");
             h->Mark("e");
         }, 0.02f, "s@1 n0@2 nend@3 e@4"},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A world of its own restarts the frame count, so each trace begins at frame 1.
        World w(c.name);
        World::Scope s(w);
        auto* h = GameObject::Create("h")->AddComponent<Host>();
        flag = false;
        w.Step(c.dt);
        h->StartCoroutine(c.make(h));
        w.Step(c.dt);
        flag = true; // seen from frame 3 on
        w.StepFrames(4, c.dt);
        EXPECT_EQ(h->Joined(), c.expected);
    }
}

TEST_F(Routines, WaitingOnAStartedHandleResumesTheFrameAfterItEnded) {
    Frame();
    Coroutine child = host->StartCoroutine(Count(host, 2, "c"));
    // The host and handle are passed as parameters, which the coroutine copies into its frame.
    // Captures would die with this temporary lambda at the end of the statement, before the
    // routine resumes.
    host->StartCoroutine([](Host* h, Coroutine c) -> Routine {
        h->Mark("p");
        co_yield c;
        h->Mark("resumed");
    }(host, child));
    Frames(4);
    EXPECT_EQ(host->Joined(), "c0@1 p@1 c1@2 cend@3 resumed@4");
}

TEST_F(Routines, TimeScaleZeroFreezesScaledWaitsButNotRealtime) {
    Frame();
    host->StartCoroutine([](Host* h) -> Routine {
        co_yield WaitForSeconds(0.01f);
        h->Mark("scaled");
    }(host));
    host->StartCoroutine([](Host* h) -> Routine {
        co_yield WaitForSecondsRealtime(0.01f);
        h->Mark("real");
    }(host));
    // Frames 2 to 4 pass at scale zero, so the scaled wait gains nothing until frame 5.
    Time::SetTimeScale(0);
    Frames(3);
    EXPECT_EQ(host->Joined(), "real@2");
    Time::SetTimeScale(1);
    Frame();
    EXPECT_EQ(host->Joined(), "real@2 scaled@5");
}

TEST_F(Routines, ARealtimeWaitCountsFromEachYieldOfTheSameObject) {
    // Made at frame 1, first yielded at frame 3, then yielded again: each wait is the full 0.1 s.
    Frame(0.05f);
    host->StartCoroutine([](Host* h) -> Routine {
        WaitForSecondsRealtime wait(0.1f);
        co_yield nullptr;
        co_yield nullptr;
        h->Mark("a");
        co_yield wait;
        h->Mark("b");
        co_yield wait;
        h->Mark("c");
        // Yielding through a shared pointer restarts the wait too: 0.1 s at 0.05 a frame is two
        // frames, so c@7 leads to d@9 and e@11.
        auto shared = std::make_shared<WaitForSecondsRealtime>(0.1f);
        co_yield shared;
        h->Mark("d");
        co_yield shared;
        h->Mark("e");
    }(host));
    Frames(12, 0.05f);
    EXPECT_EQ(host->Joined(), "a@3 b@5 c@7 d@9 e@11");
}

TEST_F(Routines, ANullInstructionWaitsOneFrame) {
    host->StartCoroutine([](Host* h) -> Routine {
        co_yield std::shared_ptr<CustomYieldInstruction>();
        h->Mark("after");
    }(host));
    Frame();
    EXPECT_EQ(host->Joined(), "after@1");
}

TEST_F(Routines, FixedStepWaitResumesAfterTheNextFixedStep) {
    Frame(0.01f); // no fixed step yet
    host->StartCoroutine([](Host* h) -> Routine {
        co_yield WaitForFixedUpdate();
        h->Mark(Time::inFixedTimeStep() ? "fixed-in-step" : "fixed");
    }(host));
    // The time adds up to 0.015 here and 0.025 after the next frame, in which the fixed step runs;
    // the mark also tells that the routine resumed inside that step.
    Frame(0.005f);
    EXPECT_EQ(host->Joined(), "");
    Frame(0.01f);
    EXPECT_EQ(host->Joined(), "fixed-in-step@3");
}

TEST_F(Routines, AsyncOperationAndCompletableWaits) {
    // The routine holds a copy of this, so the result is read through a pointer to the test's
    // variable and changes to it are seen.
    struct Flag {
        bool* done;
        bool IsCompleted() const { return *done; }
    };
    bool done = false;
    auto op = std::make_shared<AsyncOperation>();
    Frame();
    host->StartCoroutine([](Host* h, std::shared_ptr<AsyncOperation> o, Flag f) -> Routine {
        co_yield o;
        h->Mark("op");
        co_yield f;
        h->Mark("task");
    }(host, op, Flag{&done}));
    Frames(2);
    op->Complete(true);
    Frame();
    done = true;
    Frame();
    EXPECT_EQ(host->Joined(), "op@4 task@5");
}

TEST_F(Routines, StopByHandleAndByDeactivationAndDestroy) {
    Frame();
    auto a = host->StartCoroutine(Count(host, 10, "a"));
    auto* other = GameObject::Create("other")->AddComponent<Host>();
    other->StartCoroutine(Count(other, 10, "o"));
    auto* gone = GameObject::Create("gone")->AddComponent<Host>();
    // A Ref turns false once its object is destroyed, so it can be tested where the raw pointer
    // must no longer be used.
    Ref<Host> goneRef = gone;
    gone->StartCoroutine(Count(gone, 10, "g"));
    Frame();
    host->StopCoroutine(a);
    EXPECT_FALSE(a.IsRunning());
    other->gameObject()->SetActive(false);
    Object::Destroy(gone->gameObject());
    Frames(2);
    EXPECT_EQ(host->Joined(), "a0@1 a1@2");
    EXPECT_EQ(other->Joined(), "o0@1 o1@2");
    EXPECT_FALSE(goneRef);
    EXPECT_EQ(world.routines().RunningCount(), 0u);
    // Starting on an inactive object is refused with an error.
    EXPECT_FALSE(other->StartCoroutine(Count(other, 1, "x")).IsSet());
    EXPECT_TRUE(log.Contains(LogType::Error, "Coroutine couldn't be started because the game object 'other' is inactive!"));
}

TEST_F(Routines, AnExceptionEndsTheRoutineAndIsLogged) {
    Frame();
    auto r = host->StartCoroutine([](Host* h) -> Routine {
        h->Mark("s");
        co_yield nullptr;
        throw InvalidOperationException("routine failed");
    }(host));
    Frames(2);
    EXPECT_FALSE(r.IsRunning());
    EXPECT_TRUE(log.Contains(LogType::Exception, "InvalidOperationException: routine failed"));
}

TEST(RoutineGenerator, StepsByHandAndReportsWhatItYields) {
    World w;
    World::Scope s(w);
    auto r = []() -> Routine {
        co_yield nullptr;
        co_yield WaitForSeconds(2);
        co_yield WaitUntil([] { return true; });
    }();
    ASSERT_TRUE(r.MoveNext());
    EXPECT_TRUE(std::holds_alternative<std::monostate>(r.Current()));
    ASSERT_TRUE(r.MoveNext());
    EXPECT_FLOAT_EQ(std::get<WaitForSeconds>(r.Current()).seconds, 2);
    ASSERT_TRUE(r.MoveNext());
    auto instr = std::get<std::shared_ptr<CustomYieldInstruction>>(r.Current());
    EXPECT_FALSE(instr->keepWaiting());
    // The condition already holds, so the wrapping routine ends at its first step without
    // yielding.
    auto wrapped = Routine::FromInstruction(instr);
    EXPECT_FALSE(wrapped.MoveNext());
    EXPECT_FALSE(r.MoveNext());
    EXPECT_TRUE(r.Done());
}
