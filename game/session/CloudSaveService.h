#pragma once
// The cloud-save service the start-up group registers. On this platform the only one keeps
// nothing remotely: it is never connected, and loading or saving fails at once, before a
// task exists. The game's saves go through the publisher's cloud save instead; nothing
// asks the registry for this service.
#include "engine/core/Behaviour.h"
#include "engine/async/Cancellation.h"
#include "engine/core/Event.h"
#include "engine/async/Task.h"
#include "framework/services/Disposable.h"
#include "framework/services/IServiceRegistry.h"
#include "game/session/DependentSystemGroupInitializer.h"
#include "game/session/PlayerProgress.h"

#include <memory>

namespace Orvane::Session {

class ICloudSaveService {
public:
    virtual ~ICloudSaveService() = default;
    virtual bool IsConnected() = 0;
    virtual engine::Task<PlayerProgressData> LoadAsync() = 0;
    virtual engine::Task<> SaveAsync(const PlayerProgressData& data) = 0;
    engine::Event<PlayerProgressData> OnCloudDataChanged;
};

class LocalOnlyCloudSaveService : public ICloudSaveService {
public:
    bool IsConnected() override { return false; }
    // Both throw NotSupportedException "Cloud saves are not enabled!".
    engine::Task<PlayerProgressData> LoadAsync() override;
    engine::Task<> SaveAsync(const PlayerProgressData& data) override;
};

class CloudSaveServiceInitializer : public engine::Behaviour, public Orvane::Initialization::IDependentSystemInitializer {
    ENGINE_COMPONENT(CloudSaveServiceInitializer)
public:
    // Registers a LocalOnlyCloudSaveService under its own type; the token is not consulted.
    engine::Task<> InitializeAsync(std::shared_ptr<KestrumGames::Services::IServiceRegistry> services,
                                   engine::CancellationToken token) override;

    std::shared_ptr<KestrumGames::Services::IDisposable> registrationsHandle;

protected:
    void OnDisable() override;
};

} // namespace Orvane::Session
