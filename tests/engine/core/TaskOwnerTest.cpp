// Coroutines that belong to an engine object: once it has been destroyed they end without
// resuming, whatever they wait on, unless the await says it outlives its owner.
#include "engine/core/Behaviour.h"
#include "engine/core/OperationTask.h"
#include "engine/async/Task.h"
#include "engine/core/World.h"
#include "tests/support/ScopedRegistries.h"
#include "tests/support/WorldFixture.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <string>

using namespace engine;

namespace {

// A new value needs a case in WaitName, AwaitThenTouch and Finish, and an entry in kWaits.
enum class Wait { Delay, Yield, Task, TaskOffContext, Operation, SceneLoad };

const char* WaitName(Wait w) {
    switch (w) {
    case Wait::Delay: return "delay";
    case Wait::Yield: return "yield";
    case Wait::Task: return "task";
    case Wait::TaskOffContext: return "task resumed on the completing thread";
    case Wait::Operation: return "engine operation";
    case Wait::SceneLoad: return "scene load";
    }
    // Reached only by a value that is not one of the enumerators.
    return "?";
}

// What the waits wait on, finished by the test after the owner may have gone.
struct Pending {
    // The coroutines take Pending by reference, so it has to stay in scope until they have ended.
    TaskCompletionSource<> source;
    std::shared_ptr<AsyncOperation> operation = std::make_shared<AsyncOperation>();
    // Stays null except for Wait::SceneLoad, where the test stores the load it started.
    std::shared_ptr<AsyncOperation> sceneLoad;
};

// Held through a shared_ptr outside the Waiter, so the test can still read it after the object is
// destroyed.
struct Outcome {
    bool resumed = false;
    bool resumedAfterOutliving = false;
};

class Waiter : public Behaviour {
public:
    // Lives in the object, so raising it after an await is exactly the access that must not happen
    // once the object is gone.
    int touches = 0;

    // `held` lives in the frame: it is released when the frame is freed.
    Task<> AwaitThenTouch(Wait wait, Pending& pending, std::shared_ptr<Outcome> outcome, std::shared_ptr<int> held) {
        // The cases differ only in what they await. Whatever follows the switch runs only if the
        // coroutine is resumed.
        switch (wait) {
        case Wait::Delay: co_await Task<>::Delay(std::chrono::milliseconds(100)); break;
        case Wait::Yield: co_await Task<>::Yield(); break;
        case Wait::Task: co_await pending.source.Task(); break;
        case Wait::TaskOffContext: co_await pending.source.Task().ConfigureAwait(false); break;
        case Wait::Operation: co_await ToTask(pending.operation); break;
        case Wait::SceneLoad: co_await ToTask(pending.sceneLoad); break;
        }
        ++touches; // a use of the object after the await
        outcome->resumed = true;
        (void)held;
    }

    // The first await is marked to outlive the owner and the second is not. With the owner
    // destroyed, the code between them still runs, and the plain Yield is where the coroutine
    // ends.
    Task<> OutliveOnce(Pending& pending, std::shared_ptr<Outcome> outcome) {
        co_await OutlivesOwner(pending.source.Task());
        outcome->resumed = true; // nothing of the object is used here
        co_await Task<>::Yield();
        ++touches;
        outcome->resumedAfterOutliving = true;
    }

    // The flag is set only past both yields, so it stays false if the routine is ended at either
    // one.
    Routine CountFrames(std::shared_ptr<Outcome> outcome) {
        co_yield nullptr;
        ++touches;
        co_yield nullptr;
        ++touches;
        outcome->resumed = true;
    }
};

// Runs a routine that belongs to a Waiter, so that the runner and the owner are different objects.
class CoroutineHost : public Behaviour {};

class OwnedCoroutines : public testkit::WorldFixture {
protected:
    testkit::ScopedSceneRegistry scenes;
    OwnedCoroutines() {
        SceneRegistry::Register("scenes/Main.scene.json", [](World&, Scene&) {});
        // Loaded additively by the scene-load wait, next to Main.
        SceneRegistry::Register("scenes/Extra.scene.json", [](World&, Scene&) { GameObject::Create("in Extra"); });
        world.Start("Main");
    }

    Waiter* MakeWaiter() { return GameObject::Create("waiter")->AddComponent<Waiter>(); }

    // At once: a frame would also let a yield or a routine resume before the object goes.
    static void Destroy(Waiter* waiter) { Object::DestroyImmediate(waiter->gameObject()); }

    // Ends whatever `wait` waits on and gives the world frames to resume it.
    void Finish(Wait wait, Pending& pending) {
        switch (wait) {
        // The 100 ms delay has to elapse within these 8 frames and the 3 that follow the switch.
        case Wait::Delay: Frames(8); break;
        // A yield has nothing to complete; the frames after the switch are enough.
        case Wait::Yield: break;
        case Wait::Task:
        case Wait::TaskOffContext: pending.source.SetResult(); break;
        case Wait::Operation: pending.operation->Complete(true); break;
        // Releases the load that the test held back, so the frames below can complete it.
        case Wait::SceneLoad: pending.sceneLoad->allowSceneActivation = true; break;
        }
        Frames(3);
    }
};

// Listed by hand, so a wait left out here is not tested.
constexpr Wait kWaits[] = {Wait::Delay, Wait::Yield, Wait::Task, Wait::TaskOffContext, Wait::Operation, Wait::SceneLoad};

} // namespace

