#include "vellora/AuthenticationService.h"

#include "engine/log/Log.h"

namespace Services {

bool DebugAuthenticationService::IsSignedIn() {
    engine::Debug::Log("Simulating player is signed in");
    return true;
}

namespace Initializers {

engine::Task<> AuthenticationServiceInitializer::InitializeAsync(KestrumGames::Services::IServiceRegistry& services,
                                                                 engine::CancellationToken) {
    // A throwing registration comes back as a failed task, so callers look in one place.
    try {
        registrationsHandle = services.Register<DebugAuthenticationService>(std::make_shared<DebugAuthenticationService>());
    } catch (...) {
        return engine::Task<>::FromException(std::current_exception());
    }
    return engine::Task<>::CompletedTask();
}

// Resetting the handle keeps a second disable from disposing twice.
void AuthenticationServiceInitializer::OnDisable() {
    if (registrationsHandle) registrationsHandle->Dispose();
    registrationsHandle.reset();
}

} // namespace Initializers
} // namespace Services
