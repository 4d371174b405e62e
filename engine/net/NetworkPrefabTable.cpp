/*
 * Keeps the process-wide map from prefab ids to builders and makes instances from it. A name is
 * hashed to its id, and the name stored beside the builder tells a true match from a hash
 * collision. The manifest's list is read, checked and cached apart from the table, then fed into
 * it through the same registration as other prefabs. Each of the two stores has its own mutex.
 */
#include "engine/net/NetworkPrefabTable.h"

#include "engine/assets/AssetDatabase.h"
#include "engine/assets/ContentFile.h"
#include "engine/base/Exceptions.h"
#include "engine/core/Instantiate.h"
#include "engine/text/Format.h"
#include "engine/core/GameObject.h"
#include "engine/log/Log.h"
#include "engine/net/NetworkObject.h"
#include "engine/net/NetworkRunner.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <filesystem>
#include <map>
#include <mutex>
#include <set>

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

// A function-local static is built on first use, so registering from another file's static
// initialiser finds it ready.
Table& TheTable() {
    static Table table;
    return table;
}

// FNV-1a, with 0 kept for "no prefab".
std::uint32_t HashName(const std::string& name) {
    std::uint32_t h = 2166136261u;
    // Bytes are taken as unsigned: where char is signed, 0xC3 would widen to 0xFFFFFFC3 and give
    // peers on other platforms a different id.
    for (unsigned char c : name) {
        h ^= c;
        h *= 16777619u;
    }
    // A hash of 0 becomes 1; a name that truly hashes to 1 then collides with it, which Register
    // reports.
    return h == 0 ? 1u : h;
}

struct ContentList {
    std::mutex mutex;
    std::string version;
    std::vector<std::string> paths;
};

ContentList& TheContentList() {
    static ContentList list;
    return list;
}

std::vector<std::string> ReadContentList() {
    std::vector<std::string> out;
    auto list = ReadManifestEntry("networkPrefabs");
    if (!list) return out;
    ContentReadContext ctx("manifest.json");
    ReadContext::Scope at(ctx, "networkPrefabs");
    if (!list->is_array()) {
        ctx.Error("expected an array of prefab paths");
        return out;
    }
    std::error_code ec;
    std::set<std::string> seen;
    for (size_t i = 0; i < list->size(); ++i) {
        ReadContext::Scope item(ctx, i);
        const auto& entry = (*list)[i];
        std::string path, why;
        if (!entry.is_string()) {
            ctx.Error("expected a prefab path (a string); the entry is left out");
            continue;
        }
        if (!NormalizeContentPath(entry.get<std::string>(), path, why)) {
            ctx.Error(why + "; the entry is left out");
            continue;
        }
        // Compared after normalising, so two spellings of one path count as a repeat; the first
        // one stays.
        if (!seen.insert(path).second) {
            ctx.Error("'" + path + "' is listed twice");
            continue;
        }
        // With the error code passed in, the call does not throw: a path that cannot be examined
        // counts as missing.
        if (!std::filesystem::is_regular_file(ContentFilePath(path), ec)) {
            ctx.Error("'" + path + "' does not exist; the entry is left out");
            continue;
        }
        out.push_back(std::move(path));
    }
    return out;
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
    // The lambda keeps only the path and asks for the prefab at each build, so a prefab that does
    // not load shows up there as null, not at registration.
    return Register(path, [path]() -> GameObject* {
        GameObject* prefab = AssetDatabase::LoadPrefab(path);
        return prefab ? Instantiate(prefab) : nullptr;
    });
}

std::vector<std::string> NetworkPrefabTable::RegisterContentList() {
    auto& list = TheContentList();
    // Held while the loop below takes the table's mutex, so the order is list first, then table;
    // code taking them the other way round could deadlock.
    std::lock_guard lock(list.mutex);
    std::string version = ContentFileVersion("manifest.json");
    if (version != list.version) {
        list.version = version;
        list.paths = ReadContentList();
    }
    std::vector<std::string> registered;
    // Runs even when the manifest is unchanged, which puts the entries back after a Clear or
    // Unregister.
    for (const auto& path : list.paths) {
        // Caught per path, so a name collision costs one entry and the rest still register.
        try {
            RegisterContentPrefab(path);
            registered.push_back(path);
        } catch (const std::exception& e) {
            Debug::LogError(Format("manifest.json: networkPrefabs: '{0}' is left out: {1}", path, e.what()));
        }
    }
    return registered;
}

// Answers from the cached list without reading the manifest, so it is false until
// RegisterContentList has run; a path whose registration failed still counts as listed.
bool NetworkPrefabTable::IsListed(const std::string& contentPath) {
    std::string path, why;
    if (!NormalizeContentPath(contentPath, path, why)) return false;
    auto& list = TheContentList();
    std::lock_guard lock(list.mutex);
    return std::find(list.paths.begin(), list.paths.end(), path) != list.paths.end();
}

void NetworkPrefabTable::Unregister(const std::string& name) {
    auto& t = TheTable();
    std::lock_guard lock(t.mutex);
    auto it = t.byId.find(HashName(name));
    // The hash alone could match another prefab's entry, so the name must agree before anything is
    // erased.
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
        // Copied so that the builder runs after the lock is released: std::mutex is not recursive,
        // and a builder that used the table would deadlock. The copy also outlives a replacement
        // of the entry.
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
