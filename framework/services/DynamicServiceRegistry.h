#pragma once
// The registry the program publishes: a map of entries and a map of pending waits.
// Main thread only; the one thing that may happen elsewhere is a waiter's token
// cancelling the shared task of its type.
#include "framework/services/IServiceRegistry.h"

#include <typeindex>
#include <unordered_map>

namespace KestrumGames::Services {

class DynamicServiceRegistry final : public IServiceRegistry {
public:
    struct Entry {
        // Empty for the null marker: declared, but failed to come up.
        std::shared_ptr<void> service;
    };
    using RegistrationMap = std::unordered_map<std::type_index, Entry>;

    // The handle one registration returns (the same type for every T).
    class RegistrationHandle final : public IDisposable {
    public:
        RegistrationHandle(ServiceType type, std::shared_ptr<void> service, std::shared_ptr<IDisposable> disposable,
                           std::shared_ptr<RegistrationMap> registrations)
            : service(std::move(service)),
              registrations(std::move(registrations)),
              type_(type),
              disposable_(std::move(disposable)) {}
        // Withdraws the entry when it still holds this very service (a null handle matches
        // the null marker), then disposes the service if it is disposable. Once only.
        void Dispose() override;

        std::shared_ptr<void> service;                   // empty for a null registration
        std::shared_ptr<RegistrationMap> registrations;  // the registry's, shared
        bool disposed = false;

    private:
        ServiceType type_;
        std::shared_ptr<IDisposable> disposable_;        // the service, when it is disposable
    };
    template <class T>
    using Registration = RegistrationHandle;

    DynamicServiceRegistry();
    // A registry that goes away cancels the waits it still holds: nothing could serve them.
    ~DynamicServiceRegistry() override;

    std::shared_ptr<RegistrationMap> registrations;
    std::unordered_map<std::type_index, std::shared_ptr<detail::PendingGet>> unfulfilledGets;

protected:
    std::shared_ptr<IDisposable> RegisterEntry(ServiceType type, std::shared_ptr<void> service,
                                               std::shared_ptr<IDisposable> disposable) override;
    std::shared_ptr<IDisposable> RegisterNullEntry(ServiceType type) override;
    bool TryGetEntry(ServiceType type, std::shared_ptr<void>& service) override;
    std::shared_ptr<detail::PendingGet> GetAsyncEntry(ServiceType type, engine::CancellationToken token,
                                                      std::shared_ptr<void>& found,
                                                      detail::PendingFactory make) override;

private:
    std::shared_ptr<detail::PendingGet> TakePending(ServiceType type);
};

} // namespace KestrumGames::Services
