/*
 * Answers authority questions from the object's own fields and passes authority changes on to its
 * runner; nothing here alters who holds authority. Each call into the runner needs a valid object
 * with a runner set. Without them queries answer false and requests are dropped silently.
 */
#include "engine/net/NetworkObject.h"

#include "engine/core/FieldCodecs.h"

#include "engine/net/NetworkBehaviour.h"
#include "engine/net/NetworkRunner.h"

namespace engine::net {

bool NetworkObject::HasStateAuthority() const {
    // Equality alone is not enough: a reference that is not a real player gives no authority, even
    // if LocalPlayer holds the same value.
    return valid_ && runner_ && stateAuthority_.IsRealPlayer() && stateAuthority_ == runner_->LocalPlayer();
}

bool NetworkObject::HasInputAuthority() const {
    return valid_ && runner_ && inputAuthority_.IsRealPlayer() && inputAuthority_ == runner_->LocalPlayer();
}

void NetworkObject::RequestStateAuthority() {
    if (!valid_ || !runner_) return;
    runner_->RequestAuthority(*this);
}

void NetworkObject::ReleaseStateAuthority() {
    if (!valid_ || !runner_) return;
    runner_->ReleaseAuthority(*this);
}

void NetworkObject::AssignInputAuthority(PlayerRef player) {
    if (!valid_ || !runner_) return;
    runner_->AssignInputAuthority(*this, player);
}

std::vector<NetworkBehaviour*> NetworkObject::NetworkedBehaviours() const {
    std::vector<NetworkBehaviour*> out;
    for (const auto& b : behaviours_)
        if (b) out.push_back(b.Get());
    return out;
}

void NetworkObject::Reflect(FieldVisitor& v) {
    v("IsMasterClientObject", IsMasterClientObject);
    v("DestroyWhenStateAuthorityLeaves", DestroyWhenStateAuthorityLeaves);
    v("AllowStateAuthorityOverride", AllowStateAuthorityOverride);
}

void NetworkObject::OnDestroyStarting() {
    if (valid_ && runner_) runner_->ObjectDestroyed(*this);
}

} // namespace engine::net
