#pragma once
// Hands work from any thread to the main thread: queued items run in the Update of
// the live dispatcher, each as a routine started on the dispatcher object.
//
// The statics (queue, recorded instance, main thread) belong to the dispatcher's world.
// A thread that is not stepping a world sees those of the world whose dispatcher was
// recorded last (the game has one world).
//
// The queue lock is only held to push or pop one item, never while an item runs, so an
// item may wait on a thread that is itself enqueueing. Items queued while the drain
// runs (from this thread or any other) run in the same drain.
#include "engine/core/Behaviour.h"
#include "engine/base/Exceptions.h"
#include "engine/async/Task.h"

#include <functional>
#include <memory>

class MainThreadDispatcher;

namespace KestrumGames::Async {
// Registers the library's component types by name, for content scenes.
void RegisterAsyncTypes();
} // namespace KestrumGames::Async

namespace KestrumGames::Async::detail {
struct DispatcherStatics;
// The statics the calling thread sees (see the top of this file); never empty.
std::shared_ptr<DispatcherStatics> CurrentDispatcherStatics();
MainThreadDispatcher& DispatcherInstance(const std::shared_ptr<DispatcherStatics>& statics);
} // namespace KestrumGames::Async::detail

class MainThreadDispatcher : public engine::Behaviour {
    ENGINE_COMPONENT(MainThreadDispatcher)

public:
    class KestrumMainThreadViolation : public engine::Exception {
    public:
        using engine::Exception::Exception;
        const char* KindName() const noexcept override { return "KestrumMainThreadViolation"; }
    };

    // The live dispatcher; raises when there is none.
    static MainThreadDispatcher& Instance();
    static bool Exists();

    // From any thread. The routine starts on this dispatcher's object at the next drain.
    void Enqueue(engine::Routine routine);
    void Enqueue(std::function<void()> action);
    // Completes with true after `action` ran on the main thread, or fails with its error.
    engine::Task<bool> EnqueueAsync(std::function<void()> action);
    // A routine whose first step runs `action`, then waits one frame and ends.
    engine::Routine ActionWrapper(std::function<void()> action);

    // Passes on the recorded main thread or while none is recorded; elsewhere logs an
    // error and raises KestrumMainThreadViolation.
    static void AssertMainThread();
    static bool IsMainThread();

protected:
    void Awake() override;
    void Update() override;
    void OnDestroy() override;

private:
    std::shared_ptr<KestrumGames::Async::detail::DispatcherStatics> Statics() const;
};
