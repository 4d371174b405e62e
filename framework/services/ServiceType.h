#pragma once
// The key of a registry entry: the service type the caller names, with its full name
// for messages.
#include "engine/core/TypeName.h"

#include <string_view>
#include <typeindex>

namespace KestrumGames::Services {

struct ServiceType {
    std::type_index id;
    std::string_view fullName;

    template <class T>
    static ServiceType Of() {
        return {std::type_index(typeid(T)), engine::TypeName<T>()};
    }
    friend bool operator==(const ServiceType& a, const ServiceType& b) { return a.id == b.id; }
};

} // namespace KestrumGames::Services
