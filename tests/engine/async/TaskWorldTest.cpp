#include "engine/core/Behaviour.h"
#include "engine/async/Task.h"
#include "engine/core/Time.h"
#include "engine/core/World.h"
#include "tests/support/WorldFixture.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

using namespace engine;

namespace {

class TasksInAWorld : public testkit::WorldFixture {};

Task<int> DelayedAnswer(std::vector<int>* frames, std::thread::id* resumedOn) {
    co_await Task<>::Delay(125);
    frames->push_back(Time::frameCount());
    co_await Task<>::Run([] {});
    frames->push_back(Time::frameCount()); // in this frame's pump or a later one
    *resumedOn = std::this_thread::get_id();
    co_return 42;
}

} // namespace

TEST_F(TasksInAWorld, DelayFollowsTheWorldClockAndAwaitsReturnToTheMainThread) {
    std::vector<int> frames;
    auto main = std::this_thread::get_id();
    std::thread::id resumedOn;
    Task<int> t = DelayedAnswer(&frames, &resumedOn);
    const float dt = 1.0f / 32; // exact in binary, so the due frame is exact
    Frames(3, dt);
    EXPECT_TRUE(frames.empty());
    Frame(dt); // 0.125 s: the delay is due in this frame
    ASSERT_GE(frames.size(), 1u); // the pool may already have handed the second step back
    EXPECT_EQ(frames[0], 4);
    // The pool hands the second step back in its own time; the minute is a failure guard.
    auto guard = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (!t.IsCompleted() && std::chrono::steady_clock::now() < guard) {
        Frame(dt);
        if (!t.IsCompleted()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ASSERT_TRUE(t.IsCompletedSuccessfully());
    EXPECT_EQ(t.Result(), 42);
    ASSERT_EQ(frames.size(), 2u);
    EXPECT_GE(frames[1], frames[0]);
    EXPECT_EQ(resumedOn, main); // back on the world's thread
}

TEST_F(TasksInAWorld, ARoutineWaitsForATask) {
    struct Host : Behaviour {};
    auto* host = GameObject::Create("h")->AddComponent<Host>();
    TaskCompletionSource<bool> tcs;
    int resumedAt = -1;
    Frame();
    host->StartCoroutine([](Task<bool> t, int* at) -> Routine {
        co_yield t;
        *at = Time::frameCount();
    }(tcs.Task(), &resumedAt));
    Frames(2);
    EXPECT_EQ(resumedAt, -1);
    tcs.SetResult(true);
    Frame();
    EXPECT_EQ(resumedAt, 4);
}

namespace {
struct Answer {
    int value = 0;
};

// Runs `fn` on a plain thread (no world carried) and answers what it threw, if anything.
template <class F>
std::string OnPlainThread(F fn) {
    std::string error;
    std::thread([&] {
        try {
            fn();
        } catch (const InvalidOperationException& e) {
            error = e.what();
        }
    }).join();
    return error;
}
} // namespace

TEST_F(TasksInAWorld, PoolWorkSeesTheWorldThatQueuedIt) {
    WorldStatic<Answer>().value = 42;
    World other{"other"};
    World::Scope otherScope(other);
    WorldStatic<Answer>().value = 7;
    auto inOther = Task<>::Run([] { return WorldStatic<Answer>().value; });
    int inTest = 0;
    {
        World::Scope back(world);
        inTest = Task<>::Run([] { return WorldStatic<Answer>().value; }).Result();
    }
    EXPECT_EQ(inTest, 42);
    EXPECT_EQ(inOther.Result(), 7);
}

TEST_F(TasksInAWorld, WorldStateOffItsThreadsIsAnError) {
    EXPECT_NE(OnPlainThread([] { WorldStatic<Answer>(); }), "");
    EXPECT_NE(OnPlainThread([&] { world.Step(0.02f); }), "");
    EXPECT_NE(OnPlainThread([&] {
                  World::Scope scope(world);
                  GameObject::Create("from elsewhere");
              }),
              "");
    EXPECT_EQ(world.ObjectCount(), 0);

    // Handed over, the world runs on the other thread.
    std::string error = OnPlainThread([&] {
        world.SetOwnerThread(std::this_thread::get_id());
        world.Step(0.02f);
        World::Scope scope(world);
        GameObject::Create("made there");
    });
    world.SetOwnerThread(std::this_thread::get_id());
    EXPECT_EQ(error, "");
    EXPECT_EQ(world.ObjectCount(), 1);
}

TEST_F(TasksInAWorld, ACoroutineResumedFromAPlainThreadKeepsItsWorld) {
    WorldStatic<Answer>().value = 42;
    TaskCompletionSource<bool> gate;
    std::atomic<bool> waiting{false};
    auto read = Task<>::Run([&gate, &waiting]() -> Task<int> {
        waiting = true;
        co_await gate.Task(); // no context on the pool: resumed by whoever completes the gate
        co_return WorldStatic<Answer>().value;
    });
    while (!waiting) std::this_thread::yield();
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
    std::thread([&] { gate.SetResult(true); }).join();
    EXPECT_EQ(read.Result(), 42);
}
