#pragma once
// The registry contract: services keyed by the type the caller names (exactly that
// type: an object registered as an interface is not found under its class).
//
// Services are shared objects (std::shared_ptr<T>); an empty pointer is "no service".
// The typed operations sit on a type-erased core that implementations provide.
#include "engine/async/Cancellation.h"
#include "engine/async/Task.h"
#include "framework/services/Disposable.h"
#include "framework/services/ServiceType.h"

#include <memory>

namespace KestrumGames::Services {

namespace detail {

// The producer side of the task shared by every waiter of one service type.
class PendingGet {
public:
    virtual ~PendingGet() = default;
    virtual void Complete(const std::shared_ptr<void>& service) = 0;
    virtual void Fail(std::exception_ptr error) = 0;
    virtual void Cancel() = 0;
};

template <class T>
class TypedPendingGet final : public PendingGet {
public:
    void Complete(const std::shared_ptr<void>& service) override {
        source.TrySetResult(std::static_pointer_cast<T>(service));
    }
    void Fail(std::exception_ptr error) override { source.TrySetException(std::move(error)); }
    void Cancel() override { source.TrySetCanceled(); }

    engine::TaskCompletionSource<std::shared_ptr<T>> source;
};

using PendingFactory = std::shared_ptr<PendingGet> (*)();

template <class T>
std::shared_ptr<PendingGet> MakePending() {
    return std::make_shared<TypedPendingGet<T>>();
}

// The service viewed as disposable (sharing its ownership), or empty.
template <class T>
std::shared_ptr<IDisposable> AsDisposable(const std::shared_ptr<T>& service) {
    IDisposable* disposable = nullptr;
    if constexpr (std::is_convertible_v<T*, IDisposable*>)
        disposable = service.get();
    else if constexpr (std::is_polymorphic_v<T>)
        disposable = dynamic_cast<IDisposable*>(service.get());
    return disposable ? std::shared_ptr<IDisposable>(service, disposable) : nullptr;
}

} // namespace detail

class IServiceRegistry {
public:
    virtual ~IServiceRegistry() = default;

    // Stores `service` as the entry for T and serves the waiters of T. Keep the handle:
    // disposing it withdraws the entry (unless replaced since) and disposes the service.
    template <class T>
    std::shared_ptr<IDisposable> Register(std::shared_ptr<T> service) {
        auto disposable = detail::AsDisposable(service);
        return RegisterEntry(ServiceType::Of<T>(), std::static_pointer_cast<void>(std::move(service)),
                             std::move(disposable));
    }

    // Declares that T failed to come up: waiters fail, later lookups raise.
    template <class T>
    std::shared_ptr<IDisposable> RegisterNullService() {
        return RegisterNullEntry(ServiceType::Of<T>());
    }

    // False when T has no entry; raises ServiceFailedInitializationException for the null marker.
    template <class T>
    bool TryGet(std::shared_ptr<T>& service) {
        std::shared_ptr<void> found;
        bool has = TryGetEntry(ServiceType::Of<T>(), found);
        service = has ? std::static_pointer_cast<T>(found) : nullptr;
        return has;
    }

    // Completed at once when T is registered; otherwise the task every waiter of T shares.
    template <class T>
    engine::Task<std::shared_ptr<T>> GetAsync(engine::CancellationToken token = {}) {
        std::shared_ptr<void> found;
        auto pending = GetAsyncEntry(ServiceType::Of<T>(), token, found, &detail::MakePending<T>);
        if (!pending) return engine::Task<>::FromResult(std::static_pointer_cast<T>(found));
        return static_cast<detail::TypedPendingGet<T>&>(*pending).source.Task();
    }

    // The service, or empty when T has no entry.
    template <class T>
    std::shared_ptr<T> Get() {
        std::shared_ptr<T> service;
        if (TryGet<T>(service)) return service;
        return nullptr;
    }

protected:
    virtual std::shared_ptr<IDisposable> RegisterEntry(ServiceType type, std::shared_ptr<void> service,
                                                       std::shared_ptr<IDisposable> disposable) = 0;
    virtual std::shared_ptr<IDisposable> RegisterNullEntry(ServiceType type) = 0;
    virtual bool TryGetEntry(ServiceType type, std::shared_ptr<void>& service) = 0;
    // Empty with `found` set when the service is there; else the pending source of `type`
    // (made with `make` when there is none yet).
    virtual std::shared_ptr<detail::PendingGet> GetAsyncEntry(ServiceType type, engine::CancellationToken token,
                                                              std::shared_ptr<void>& found,
                                                              detail::PendingFactory make) = 0;
};

} // namespace KestrumGames::Services
