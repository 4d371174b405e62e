#pragma once
// A behaviour of a networked object: it owns networked properties and RPCs (members that
// register themselves in declaration order) and takes part in the runner's steps:
//   Spawned / Despawned      on every peer, when the object enters and leaves the session;
//   FixedUpdateNetwork       each tick, on the peers holding the object's state or input authority;
//   Render                   each rendered frame after the simulation, on every peer, after
//                            the change hooks of the frame.
#include "engine/core/Behaviour.h"
#include "engine/core/Ref.h"
#include "engine/net/NetworkId.h"
#include "engine/net/NetworkInput.h"
#include "engine/net/PlayerRef.h"

#include <cstdint>
#include <string>
#include <vector>

namespace engine::net {

class NetworkObject;
class NetworkRunner;
class IBeforeAllTicks;
class IBeforeTick;
class IAfterTick;
namespace detail {
class NetworkedProperty;
class RpcBase;
} // namespace detail

class NetworkBehaviour : public Behaviour {
public:
    NetworkBehaviour() = default;

    // The networked object this behaviour belongs to (null before it is attached).
    NetworkObject* Object() const;
    NetworkRunner* Runner() const;
    // The object is spawned in a running session.
    bool IsValid() const;
    bool HasStateAuthority() const;
    bool HasInputAuthority() const;
    PlayerRef StateAuthority() const;
    PlayerRef InputAuthority() const;
    NetworkBehaviourId Id() const;

    // Words taken by this behaviour's networked properties.
    int WordCount() const;
    const std::vector<detail::NetworkedProperty*>& NetworkedProperties() const { return properties_; }
    const std::vector<detail::RpcBase*>& Rpcs() const { return rpcs_; }

    // Writes every networked property's authored start value (replicated when this peer
    // holds the state authority).
    void ResetNetworkedProperties();

    // The input authority's input of the current tick, on the peer that holds the input
    // authority; false when there is none.
    template <NetworkValue T>
    bool GetInput(T& input) const {
        const NetworkInput* in = CurrentInput();
        return in && in->TryGet(input);
    }

    // Which peers receive this behaviour's state: all (the default), or only those switched on.
    void ReplicateToAll(bool replicate);
    void ReplicateTo(PlayerRef player, bool replicate);
    // Players beyond the mask's 31 bits always receive the state. 0 means everyone.
    std::uint32_t ReplicationMask() const { return replicateToAll_ ? 0u : replicationMask_; }

    // The qualified type name used in messages.
    std::string TypeNameForMessages() const;

    virtual void Spawned() {}
    virtual void Despawned(NetworkRunner* runner, bool hasState) {
        (void)runner;
        (void)hasState;
    }
    virtual void FixedUpdateNetwork() {}
    virtual void Render() {}
    // Where the two hooks above are declared, so a type that leaves them is known as it is
    // added (the runner then passes it by).
    using NetworkHookBase = NetworkBehaviour;

protected:
    // Runs once, when the object is first attached and before its state is laid out: a
    // behaviour whose networked properties depend on its configuration creates them here.
    virtual void PrepareNetworkedProperties() {}

private:
    friend class detail::NetworkedProperty;
    friend class detail::RpcBase;
    friend class NetworkObject;
    friend class NetworkRunner;
    const NetworkInput* CurrentInput() const;
    // The state words of a property, or raise the before-spawn error.
    std::uint32_t* PropertyWords(const detail::NetworkedProperty& property, bool forWrite) const;
    void Register(detail::NetworkedProperty* property);
    void Register(detail::RpcBase* rpc);
    // Lists the properties with a change hook, for the render step; again whenever a laid
    // out property's hook is set or cleared.
    void CollectHookedProperties();
    // The tick hooks this behaviour implements, looked up once: its type is fixed by the
    // time the runner first ticks it.
    struct TickHooks {
        IBeforeAllTicks* beforeAllTicks = nullptr;
        IBeforeTick* beforeTick = nullptr;
        IAfterTick* afterTick = nullptr;
    };
    const TickHooks& Hooks();

    std::vector<detail::NetworkedProperty*> properties_;
    std::vector<detail::RpcBase*> rpcs_;
    Ref<NetworkObject> object_;
    int index_ = -1;
    int wordOffset_ = 0;
    int wordCount_ = 0;
    bool prepared_ = false;
    bool laidOut_ = false;
    bool replicateToAll_ = true;
    bool hooksResolved_ = false;
    TickHooks hooks_;
    std::uint32_t replicationMask_ = 0;
    // The words of the properties as the last render step saw them.
    std::vector<std::uint32_t> rendered_;
    // Indexes into properties_ of those with a change hook, ascending.
    std::vector<int> hooked_;
};

} // namespace engine::net
