#pragma once
// Where the program's registry is published. Per world, like every static of game code.
#include "framework/services/IServiceRegistry.h"

#include <memory>

namespace KestrumGames::Services {

class AppServices {
public:
    // The published registry; AppServicesUninitializedException while there is none.
    static std::shared_ptr<IServiceRegistry> Instance();
    // Publishes `registry`, replacing the previous one without disposing it.
    static void SetInstance(std::shared_ptr<IServiceRegistry> registry);
    static bool IsInitialized();
    // Disposes the published registry when it is disposable, then withdraws it.
    static void Reset();
    // Withdraws any registry without disposing it; runs before the first scene loads.
    static void RunOnStart();

    AppServices() = delete;
};

} // namespace KestrumGames::Services
