#pragma once
// Awaiting several services at once.
#include "framework/services/IServiceRegistry.h"

#include <tuple>
#include <vector>

namespace KestrumGames::Services {

struct ServiceRegistryExtensions {
    // Asks for every type first (in order), then waits for all of them. Fails with the
    // first failure in type order, else is cancelled if any wait was; a null-marked type
    // fails the returned task instead of raising here. One type that never comes keeps
    // it pending even when another has already failed.
    template <class... Ts>
        requires(sizeof...(Ts) >= 2 && sizeof...(Ts) <= 10)
    static engine::Task<std::tuple<std::shared_ptr<Ts>...>> GetAsync(IServiceRegistry& registry,
                                                                     engine::CancellationToken token = {}) {
        // A braced list runs its elements in order.
        std::tuple<engine::Task<std::shared_ptr<Ts>>...> tasks{registry.template GetAsync<Ts>(token)...};
        co_await engine::Task<>::WhenAll(
            std::apply([](auto&... t) { return std::vector<engine::Task<>>{t...}; }, tasks));
        co_return std::apply([](auto&... t) { return std::make_tuple(t.Result()...); }, tasks);
    }
};

} // namespace KestrumGames::Services
