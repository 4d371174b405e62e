/*
 * Runs a group of service initializers side by side and waits for either all of them or a
 * time-out. OnEnable starts Run without waiting for it; Run waits for the scene-state manager,
 * takes its token and starts one Track per initializer. The tracks share one in-progress list, and
 * each removes its entry on success, so the entries left at a time-out name what was still being
 * waited for.
 */
#include "game/session/DependentSystemGroupInitializer.h"

#include "engine/core/FieldCodecs.h"
#include "engine/log/Log.h"
#include "engine/core/TypeName.h"
#include "framework/async/AsyncUtil.h"
#include "framework/async/TaskExtensions.h"
#include "framework/services/AppServices.h"
#include "game/session/SceneStateManager.h"

#include <algorithm>
#include <chrono>

namespace Orvane::Services {

using Initialization::IDependentSystemInitializer;
using KestrumGames::Services::AppServices;
using KestrumGames::Services::IServiceRegistry;

namespace {
engine::Task<> TimeoutAfter(engine::CancellationToken token) {
    co_await engine::Task<>::Delay(std::chrono::seconds(DependentSystemGroupInitializer::InitializationTimeoutSeconds), token);
    throw DependentSystemGroupInitializer::TimeoutException();
}
} // namespace

void DependentSystemGroupInitializer::Fail(const std::string&) {}
void DependentSystemGroupInitializer::FailWithMessage(const std::string&, const std::string&) {}

void DependentSystemGroupInitializer::Reflect(engine::FieldVisitor& v) {
    v("dependentSystemInitializers", dependentSystemInitializers);
}

void DependentSystemGroupInitializer::OnEnable() {
    std::shared_ptr<IServiceRegistry> services = AppServices::Instance();
    KestrumGames::Async::Extensions::TaskExtensions::Forget(Run(std::move(services)));
}

// The raw interface pointer cannot tell that its component was destroyed, so the handle kept
// beside it decides whether it is listed.
std::vector<IDependentSystemInitializer*> DependentSystemGroupInitializer::AliveInitializers(const std::vector<Running>& list) {
    std::vector<IDependentSystemInitializer*> out;
    for (const auto& r : list)
        if (r.component) out.push_back(r.initializer);
    return out;
}

engine::Task<> DependentSystemGroupInitializer::Track(Running running, std::shared_ptr<IServiceRegistry> services,
                                                      engine::CancellationToken token, RunningList inProgress) {
    co_await running.initializer->InitializeAsync(std::move(services), token);
    // Cancellation during the initializer's work ends the track here, so its entry stays in the
    // list.
    token.ThrowIfCancellationRequested();
    std::erase_if(*inProgress, [&](const Running& r) { return r.component.link() == running.component.link(); });
}

engine::Task<> DependentSystemGroupInitializer::Run(std::shared_ptr<IServiceRegistry> services) {
    auto managerExists = [] { return SceneStateManager::IsInstantiated(); };
    co_await KestrumGames::Async::AsyncUtil::WaitUntil(managerExists);
    SceneStateManager* manager = SceneStateManager::Instance();
    if (!manager) co_return;
    engine::CancellationToken token = manager->InitCancellationToken();

    auto inProgress = std::make_shared<std::vector<Running>>();
    // Empty entries and components that are not initializers are passed over, since the cast gives
    // null for both.
    for (const auto& entry : dependentSystemInitializers)
        if (auto* initializer = dynamic_cast<IDependentSystemInitializer*>(entry.Get()))
            inProgress->push_back({entry, initializer});
    // The loop below needs its own copy: an initializer that finishes at once makes its Track
    // erase from the shared list during the loop. With three initializers the shared list may drop
    // to two while the copy still yields all three.
    const std::vector<Running> started = *inProgress;
    initializersInProgress = AliveInitializers(started);
    engine::Ref<DependentSystemGroupInitializer> self(this);

    std::vector<engine::Task<>> tracked;
    for (const auto& running : started) {
        engine::Task<> t = Track(running, services, token, inProgress);
        // The callback can run after this component is gone, so it holds a handle to the component
        // and checks it, and shares ownership of the list.
        t.OnCompleted([self, inProgress] {
            if (auto* group = self.Get()) group->initializersInProgress = AliveInitializers(*inProgress);
        });
        tracked.push_back(t);
    }
    engine::Task<> group = engine::Task<>::WhenAll(tracked);
    engine::Task<> timeout = TimeoutAfter(token);
    engine::Task<engine::Task<>> first = engine::Task<>::WhenAny({group, timeout});
    // Awaiting gives the task that finished first, not its result, so a failure is not thrown here
    // and is examined below.
    engine::Task<> winner = co_await first;

    // The registry may have been replaced during the wait; a time-out of a run for an old registry
    // is then dropped silently.
    bool sameRegistry = AppServices::IsInitialized() && AppServices::Instance() == services;
    // The fault check separates a time-out that was reached from a delay that ended through
    // cancellation.
    if (winner == timeout && timeout.IsFaulted()) {
        std::string names;
        // Two entries left read as "[A, B]"; one whose component has been destroyed still gets a
        // place in the list.
        for (const auto& running : *inProgress) {
            engine::Component* component = running.component.Get();
            names += (names.empty() ? "" : ", ") +
                     std::string(component ? component->ComponentTypeName() : "a destroyed initializer");
        }
        if (sameRegistry) {
            std::string line = "Timed out during initialization waiting for: [" + names + "]";
            engine::Debug::LogError(line);
            FailWithMessage(line, "Init02");
        }
        // Leaving here does not cancel the initializers: their tracks go on and keep updating
        // initializersInProgress.
        co_return;
    }
    if (group.IsFaulted()) {
        // Logged even when the registry has changed; only the failure code depends on it.
        engine::Debug::LogException(engine::UnwrapAggregate(group.Exception()));
        if (sameRegistry) Fail("Init01");
    }
}

} // namespace Orvane::Services