// Runs 6 waits with 2 fates of the owner, 12 rounds in all. The living owner is the control: it
// shows that the wait really resumes the coroutine, so a missing resumption in the other round is
// due to the destruction.
TEST_F(OwnedCoroutines, ResumeWhileTheirObjectLivesAndEndUnresumedOnceItIsDestroyed) {
    for (Wait wait : kWaits) {
        for (bool destroyed : {false, true}) {
            SCOPED_TRACE(std::string(WaitName(wait)) + (destroyed ? ", owner destroyed" : ", owner alive"));
            Pending pending;
            if (wait == Wait::SceneLoad) {
                // Held until Finish, so the owner goes while the load runs.
                pending.sceneLoad = SceneManager::LoadSceneAsync("Extra", LoadSceneMode::Additive);
                // Set before a frame runs, as the load would otherwise complete on the next one.
                pending.sceneLoad->allowSceneActivation = false;
            }
            auto outcome = std::make_shared<Outcome>();
            // Serves as a probe for the coroutine frame, which keeps its own copy of the pointer.
            // The count falls back to 1, the copy here, once that frame is freed, even though the
            // task handle is still in scope.
            auto held = std::make_shared<int>(0);
            Waiter* waiter = MakeWaiter();
            Task<> task = waiter->AwaitThenTouch(wait, pending, outcome, held);
            // The coroutine must be suspended at this point, or destroying the owner would not
            // interrupt a wait.
            EXPECT_FALSE(task.IsCompleted());
            // Comes before Finish, so the wait completes when the owner is already gone.
            if (destroyed) Destroy(waiter);
            Finish(wait, pending);

            EXPECT_EQ(outcome->resumed, !destroyed);
            ASSERT_TRUE(task.IsCompleted());
            if (destroyed) {
                EXPECT_TRUE(task.IsCanceled());
                EXPECT_THROW(task.Wait(), OperationCanceledException);
                EXPECT_EQ(held.use_count(), 1) << "the frame was not freed";
            } else {
                EXPECT_TRUE(task.IsCompletedSuccessfully());
                EXPECT_EQ(waiter->touches, 1);
                // Removes the surviving waiter, so that the next round begins without it.
                Destroy(waiter);
            }
            Frames(2);
        }
    }
}

TEST_F(OwnedCoroutines, AnAwaitMarkedToOutliveItsOwnerResumesAndTheNextAwaitEndsIt) {
    Pending pending;
    auto outcome = std::make_shared<Outcome>();
    Waiter* waiter = MakeWaiter();
    Task<> task = waiter->OutliveOnce(pending, outcome);
    Destroy(waiter);
    pending.source.SetResult();
    Frames(3);
    EXPECT_TRUE(outcome->resumed);
    // Still false because the second await ended the coroutine, which is also why the task counts
    // as canceled.
    EXPECT_FALSE(outcome->resumedAfterOutliving);
    EXPECT_TRUE(task.IsCanceled());
}

TEST_F(OwnedCoroutines, AWaiterThatAwaitsAnEndedCoroutineSeesItCanceled) {
    struct Caller {
        // A static function of a plain struct has no engine object as its owner. It therefore
        // survives the waiter's destruction and can catch the exception thrown by the inner task.
        static Task<std::string> Await(Task<> inner) {
            try {
                co_await inner;
                co_return "completed";
            } catch (const OperationCanceledException&) {
                co_return "canceled";
            }
        }
    };
    Pending pending;
    auto outcome = std::make_shared<Outcome>();
    Waiter* waiter = MakeWaiter();
    Task<std::string> caller = Caller::Await(waiter->AwaitThenTouch(Wait::Task, pending, outcome, nullptr));
    Destroy(waiter);
    pending.source.SetResult();
    Frames(3);
    // The caller itself completes normally, since it handled the cancellation.
    ASSERT_TRUE(caller.IsCompletedSuccessfully());
    EXPECT_EQ(caller.Result(), "canceled");
}

TEST_F(OwnedCoroutines, ARoutineOfADestroyedObjectEndsThoughAnotherObjectRunsIt) {
    auto outcome = std::make_shared<Outcome>();
    CoroutineHost* host = GameObject::Create("host")->AddComponent<CoroutineHost>();
    Waiter* waiter = MakeWaiter();
    Coroutine running = host->StartCoroutine(waiter->CountFrames(outcome));
    Destroy(waiter);
    // More frames than the routine has yields, so it would have had the chance to run on.
    Frames(4);
    EXPECT_FALSE(running.IsRunning());
    EXPECT_FALSE(outcome->resumed);

    // Stepped by hand, it ends the same way.
    Waiter* stepped = MakeWaiter();
    Routine routine = stepped->CountFrames(outcome);
    // The owner is alive for this step, which leaves the routine with code still to run.
    EXPECT_TRUE(routine.MoveNext());
    Destroy(stepped);
    // Returns false although the routine has not reached its last line: the owner's destruction
    // ended it.
    EXPECT_FALSE(routine.MoveNext());
    EXPECT_TRUE(routine.Done());
    // Both halves share this outcome, so neither routine got past its yields.
    EXPECT_FALSE(outcome->resumed);
}
