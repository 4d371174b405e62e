#pragma once
// The prefabs a session can spawn. Every peer registers the same names; a prefab's id is a
// stable hash of its name, so peers agree on ids whatever order they register in. How an
// instance is made is the object provider's business: the default one runs the prefab's
// builder in the current world.
#include "engine/core/Scene.h"
#include "engine/net/NetworkId.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace engine {
class GameObject;
}

namespace engine::net {

class NetworkObject;
class NetworkRunner;

// Makes one live instance of a prefab: a fresh object hierarchy in the current world with a
// NetworkObject on its root.
using NetworkPrefabBuilder = std::function<GameObject*()>;

class NetworkPrefabTable {
public:
    // Adds or replaces a prefab; raises ArgumentException for an empty name or a name whose
    // id collides with another prefab's.
    static NetworkPrefabId Register(const std::string& name, NetworkPrefabBuilder builder);
    // A prefab of the content folder, named by its canonical content path; its instances are
    // copies (Instantiate) of the prefab template loaded in the current world. Raises
    // ArgumentException for a path that is not a content path.
    static NetworkPrefabId RegisterContentPrefab(const std::string& contentPath);
    // Registers the content prefabs the manifest lists as networked, in list order:
    //     "networkPrefabs": ["prefabs/Ape.prefab.json", ...]
    // Every runner does this when it starts, so every peer of a session has the same prefabs
    // under the same ids. Read again only when the manifest changes; a bad entry (not a
    // content path, no such file, listed twice) is reported with its place and left out.
    // Answers the paths registered from the list.
    static std::vector<std::string> RegisterContentList();
    // Whether the current content's list names this content path (as RegisterContentList read it).
    static bool IsListed(const std::string& contentPath);
    static void Unregister(const std::string& name);
    static NetworkPrefabId IdOf(const std::string& name);
    static bool Contains(NetworkPrefabId id);
    static std::string NameOf(NetworkPrefabId id);
    // Builds an instance; null when the id is unknown or the builder made no networked object.
    static NetworkObject* Build(NetworkPrefabId id);
    static void Clear();
};

// Creates and disposes of the instances the runner spawns.
class INetworkObjectProvider {
public:
    virtual ~INetworkObjectProvider() = default;
    // A new instance of the prefab, or null when it cannot be made.
    virtual NetworkObject* AcquirePrefabInstance(NetworkRunner& runner, NetworkPrefabId prefab) = 0;
    // The instance left the session.
    virtual void ReleaseInstance(NetworkRunner& runner, NetworkObject* instance) = 0;
};

// Builds from the prefab table; destroys released instances at the end of the frame.
class NetworkObjectProviderDefault : public INetworkObjectProvider {
public:
    NetworkObject* AcquirePrefabInstance(NetworkRunner& runner, NetworkPrefabId prefab) override;
    void ReleaseInstance(NetworkRunner& runner, NetworkObject* instance) override;
};

// Loads the scene that comes with the session.
class INetworkSceneManager {
public:
    virtual ~INetworkSceneManager() = default;
    virtual std::shared_ptr<AsyncOperation> LoadNetworkScene(NetworkRunner& runner, const std::string& path,
                                                             LoadSceneMode mode) = 0;
};

// Loads through the world's SceneManager.
class NetworkSceneManagerDefault : public INetworkSceneManager {
public:
    std::shared_ptr<AsyncOperation> LoadNetworkScene(NetworkRunner& runner, const std::string& path,
                                                     LoadSceneMode mode) override;
};

} // namespace engine::net
