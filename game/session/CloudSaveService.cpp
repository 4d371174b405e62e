/*
 * Puts a cloud-save service that refuses every load and save into the service registry, and takes
 * it out again when the initializer is disabled.
 */
#include "game/session/CloudSaveService.h"

#include "engine/base/Exceptions.h"

namespace Orvane::Session {

engine::Task<PlayerProgressData> LocalOnlyCloudSaveService::LoadAsync() {
    throw engine::NotSupportedException("Cloud saves are not enabled!");
}

engine::Task<> LocalOnlyCloudSaveService::SaveAsync(const PlayerProgressData&) {
    throw engine::NotSupportedException("Cloud saves are not enabled!");
}

engine::Task<> CloudSaveServiceInitializer::InitializeAsync(std::shared_ptr<KestrumGames::Services::IServiceRegistry> services,
                                                            engine::CancellationToken) {
    // Every exception, the null registry's included, comes back as a failed task, so a caller
    // meets errors in one place, by awaiting.
    try {
        if (!services) throw engine::ArgumentNullException("no service registry", "services");
        registrationsHandle = services->Register<LocalOnlyCloudSaveService>(std::make_shared<LocalOnlyCloudSaveService>());
    } catch (...) {
        return engine::Task<>::FromException(std::current_exception());
    }
    return engine::Task<>::CompletedTask();
}

void CloudSaveServiceInitializer::OnDisable() {
    if (registrationsHandle) registrationsHandle->Dispose();
    // Dropping the handle makes a second disable do nothing.
    registrationsHandle.reset();
}

} // namespace Orvane::Session
