#pragma once
// The game's sign-in service. On this platform the only one always reports a signed-in
// player; it is registered at start-up under its own type, not under the interface.
#include "engine/core/Behaviour.h"
#include "engine/async/Cancellation.h"
#include "engine/core/Event.h"
#include "engine/async/Task.h"
#include "framework/services/Disposable.h"
#include "framework/services/IServiceRegistry.h"

#include <memory>

namespace Orvane::Meta {

class IAuthenticationService {
public:
    virtual ~IAuthenticationService() = default;
    virtual bool IsSignedIn() = 0;
    engine::Event<bool> OnAuthenticationStateChanged;
};

} // namespace Orvane::Meta

namespace Services {

class DebugAuthenticationService : public Orvane::Meta::IAuthenticationService {
public:
    // Logs "Simulating player is signed in".
    bool IsSignedIn() override;
};

namespace Initializers {

class AuthenticationServiceInitializer : public engine::Behaviour {
    ENGINE_COMPONENT(AuthenticationServiceInitializer)
public:
    // Registers a DebugAuthenticationService; the token is not consulted.
    engine::Task<> InitializeAsync(KestrumGames::Services::IServiceRegistry& services, engine::CancellationToken token);

    std::shared_ptr<KestrumGames::Services::IDisposable> registrationsHandle;

protected:
    void OnDisable() override;
};

} // namespace Initializers
} // namespace Services
