/*
 * Queues a caller's actions, obtains state authority over the object and its children, then runs
 * them. RequestAuthority sends a request that OnRequestAuthority answers on the owner; a grant
 * reaches OnAuthorized, which only asks for the objects still lacking. FixedUpdateNetwork polls
 * until all of them are held and runs the queue, while Render watches the time-out. RunAuthorized
 * and RunUnauthorized are the two exits, and each empties both queues and ends the pending state.
 */
#include "game/utilities/AuthorityHandler.h"

#include "engine/core/GameObject.h"
#include "engine/log/Log.h"
#include "engine/net/NetworkRunner.h"
#include "game/utilities/NetworkExtensions.h"

#include <algorithm>

using engine::net::NetworkObject;
using engine::net::PlayerRef;

// Both arguments name conditions that are met, so a false one sets its bit: false and false give 1
// | 2 = 3, true and true give 0.
std::uint8_t AuthorityHandler::GetNotAuthorizedReason(bool isAuthorityNotChanging, bool isObjectHierarchyStateEqual) {
    std::uint8_t reason = 0;
    if (!isAuthorityNotChanging) reason |= kReasonAuthorityChanging;
    if (!isObjectHierarchyStateEqual) reason |= kReasonHierarchyMismatch;
    return reason;
}

engine::Guid AuthorityHandler::GetHierarchyState() const {
    std::array<std::uint8_t, 16> state{};
    for (const AuthorityHandler* handler : gameObject()->GetComponentsInChildren<AuthorityHandler>()) {
        // A part not spawned yet has no GUID to add.
        if (!handler->isActiveAndEnabled() || !handler->IsValid()) continue;
        const auto bytes = handler->Guid.Get().ToByteArray();
        // XOR does not depend on order, so peers that enumerate the parts differently still agree:
        // 0x0F and 0xF0 give 0xFF either way. A part that only one peer counts changes its result.
        for (size_t i = 0; i < state.size(); ++i) state[i] ^= bytes[i];
    }
    return engine::Guid(state);
}

void AuthorityHandler::RequestAuthority(std::function<void()> authorized, std::function<void()> unauthorized) {
    if (!collected) CollectNetworkObjects();
    if (Object() && Object()->HasStateAuthority() && HoldsAll(cachedNetworkObjects)) {
        if (authorized) authorized();
        return;
    }
    // Pending state and actions must be in place before anything is sent: OnAuthorized ignores a
    // remote grant while nothing is pending, and a request handled locally may finish inside the
    // call.
    MarkPending();
    if (authorized) onAuthorized.push_back(std::move(authorized));
    if (unauthorized) onUnauthorized.push_back(std::move(unauthorized));
    engine::net::NetworkRunner* runner = Runner();
    if (!runner) return;
    const PlayerRef owner = StateAuthority();
    if (IsActivePlayer(owner))
        Rpc_RequestAuthority(owner, GetHierarchyState());
    else
        Rpc_Authorized(runner->LocalPlayer());
}

void AuthorityHandler::ForceAuthority(std::function<void()> authorized) {
    // Queued before the check, so that when everything is already held RunAuthorized runs this
    // action together with the earlier ones.
    if (authorized) onAuthorized.push_back(std::move(authorized));
    CollectNetworkObjects();
    if (HoldsAll(cachedNetworkObjects)) {
        RunAuthorized();
        return;
    }
    MarkPending();
    if (engine::net::NetworkRunner* runner = Runner()) authorityChangingToPlayer = runner->LocalPlayer();
    RequestMissing();
}

