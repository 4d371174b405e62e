#pragma once
// The networked identity of a scene object and its hierarchy: an id, a state authority
// (the one peer whose writes count) and an optional input authority, and the state buffer
// of the network behaviours on it and its children (up to a nested networked object).
#include "engine/core/Behaviour.h"
#include "engine/core/Ref.h"
#include "engine/net/NetworkId.h"
#include "engine/net/PlayerRef.h"

#include <cstdint>
#include <vector>

namespace engine::net {

class NetworkBehaviour;
class NetworkRunner;

class NetworkObject : public Behaviour {
    ENGINE_COMPONENT(NetworkObject)

public:
    // Authored settings.
    // The state authority moves with the session's master client.
    bool IsMasterClientObject = false;
    // Despawned when its state authority leaves; otherwise it stays, without a state
    // authority, until somebody takes it.
    bool DestroyWhenStateAuthorityLeaves = false;
    // A request for its state authority is granted while another player holds it.
    bool AllowStateAuthorityOverride = true;

    NetworkId Id() const { return id_; }
    // Spawned in a running session (the runner has not shut down).
    bool IsValid() const { return valid_; }
    bool IsSceneObject() const { return scene_; }
    NetworkPrefabId PrefabId() const { return prefab_; }
    NetworkRunner* Runner() const { return valid_ ? runner_ : nullptr; }

    PlayerRef StateAuthority() const { return stateAuthority_; }
    PlayerRef InputAuthority() const { return inputAuthority_; }
    bool HasStateAuthority() const;
    bool HasInputAuthority() const;
    // Neither state nor input authority here.
    bool IsProxy() const { return !HasStateAuthority() && !HasInputAuthority(); }

    // Asks the session service for the state authority; granted later, in the order the
    // requests reach the service.
    void RequestStateAuthority();
    // Gives the state authority up (the object then has none until somebody takes it).
    void ReleaseStateAuthority();
    // The state authority's choice of input authority.
    void AssignInputAuthority(PlayerRef player);

    // The object's network behaviours in their order on it (the ones still alive).
    std::vector<NetworkBehaviour*> NetworkedBehaviours() const;
    int WordCount() const { return static_cast<int>(words_.size()); }
    // The state buffer (valid objects only).
    const std::vector<std::uint32_t>& StateWords() const { return words_; }

    void Reflect(FieldVisitor& v) override;

protected:
    // Despawns before any component of the object hears OnDestroy.
    void OnDestroyStarting() override;

private:
    friend class NetworkBehaviour;
    friend class NetworkRunner;
    void MarkWritten() {
        written_ = true;
        renderStale_ = true;
    }

    NetworkRunner* runner_ = nullptr;
    NetworkId id_;
    NetworkPrefabId prefab_;
    bool scene_ = false;
    bool valid_ = false;
    bool attached_ = false;
    PlayerRef stateAuthority_;
    PlayerRef inputAuthority_;
    std::vector<Ref<NetworkBehaviour>> behaviours_;
    std::vector<std::uint32_t> words_;
    // Words or hooks changed since the render step last compared this object's hooked
    // properties; while clear the comparison would find nothing.
    bool renderStale_ = true;
    // A behaviour of a type that implements Render; while clear and the object is not
    // stale, the render step passes it by.
    bool renders_ = true;
    // On the state authority: the state last sent. Elsewhere: the last authoritative state.
    std::vector<std::uint32_t> shadow_;
    bool written_ = false;
    // A peer without state authority wrote its local copy; the next authoritative state
    // replaces the whole copy.
    bool diverged_ = false;
};

} // namespace engine::net
