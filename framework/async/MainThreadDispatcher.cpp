/*
 * Carries work from any thread to a world's main thread through a locked queue. Enqueue wraps a
 * routine in an item and Update takes the items out one by one and starts them as coroutines.
 * Queue, recorded dispatcher and main thread id sit in one shared block per world, which Awake
 * fills in. Static calls find that block through the calling thread's world or, off such threads,
 * through the block recorded last.
 */
#include "framework/async/MainThreadDispatcher.h"

#include "engine/assets/TypeRegistry.h"
#include "engine/core/GameObject.h"
#include "engine/log/Log.h"
#include "engine/core/Ref.h"
#include "engine/core/World.h"

#include <atomic>
#include <deque>
#include <mutex>
#include <thread>

namespace KestrumGames::Async::detail {

struct DispatcherStatics {
    std::mutex lock; // guards the queue and the instance
    std::deque<std::function<void()>> _executionQueue;
    engine::Ref<MainThreadDispatcher> _instance;
    // Read without the lock; a default id means no dispatcher has been recorded yet.
    std::atomic<std::thread::id> mainThread{};
};

namespace {
struct WorldDispatcherStatics {
    // Shared, so a thread or continuation that still holds the block can use it after the world's
    // store is gone.
    std::shared_ptr<DispatcherStatics> statics = std::make_shared<DispatcherStatics>();
};

std::mutex gLastRecordedLock;
// Weak, so this process-wide record does not keep a finished world's queue alive.
std::weak_ptr<DispatcherStatics> gLastRecorded;

std::shared_ptr<DispatcherStatics> StaticsOf(engine::WorldLocalStore& store) {
    return store.Get<WorldDispatcherStatics>().statics;
}
} // namespace

std::shared_ptr<DispatcherStatics> CurrentDispatcherStatics() {
    if (auto* world = engine::World::Current()) return StaticsOf(world->store());
    {
        std::lock_guard guard(gLastRecordedLock);
        if (auto last = gLastRecorded.lock()) return last;
    }
    // Off every world's thread and before any dispatcher was recorded: nothing is known yet.
    static const auto none = std::make_shared<DispatcherStatics>();
    return none;
}

MainThreadDispatcher& DispatcherInstance(const std::shared_ptr<DispatcherStatics>& statics) {
    MainThreadDispatcher* live = nullptr;
    {
        std::lock_guard guard(statics->lock);
        live = statics->_instance.Get();
    }
    if (!live)
        throw engine::Exception("MainThreadDispatcher could not find the MainThreadDispatcher object. Please ensure you "
                                "have added the MainThreadExecutor Prefab to your scene.");
    return *live;
}

} // namespace KestrumGames::Async::detail

void KestrumGames::Async::RegisterAsyncTypes() { engine::RegisterComponent<MainThreadDispatcher>(); }

using KestrumGames::Async::detail::CurrentDispatcherStatics;
using KestrumGames::Async::detail::DispatcherStatics;

// Goes by the component's own world, not the calling thread's, so Enqueue from a pool thread
// reaches the right queue.
std::shared_ptr<DispatcherStatics> MainThreadDispatcher::Statics() const {
    return KestrumGames::Async::detail::StaticsOf(world().store());
}

MainThreadDispatcher& MainThreadDispatcher::Instance() {
    return KestrumGames::Async::detail::DispatcherInstance(CurrentDispatcherStatics());
}

bool MainThreadDispatcher::Exists() {
    auto statics = CurrentDispatcherStatics();
    std::lock_guard guard(statics->lock);
    return statics->_instance.IsAlive();
}

void MainThreadDispatcher::Enqueue(engine::Routine routine) {
    // std::function needs a callable that can be copied, so the copies share one routine. Running
    // the item moves it out, which is why an item can run only once.
    auto body = std::make_shared<engine::Routine>(std::move(routine));
    engine::Ref<MainThreadDispatcher> host(this);
    auto statics = Statics();
    std::lock_guard guard(statics->lock);
    // A destroyed host raises here, which ends the drain (see Update).
    statics->_executionQueue.push_back([host, body] { host->StartCoroutine(std::move(*body)); });
}

void MainThreadDispatcher::Enqueue(std::function<void()> action) { Enqueue(ActionWrapper(std::move(action))); }

engine::Task<bool> MainThreadDispatcher::EnqueueAsync(std::function<void()> action) {
    engine::TaskCompletionSource<bool> source;
    Enqueue(ActionWrapper([action = std::move(action), source]() mutable {
        // An error from the action is caught here and goes to whoever awaits the task, so it does
        // not end the drain in Update.
        try {
            action();
            source.TrySetResult(true);
        } catch (...) {
            source.TrySetException(std::current_exception());
        }
    }));
    return source.Task();
}

// The co_yield makes this a coroutine, and the by-value parameter keeps the action in its frame
// until it runs.
engine::Routine MainThreadDispatcher::ActionWrapper(std::function<void()> action) {
    action();
    co_yield nullptr;
}

void MainThreadDispatcher::AssertMainThread() {
    auto main = CurrentDispatcherStatics()->mainThread.load();
    if (main == std::thread::id() || main == std::this_thread::get_id()) return;
    engine::Debug::LogError("LEGITIMATE ERROR: Not on main thread. This is very bad.");
    throw KestrumMainThreadViolation("Kestrum Main Thread Violation");
}

// Before any dispatcher is recorded this answers false on every thread, while AssertMainThread
// lets every thread pass.
bool MainThreadDispatcher::IsMainThread() {
    auto main = CurrentDispatcherStatics()->mainThread.load();
    return main != std::thread::id() && main == std::this_thread::get_id();
}

void MainThreadDispatcher::Awake() {
    auto statics = Statics();
    {
        std::lock_guard guard(statics->lock);
        if (statics->_instance.IsAlive()) return; // a second dispatcher is neither recorded nor removed
        statics->_instance = this;
    }
    statics->mainThread.store(std::this_thread::get_id());
    {
        // Taken only after the block's own lock is released. The two locks are not held together
        // here, so no locking order between them is needed.
        std::lock_guard guard(KestrumGames::Async::detail::gLastRecordedLock);
        KestrumGames::Async::detail::gLastRecorded = statics;
    }
    engine::Object::DontDestroyOnLoad(gameObject());
}

void MainThreadDispatcher::Update() {
    auto statics = Statics();
    for (;;) {
        std::function<void()> item;
        {
            std::lock_guard guard(statics->lock);
            if (statics->_executionQueue.empty()) return;
            item = std::move(statics->_executionQueue.front());
            // The item leaves the queue before it runs, so a failing one is not tried again. If
            // the second of three throws, the first has run, the second is logged and gone, and
            // the third waits for the next Update.
            statics->_executionQueue.pop_front();
        }
        try {
            item();
        } catch (...) {
            // The rest waits for the next drain.
            engine::Debug::LogException(std::current_exception(), this);
            return;
        }
    }
}

// Whichever dispatcher goes, none is recorded any more; the main thread stays.
void MainThreadDispatcher::OnDestroy() {
    auto statics = Statics();
    std::lock_guard guard(statics->lock);
    // Instance raises from now on until another Awake records a dispatcher. Items still queued are
    // kept.
    statics->_instance = nullptr;
}