// The player argument is unused; the decision and the answer go by info.Source, the actual sender.
void AuthorityHandler::OnRequestAuthority(const PlayerRef&, const engine::Guid& expectedState,
                                          const engine::net::RpcInfo& info) {
    PlayerRef changingTo = authorityChangingToPlayer.Get();
    // A grantee that left before it took the object over blocks nobody.
    if (!changingTo.IsNone() && !IsActivePlayer(changingTo)) {
        changingTo = PlayerRef::None();
        // The local copy is corrected on any peer, but the networked value is written only by the
        // one holding authority.
        if (HasStateAuthority()) authorityChangingToPlayer = changingTo;
    }
    const bool notChanging = changingTo.IsNone();
    const bool statesEqual = expectedState == GetHierarchyState();
    if (HasStateAuthority() && notChanging && statesEqual) {
        if (info.IsInvokeLocal) {
            // This peer owns the root but not every part: it takes the parts it lacks, and
            // the per-tick step runs the actions once it holds them all.
            CollectNetworkObjects();
            if (HoldsAll(cachedNetworkObjects)) {
                RunAuthorized();
                // The actions may have despawned this object, so it is checked before its
                // networked value is written.
                if (Orvane::Extensions::NetworkBehaviourExtensions::IsValidAndNotUnloading(this)) authorityChangingToPlayer = PlayerRef::None();
            } else {
                RequestMissing();
            }
            return;
        }
        // Recorded before the grant goes out, so a request from another player is refused with
        // kReasonAuthorityChanging until the transfer ends.
        authorityChangingToPlayer = info.Source;
        Rpc_Authorized(info.Source);
        Log("authorizing " + info.Source.ToString() + " for " + Name());
        return;
    }
    // The grantee asking again gets no second answer; a refusal would make it drop the actions
    // that its first grant is about to run.
    if (!notChanging && info.Source == changingTo) return;
    if (!statesEqual) Log("Failed authorizing " + info.Source.ToString() + ": Object hierarchy mismatched for " + Name());
    Rpc_NotAuthorized(info.Source, GetNotAuthorizedReason(notChanging, statesEqual));
}

void AuthorityHandler::OnAuthorized(const PlayerRef& player, const engine::net::RpcInfo& info) {
    // A grant nobody here waits for is stale or forged.
    if (!requestPending && !info.IsInvokeLocal) {
        engine::Debug::LogWarning("Ignoring an authority grant for " + Name() + " that was not asked for", this);
        return;
    }
    Log(player.ToString() + " authorized for " + Name() + "...");
    // Collected anew because parts may have come or gone since the last collection. The actions do
    // not run here, since authority over the parts may still be on its way.
    CollectNetworkObjects();
    RequestMissing();
    if (Object() && Object()->HasStateAuthority()) authorityChangingToPlayer = PlayerRef::None();
}

void AuthorityHandler::OnNotAuthorized(const PlayerRef& player, std::uint8_t reason, const engine::net::RpcInfo&) {
    Log(player.ToString() + " not authorized for " + Name());
    // One refusal ends all queued requests of this peer, not just the latest.
    RunUnauthorized();
    if (reason & kReasonAuthorityChanging) Log("Failed to authorize because authority changing to player already");
    if (reason & kReasonHierarchyMismatch) Log("Failed to authorize because object hierarchy state mismatch");
}

void AuthorityHandler::OnDespawn(const engine::net::RpcInfo&) {
    // Authority is checked again on arrival, as it may have moved on since the call was sent.
    if (engine::net::NetworkRunner* runner = Runner(); runner && HasStateAuthority()) runner->Despawn(Object());
}

void AuthorityHandler::Spawned() {
    // Only the authority draws the value; if each peer drew its own, their hierarchy states would
    // never agree.
    if (HasStateAuthority()) Guid = engine::Guid::NewGuid();
}

void AuthorityHandler::FixedUpdateNetwork() {
    if (onAuthorized.empty()) return;
    if (!collected) CollectNetworkObjects();
    if (!HoldsAll(cachedNetworkObjects)) return;
    // Cleared before the actions run, because one of them may despawn the object or start a new
    // transfer whose marker has to stay.
    authorityChangingToPlayer = PlayerRef::None();
    Log(Name() + " invoking authority action");
    RunAuthorized();
}

