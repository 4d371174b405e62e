/*
 * Looks up a behaviour's network object on request and keeps the reference; networked properties
 * register reset callbacks, which ResetState runs in registration order.
 */
#include "game/utilities/NetworkLayer.h"

#include "engine/core/GameObject.h"

namespace Orvane::Layer {

void detail::RegisterNetworkedDefault(NetworkBehaviour& owner, std::function<void()> reset) {
    owner.defaults_.push_back(std::move(reset));
}

NetworkObject* NetworkBehaviour::Object() const { return ObjectRef().Get(); }

const engine::Ref<NetworkObject>& NetworkBehaviour::ObjectRef() const {
    // A failed search is not recorded, so the next call tries again.
    if (!object_.IsSet() && !cleanedUp_ && IsAlive() && gameObject())
        if (auto* found = GetComponentInParent<NetworkObject>(true)) object_ = found;
    return object_;
}

void NetworkBehaviour::ResetState() {
    for (auto& reset : defaults_) reset();
}

void NetworkBehaviour::OnDestroy() {
    cleanedUp_ = true;
    object_ = nullptr;
}

} // namespace Orvane::Layer
