#include "engine/net/NetworkPrefabTable.h"

#include "engine/assets/AssetDatabase.h"
#include "engine/base/Exceptions.h"
#include "engine/core/Instantiate.h"
#include "engine/text/Format.h"
#include "engine/core/GameObject.h"
#include "engine/log/Log.h"
#include "engine/net/NetworkObject.h"
#include "engine/net/NetworkRunner.h"

#include <map>
#include <mutex>

namespace engine::net {

namespace {

struct Entry {
    std::string name;
    NetworkPrefabBuilder builder;
};

struct Table {
    std::mutex mutex;
    std::map<std::uint32_t, Entry> byId;
};

Table& TheTable() {
    static Table table;
    return table;
}

// FNV-1a, with 0 kept for "no prefab".
std::uint32_t HashName(const std::string& name) {
    std::uint32_t h = 2166136261u;
    for (unsigned char c : name) {
        h ^= c;
        h *= 16777619u;
    }
    return h == 0 ? 1u : h;
}

} // namespace

NetworkPrefabId NetworkPrefabTable::Register(const std::string& name, NetworkPrefabBuilder builder) {
    if (name.empty()) throw ArgumentException("A prefab needs a name.", "name");
    if (!builder) throw ArgumentNullException("A prefab needs a builder.", "builder");
    std::uint32_t id = HashName(name);
    auto& t = TheTable();
    std::lock_guard lock(t.mutex);
    auto it = t.byId.find(id);
    if (it != t.byId.end() && it->second.name != name)
        throw ArgumentException(Format("The prefab name '{0}' has the same id as '{1}'; rename one of them.", name, it->second.name),
                                "name");
    t.byId[id] = Entry{name, std::move(builder)};
    return NetworkPrefabId{id};
}

NetworkPrefabId NetworkPrefabTable::RegisterContentPrefab(const std::string& contentPath) {
    std::string path, why;
    if (!NormalizeContentPath(contentPath, path, why))
        throw ArgumentException(Format("'{0}' is not a content path: {1}", contentPath, why), "contentPath");
    return Register(path, [path]() -> GameObject* {
        GameObject* prefab = AssetDatabase::LoadPrefab(path);
        return prefab ? Instantiate(prefab) : nullptr;
    });
}

void NetworkPrefabTable::Unregister(const std::string& name) {
    auto& t = TheTable();
    std::lock_guard lock(t.mutex);
    auto it = t.byId.find(HashName(name));
    if (it != t.byId.end() && it->second.name == name) t.byId.erase(it);
}

NetworkPrefabId NetworkPrefabTable::IdOf(const std::string& name) {
    auto& t = TheTable();
    std::lock_guard lock(t.mutex);
    auto it = t.byId.find(HashName(name));
    if (it == t.byId.end() || it->second.name != name) return {};
    return NetworkPrefabId{it->first};
}

bool NetworkPrefabTable::Contains(NetworkPrefabId id) {
    auto& t = TheTable();
    std::lock_guard lock(t.mutex);
    return t.byId.count(id.RawValue) != 0;
}

std::string NetworkPrefabTable::NameOf(NetworkPrefabId id) {
    auto& t = TheTable();
    std::lock_guard lock(t.mutex);
    auto it = t.byId.find(id.RawValue);
    return it == t.byId.end() ? std::string() : it->second.name;
}

NetworkObject* NetworkPrefabTable::Build(NetworkPrefabId id) {
    NetworkPrefabBuilder builder;
    std::string name;
    {
        auto& t = TheTable();
        std::lock_guard lock(t.mutex);
        auto it = t.byId.find(id.RawValue);
        if (it == t.byId.end()) return nullptr;
        builder = it->second.builder;
        name = it->second.name;
    }
    GameObject* go = builder();
    if (!go) return nullptr;
    auto* obj = go->GetComponent<NetworkObject>();
    if (!obj) {
        Debug::LogError(Format("The prefab '{0}' has no NetworkObject on its root", name));
        engine::Object::Destroy(go);
        return nullptr;
    }
    return obj;
}

void NetworkPrefabTable::Clear() {
    auto& t = TheTable();
    std::lock_guard lock(t.mutex);
    t.byId.clear();
}

NetworkObject* NetworkObjectProviderDefault::AcquirePrefabInstance(NetworkRunner&, NetworkPrefabId prefab) {
    return NetworkPrefabTable::Build(prefab);
}

void NetworkObjectProviderDefault::ReleaseInstance(NetworkRunner&, NetworkObject* instance) {
    if (instance && instance->gameObject() && instance->IsAlive()) engine::Object::Destroy(instance->gameObject());
}

std::shared_ptr<AsyncOperation> NetworkSceneManagerDefault::LoadNetworkScene(NetworkRunner&, const std::string& path,
                                                                             LoadSceneMode mode) {
    return SceneManager::LoadSceneAsync(path, mode);
}

} // namespace engine::net
