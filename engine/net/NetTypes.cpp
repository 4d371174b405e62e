/*
 * Enters the four networking component types in the type registry, which has to happen before
 * content that names them is loaded.
 */
#include "engine/net/NetTypes.h"

#include "engine/assets/TypeRegistry.h"
#include "engine/net/NetworkEvents.h"
#include "engine/net/NetworkObject.h"
#include "engine/net/NetworkRunner.h"
#include "engine/net/NetworkTransform.h"

namespace engine::net {

void RegisterNetTypes() {
    RegisterComponent<NetworkObject>();
    RegisterComponent<NetworkRunner>();
    RegisterComponent<NetworkEvents>();
    RegisterComponent<NetworkTransform>();
}

} // namespace engine::net
