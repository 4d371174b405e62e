#pragma once
// Type names to factories, for the components and assets that content files name
// ("Orvane::RoomSO"). One registry per process; names default to the qualified C++ name.
//
// Static libraries drop object files nothing refers to, and a type that is only ever
// made from content is exactly such a file. So each module lists its types in one
// registration function (`void RegisterShipTypes()` calling RegisterComponent<...>()
// and RegisterAsset<...>()), and the program calls those functions at start-up.
// ENGINE_REGISTER_COMPONENT / ENGINE_REGISTER_ASSET register from a static initialiser
// and are safe only in object files the program links anyway (its own sources).
#include "engine/assets/Asset.h"
#include "engine/core/Component.h"

#include <memory>
#include <string>
#include <typeindex>
#include <vector>

namespace engine {

class TypeRegistry {
public:
    using ComponentFactory = std::unique_ptr<Component> (*)();
    using AssetFactory = std::unique_ptr<Asset> (*)();

    // Registering a name again for the same type does nothing; for another type the
    // later registration wins (with a warning).
    static void AddComponent(const std::string& name, std::type_index type, ComponentFactory make);
    static void AddAsset(const std::string& name, std::type_index type, AssetFactory make);

    // Null when the name is not registered.
    static std::unique_ptr<Component> CreateComponent(const std::string& name);
    static std::unique_ptr<Asset> CreateAsset(const std::string& name);
    static bool IsComponent(const std::string& name);
    static bool IsAsset(const std::string& name);

    // The registered name of an instance's type; its own type name when unregistered.
    static std::string NameOf(const Component& component);
    static std::string NameOf(const Asset& asset);

    static std::vector<std::string> ComponentNames();
    static std::vector<std::string> AssetNames();
};

template <class T>
bool RegisterComponent(const std::string& name = detail::CppTypeName<T>()) {
    static_assert(std::is_base_of_v<Component, T> && std::is_default_constructible_v<T>);
    TypeRegistry::AddComponent(name, std::type_index(typeid(T)),
                               [] { return std::unique_ptr<Component>(std::make_unique<T>()); });
    return true;
}

template <class T>
bool RegisterAsset(const std::string& name = detail::CppTypeName<T>()) {
    static_assert(std::is_base_of_v<Asset, T> && std::is_default_constructible_v<T>);
    TypeRegistry::AddAsset(name, std::type_index(typeid(T)), [] { return std::unique_ptr<Asset>(std::make_unique<T>()); });
    return true;
}

#define ENGINE_REGISTRY_CONCAT2(a, b) a##b
#define ENGINE_REGISTRY_CONCAT(a, b) ENGINE_REGISTRY_CONCAT2(a, b)
#define ENGINE_REGISTER_COMPONENT(Type)                                                                         \
    [[maybe_unused]] static const bool ENGINE_REGISTRY_CONCAT(engineComponentRegistered_, __LINE__) =           \
        ::engine::RegisterComponent<Type>();
#define ENGINE_REGISTER_ASSET(Type)                                                                             \
    [[maybe_unused]] static const bool ENGINE_REGISTRY_CONCAT(engineAssetRegistered_, __LINE__) =               \
        ::engine::RegisterAsset<Type>();

} // namespace engine
