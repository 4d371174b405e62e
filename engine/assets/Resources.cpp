/*
 * Frees destroyed assets immediately and answers with an operation that is already complete.
 */
#include "engine/assets/Resources.h"

#include "engine/assets/AssetDatabase.h"

namespace engine {

std::shared_ptr<AsyncOperation> Resources::UnloadUnusedAssets() {
    auto op = std::make_shared<AsyncOperation>();
    AssetDatabase::FreeDestroyedAssets();
    op->Complete(true);
    return op;
}

} // namespace engine
