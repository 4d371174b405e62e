/*
 * Keeps one table for components and one for assets behind a single mutex, and answers
 * name-to-factory and type-to-name questions from them. Registration goes through one template
 * that updates both maps of a table together. Creation looks a factory up by name, and NameOf goes
 * the other way from a live object. The public calls each take the lock themselves, so none of
 * them may be made by a thread that already holds it.
 */
#include "engine/assets/TypeRegistry.h"

#include "engine/log/Log.h"

#include <map>
#include <mutex>

namespace engine {
namespace {

template <class Factory>
struct Table {
    // The type is kept beside the factory so that a harmless repeat registration can be told from
    // two types claiming one name.
    struct Entry {
        std::type_index type;
        Factory make;
    };
    std::map<std::string, Entry> byName;
    // May hold fewer entries than byName: a type registered as "A" and then as "B" can be created
    // under either name, but maps only to "A" here.
    std::map<std::type_index, std::string> nameOf;
};

struct Registry {
    std::mutex mutex;
    Table<TypeRegistry::ComponentFactory> components;
    Table<TypeRegistry::AssetFactory> assets;
};

// Made on first use: registration may run from static initialisers of any order.
Registry& Reg() {
    static Registry r;
    return r;
}

// The caller holds the registry's mutex, since both maps have to change as one step.
template <class Factory>
void Add(Table<Factory>& table, const std::string& name, std::type_index type, Factory make, const char* kind) {
    auto it = table.byName.find(name);
    if (it != table.byName.end()) {
        if (it->second.type == type) return;
        Debug::LogWarning(std::string("The ") + kind + " type name '" + name +
                          "' was registered again for another type; the later one is used.");
        // Has to come before the erase of `it`, which destroys the entry this line reads the type
        // from.
        table.nameOf.erase(it->second.type);
        table.byName.erase(it);
    }
    table.byName.emplace(name, typename Table<Factory>::Entry{type, make});
    table.nameOf.emplace(type, name); // the first name registered for a type names it on saving
}

// The names come out sorted, because the map is ordered by key, and not in registration order.
template <class Factory>
std::vector<std::string> Names(const Table<Factory>& table) {
    std::vector<std::string> out;
    for (auto& [name, entry] : table.byName) out.push_back(name);
    return out;
}

} // namespace

void TypeRegistry::AddComponent(const std::string& name, std::type_index type, ComponentFactory make) {
    auto& r = Reg();
    std::lock_guard lock(r.mutex);
    Add(r.components, name, type, make, "component");
}

void TypeRegistry::AddAsset(const std::string& name, std::type_index type, AssetFactory make) {
    auto& r = Reg();
    std::lock_guard lock(r.mutex);
    Add(r.assets, name, type, make, "asset");
}

std::unique_ptr<Component> TypeRegistry::CreateComponent(const std::string& name) {
    // The factory is copied out so that the lock ends before it runs. A constructor that asks the
    // registry something would otherwise block on a mutex its own thread holds.
    ComponentFactory make = nullptr;
    {
        auto& r = Reg();
        std::lock_guard lock(r.mutex);
        auto it = r.components.byName.find(name);
        if (it == r.components.byName.end()) return nullptr;
        make = it->second.make;
    }
    return make();
}

std::unique_ptr<Asset> TypeRegistry::CreateAsset(const std::string& name) {
    AssetFactory make = nullptr;
    {
        auto& r = Reg();
        std::lock_guard lock(r.mutex);
        auto it = r.assets.byName.find(name);
        if (it == r.assets.byName.end()) return nullptr;
        make = it->second.make;
    }
    return make();
}

bool TypeRegistry::IsComponent(const std::string& name) {
    auto& r = Reg();
    std::lock_guard lock(r.mutex);
    return r.components.byName.count(name) > 0;
}

bool TypeRegistry::IsAsset(const std::string& name) {
    auto& r = Reg();
    std::lock_guard lock(r.mutex);
    return r.assets.byName.count(name) > 0;
}

std::string TypeRegistry::NameOf(const Component& component) {
    auto& r = Reg();
    std::lock_guard lock(r.mutex);
    // For a polymorphic class, typeid on a reference gives the type of the actual object, so a
    // derived component is found through its base.
    auto it = r.components.nameOf.find(std::type_index(typeid(component)));
    return it != r.components.nameOf.end() ? it->second : detail::DynamicTypeName(&component);
}

std::string TypeRegistry::NameOf(const Asset& asset) {
    auto& r = Reg();
    std::lock_guard lock(r.mutex);
    auto it = r.assets.nameOf.find(std::type_index(typeid(asset)));
    return it != r.assets.nameOf.end() ? it->second : std::string(asset.AssetTypeName());
}

std::vector<std::string> TypeRegistry::ComponentNames() {
    auto& r = Reg();
    std::lock_guard lock(r.mutex);
    return Names(r.components);
}

std::vector<std::string> TypeRegistry::AssetNames() {
    auto& r = Reg();
    std::lock_guard lock(r.mutex);
    return Names(r.assets);
}

} // namespace engine