void AuthorityHandler::Render() {
    engine::net::NetworkRunner* runner = Runner();
    if (!requestPending || !runner) return;
    // The limit itself still counts as waiting: a request made at 10.0 is alive at 13.0 and gives
    // up on the first frame after that.
    if (runner->SimulationTime() - timeRequested <= kAuthorityTimeout) return;
    Log(Name() + " authority timed out");
    RunUnauthorized();
}

void AuthorityHandler::StateAuthorityChanged() {
    const PlayerRef now = StateAuthority();
    Log(Name() + " authority changed to " + now.ToString() + ".");
    const PlayerRef expected = authorityChangingToPlayer.Get();
    // An unexpected new owner is only logged; the change stands.
    if (expected != now)
        Log(Name() + " authority changing mismatched from " + expected.ToString() + " to " + now.ToString());
    if (HasStateAuthority()) authorityChangingToPlayer = PlayerRef::None();
}

// The list is a snapshot. A part added later is not waited for until the next collection, and
// RequestAuthority and FixedUpdateNetwork reuse an existing list.
void AuthorityHandler::CollectNetworkObjects() {
    cachedNetworkObjects.clear();
    for (NetworkObject* object : gameObject()->GetComponentsInChildren<NetworkObject>())
        cachedNetworkObjects.emplace_back(object);
    collected = true;
}

bool AuthorityHandler::HoldsAll(const std::vector<engine::Ref<NetworkObject>>& objects) const {
    // The root is tested on its own, so an empty list does not count as holding everything.
    if (!Object() || !Object()->HasStateAuthority()) return false;
    return std::all_of(objects.begin(), objects.end(), [](const engine::Ref<NetworkObject>& o) {
        // A part destroyed since the collection no longer needs taking.
        return !o.IsAlive() || o->HasStateAuthority();
    });
}

// Can be repeated, since objects already held are skipped. It does not wait for the outcome;
// HoldsAll tells when the objects have arrived.
void AuthorityHandler::RequestMissing() {
    if (Object() && !Object()->HasStateAuthority()) Object()->RequestStateAuthority();
    for (const auto& object : cachedNetworkObjects)
        if (object.IsAlive() && object->IsValid() && !object->HasStateAuthority()) object->RequestStateAuthority();
}

void AuthorityHandler::MarkPending() {
    engine::net::NetworkRunner* runner = Runner();
    // Each new request restarts the one shared clock: with requests at 10 and 12, both time out
    // after 15.
    timeRequested = runner ? runner->SimulationTime() : 0.0f;
    requestPending = true;
}

void AuthorityHandler::RunAuthorized() {
    // The queue is moved out and the state reset before any action runs, so an action may call
    // RequestAuthority again without its new entry being wiped or disturbing this loop.
    auto actions = std::move(onAuthorized);
    onAuthorized.clear();
    onUnauthorized.clear();
    timeRequested = 0;
    requestPending = false;
    for (auto& action : actions) action();
}

void AuthorityHandler::RunUnauthorized() {
    auto actions = std::move(onUnauthorized);
    // The continue actions are dropped too; left queued, FixedUpdateNetwork would run them
    // whenever authority arrived later.
    onAuthorized.clear();
    onUnauthorized.clear();
    timeRequested = 0;
    requestPending = false;
    for (auto& action : actions) action();
}

bool AuthorityHandler::IsActivePlayer(PlayerRef player) const {
    engine::net::NetworkRunner* runner = Runner();
    if (!runner || player.IsNone()) return false;
    const auto& active = runner->ActivePlayers();
    return std::find(active.begin(), active.end(), player) != active.end();
}

void AuthorityHandler::Log(const std::string& message) const { engine::Debug::Log(message, this); }

std::string AuthorityHandler::Name() const { return gameObject() ? gameObject()->name() : std::string("?"); }
