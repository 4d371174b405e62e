/*
 * Registers the pool library's two asset types and two component types with the engine's type
 * registry in a single call.
 */
#include "engine/assets/TypeRegistry.h"
#include "framework/pools/DataAssetObjectPool.h"
#include "framework/pools/ZrtObjectPool.h"

namespace AdvanceObjectpool {

void RegisterPoolTypes() {
    engine::RegisterAsset<ObjectPoolTarget>();
    engine::RegisterAsset<DataAssetObjectPool>();
    engine::RegisterComponent<Vellora::ZRT::ObjectPool>();
    engine::RegisterComponent<Vellora::ZRT::PoolableObject>();
}

} // namespace AdvanceObjectpool
