/*
 * Stores services by type and lets callers wait for ones that are not there yet. A lookup that
 * misses in GetAsyncEntry leaves a pending source in unfulfilledGets; a later registration of that
 * type writes the entry, takes the source out and completes or fails it. The returned handle
 * shares the entry map and undoes the registration.
 */
#include "framework/services/DynamicServiceRegistry.h"

#include "engine/log/Log.h"
#include "framework/services/ServiceExceptions.h"

namespace KestrumGames::Services {

using Exceptions::ServiceFailedInitializationException;

void DynamicServiceRegistry::RegistrationHandle::Dispose() {
    if (disposed) return;
    // Set before anything else, so a service whose Dispose reaches this handle again returns at
    // once.
    disposed = true;
    auto it = registrations->find(type_.id);
    // Once B has replaced A, disposing A's handle leaves B's entry in place but still disposes A.
    if (it != registrations->end() && it->second.service.get() == service.get()) registrations->erase(it);
    if (disposable_) disposable_->Dispose();
}

// Handles share this map, so one disposed after the registry is gone still has a map to search.
DynamicServiceRegistry::DynamicServiceRegistry() : registrations(std::make_shared<RegistrationMap>()) {}

DynamicServiceRegistry::~DynamicServiceRegistry() {
    // Moved to a local first, so code resumed by Cancel cannot change the map while it is being
    // walked.
    auto pending = std::move(unfulfilledGets);
    for (auto& [type, source] : pending) source->Cancel();
}

std::shared_ptr<detail::PendingGet> DynamicServiceRegistry::TakePending(ServiceType type) {
    auto it = unfulfilledGets.find(type.id);
    if (it == unfulfilledGets.end()) return nullptr;
    auto source = std::move(it->second);
    // Removed before the caller settles the source, so resumed code can touch unfulfilledGets
    // without disturbing this step.
    unfulfilledGets.erase(it);
    return source;
}

std::shared_ptr<IDisposable> DynamicServiceRegistry::RegisterEntry(ServiceType type, std::shared_ptr<void> service,
                                                                   std::shared_ptr<IDisposable> disposable) {
    (*registrations)[type.id] = Entry{service};
    // The entry is in place before the waiters resume, so they find it with TryGet.
    if (auto source = TakePending(type)) source->Complete(service);
    // The service is moved only here, after the entry and the waiters have had it.
    return std::make_shared<RegistrationHandle>(type, std::move(service), std::move(disposable), registrations);
}

std::shared_ptr<IDisposable> DynamicServiceRegistry::RegisterNullEntry(ServiceType type) {
    engine::Debug::Log("Register NULL service: " + std::string(type.fullName));
    (*registrations)[type.id] = Entry{};
    if (auto source = TakePending(type))
        source->Fail(std::make_exception_ptr(ServiceFailedInitializationException(type)));
    return std::make_shared<RegistrationHandle>(type, nullptr, nullptr, registrations);
}

bool DynamicServiceRegistry::TryGetEntry(ServiceType type, std::shared_ptr<void>& service) {
    auto it = registrations->find(type.id);
    if (it == registrations->end()) {
        service = nullptr;
        return false;
    }
    // A null marker throws instead of returning false, which keeps a failed service apart from one
    // not registered yet.
    if (!it->second.service) throw ServiceFailedInitializationException(type);
    service = it->second.service;
    return true;
}

std::shared_ptr<detail::PendingGet> DynamicServiceRegistry::GetAsyncEntry(ServiceType type,
                                                                          engine::CancellationToken token,
                                                                          std::shared_ptr<void>& found,
                                                                          detail::PendingFactory make) {
    // Checked before any wait is created, so a null marker throws straight to the caller instead
    // of failing a task.
    if (TryGetEntry(type, found)) return nullptr;
    // One shared task per type: a later caller's token is not looked at.
    if (auto it = unfulfilledGets.find(type.id); it != unfulfilledGets.end()) return it->second;
    auto source = make();
    if (token.CanBeCanceled()) {
        // Runs on the cancelling thread; it only touches the source, which is thread-safe.
        std::weak_ptr<detail::PendingGet> weak = source;
        token.Register([weak] {
            if (auto s = weak.lock()) s->Cancel();
        });
    }
    // Stays until a registration of either kind takes it out or the destructor cancels it.
    unfulfilledGets[type.id] = source;
    return source;
}

} // namespace KestrumGames::Services
