#pragma once
// Makes this peer the state authority of an object and everything handled under it before it
// changes them. The current owner decides: it grants one requester at a time, and refuses
// while it is already handing the object to somebody else or when the requester sees other
// parts under the object than it does (the parts' GUIDs XOR-ed into one hierarchy state). The
// requester's continue and give-up actions wait for the answer, or for a time-out of
// kAuthorityTimeout seconds of simulation time, after which the give-up actions run. An owner
// that has left (the object then has no state authority, or one not among the active players)
// is taken over without asking. ForceAuthority takes the objects without asking at all.
//
// Grants and refusals are honoured only from the object's current state authority, and a
// grant only while this peer is waiting for one (or grants itself). A request that this peer,
// owner of the root, sends to itself takes the parts it lacks before its actions run.
#include "engine/core/Guid.h"
#include "engine/core/Ref.h"
#include "engine/net/NetworkBehaviour.h"
#include "engine/net/Networked.h"
#include "engine/net/NetworkObject.h"
#include "engine/net/Rpc.h"
#include "engine/net/SimulationInterfaces.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

class AuthorityHandler : public engine::net::NetworkBehaviour, public engine::net::IStateAuthorityChanged {
    ENGINE_COMPONENT(AuthorityHandler)
public:
    static constexpr float kAuthorityTimeout = 3.0f;
    // Refusal reasons (bits of Rpc_NotAuthorized's reason).
    static constexpr std::uint8_t kReasonAuthorityChanging = 1;
    static constexpr std::uint8_t kReasonHierarchyMismatch = 2;

    // Given a fresh random value by the peer that holds the object when it spawns.
    engine::net::Networked<engine::Guid> Guid{this, "Guid"};
    // On the owner: the player the object is being handed to (None when no transfer runs).
    engine::net::Networked<engine::net::PlayerRef> authorityChangingToPlayer{this, "authorityChangingToPlayer"};

    // Addressed to the current state authority with the requester's hierarchy state.
    engine::net::TargetedRpc<engine::Guid> Rpc_RequestAuthority{
        this, "Rpc_RequestAuthority",
        engine::net::RpcSources::Anyone("the state authority grants only while no transfer runs and the states agree"),
        engine::net::RpcTargets::StateAuthority, &AuthorityHandler::OnRequestAuthority};
    // The grant, to the requester; a peer whose owner left grants itself.
    engine::net::TargetedRpc<> Rpc_Authorized{
        this, "Rpc_Authorized", engine::net::RpcSources::StateAuthority | engine::net::RpcSources::PlayerArgument(0),
        engine::net::RpcTargets::All, &AuthorityHandler::OnAuthorized};
    engine::net::TargetedRpc<std::uint8_t> Rpc_NotAuthorized{
        this, "Rpc_NotAuthorized", engine::net::RpcSources::StateAuthority, engine::net::RpcTargets::All,
        &AuthorityHandler::OnNotAuthorized};
    // Only the master client may have an object despawned by its owner.
    engine::net::Rpc<> Rpc_Despawn{this, "Rpc_Despawn", engine::net::RpcSources::MasterClient,
                                   engine::net::RpcTargets::StateAuthority, &AuthorityHandler::OnDespawn};

    // Ask-then-act. When this peer already holds every object of the hierarchy, `authorized`
    // runs inside the call and nothing is queued. Either action may be empty.
    void RequestAuthority(std::function<void()> authorized, std::function<void()> unauthorized);
    // Takes every object of the hierarchy without asking; queued actions (earlier requests'
    // too) run once all are held. There is no give-up: a take-over not done within the
    // time-out is dropped with its actions.
    void ForceAuthority(std::function<void()> authorized);

    // The XOR of the GUIDs of every active, spawned handler on this object and below.
    engine::Guid GetHierarchyState() const;
    static std::uint8_t GetNotAuthorizedReason(bool isAuthorityNotChanging, bool isObjectHierarchyStateEqual);

    // A request or take-over waits for its answer.
    bool IsRequestPending() const { return requestPending; }
    float TimeRequested() const { return timeRequested; }

    void Spawned() override;
    void FixedUpdateNetwork() override;
    void Render() override;
    void StateAuthorityChanged() override;

private:
    void OnRequestAuthority(const engine::net::PlayerRef& player, const engine::Guid& expectedState,
                            const engine::net::RpcInfo& info);
    void OnAuthorized(const engine::net::PlayerRef& player, const engine::net::RpcInfo& info);
    void OnNotAuthorized(const engine::net::PlayerRef& player, std::uint8_t reason, const engine::net::RpcInfo& info);
    void OnDespawn(const engine::net::RpcInfo& info);

    void CollectNetworkObjects();
    bool HoldsAll(const std::vector<engine::Ref<engine::net::NetworkObject>>& objects) const;
    // Asks the session for each object this peer does not hold yet.
    void RequestMissing();
    void MarkPending();
    void RunAuthorized();
    void RunUnauthorized();
    // In the session now (None and players who left are not).
    bool IsActivePlayer(engine::net::PlayerRef player) const;
    void Log(const std::string& message) const;
    std::string Name() const;

    std::vector<std::function<void()>> onAuthorized;
    std::vector<std::function<void()>> onUnauthorized;
    std::vector<engine::Ref<engine::net::NetworkObject>> cachedNetworkObjects;
    bool collected = false;
    float timeRequested = 0;
    bool requestPending = false;
};
