/*
 * Keeps one registry pointer per world and hands out shared ownership of it. SetInstance must come
 * before Instance, which throws while the pointer is empty.
 */
#include "framework/services/AppServices.h"

#include "engine/core/World.h"
#include "engine/base/WorldLocal.h"
#include "framework/services/ServiceExceptions.h"

namespace KestrumGames::Services {

namespace {
struct AppServicesState {
    std::shared_ptr<IServiceRegistry> currentInstance;
};

AppServicesState& State() { return engine::WorldStatic<AppServicesState>(); }

// Initialising this constant registers the hook, so no other code has to call RunOnStart.
const bool kRunOnStartHooked = engine::RegisterStartupHook(engine::StartupStage::BeforeSceneLoad, &AppServices::RunOnStart);
} // namespace

std::shared_ptr<IServiceRegistry> AppServices::Instance() {
    auto registry = State().currentInstance;
    if (!registry) throw Exceptions::AppServicesUninitializedException();
    return registry;
}

void AppServices::SetInstance(std::shared_ptr<IServiceRegistry> registry) { State().currentInstance = std::move(registry); }

bool AppServices::IsInitialized() { return State().currentInstance != nullptr; }

void AppServices::Reset() {
    auto& state = State();
    // Dispose runs while the registry is still published. The cast gives null for an empty pointer
    // or a registry that is not disposable, such as DynamicServiceRegistry, which is then just
    // dropped.
    if (auto* disposable = dynamic_cast<IDisposable*>(state.currentInstance.get())) disposable->Dispose();
    state.currentInstance.reset();
}

void AppServices::RunOnStart() {
    (void)kRunOnStartHooked;
    State().currentInstance.reset();
}

} // namespace KestrumGames::Services
