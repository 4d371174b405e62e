#pragma once
// A networked reference to a behaviour: the two words of its id, resolved to the
// behaviour on the runner (null when it does not resolve: not yet replicated, despawned,
// or of another type).
#include "engine/net/NetworkId.h"
#include "engine/net/NetworkRunner.h"

#include <tuple>

namespace engine::net {

template <class T>
struct NetworkBehaviourRef {
    NetworkBehaviourId Id;

    NetworkBehaviourRef() = default;
    NetworkBehaviourRef(const T* behaviour) : Id(behaviour ? behaviour->Id() : NetworkBehaviourId{}) {}

    bool IsSet() const { return Id.IsValid(); }
    // On `runner`, or the current world's running runner when none is given.
    T* Get(const NetworkRunner* runner = nullptr) const {
        if (!Id.IsValid()) return nullptr;
        if (!runner) runner = NetworkRunner::Default();
        return runner ? runner->TryFindBehaviour<T>(Id) : nullptr;
    }

    friend bool operator==(const NetworkBehaviourRef&, const NetworkBehaviourRef&) = default;
    static constexpr auto NetworkFields() { return std::tuple{&NetworkBehaviourRef::Id}; }
};

} // namespace engine::net
