/*
 * Walks the direct children of a transform, either to destroy them or to hand them to a callback.
 * Both helpers first copy the children into a list of checked references and then work from that
 * list, because destroying, or a callback, may change the child list during the walk. A root that
 * is not alive is ignored.
 */
#include "framework/utilities/TransformExtensions.h"

#include "engine/core/Ref.h"

#include <vector>

namespace {

void DestroyChildren(engine::Transform* root, const engine::GameObject* exception) {
    if (!engine::IsAlive(root)) return;
    std::vector<engine::Ref<engine::GameObject>> children;
    for (auto* child : root->Children()) {
        if (!engine::IsAlive(child) || !engine::IsAlive(child->gameObject())) continue;
        if (child->gameObject() == exception) continue;
        children.emplace_back(child->gameObject());
    }
    for (auto& child : children) {
        auto* go = child.Get();
        if (!go || !go->transform()) continue;
        // Detaching first takes the child out of the root's list at once, whenever the destruction
        // itself takes effect.
        go->transform()->SetParent(nullptr, true);
        engine::Object::Destroy(go);
    }
}

void VisitChildren(engine::Transform* root, bool activeOnly, const std::function<void(engine::Transform*)>& onChild) {
    if (!engine::IsAlive(root)) return;
    std::vector<engine::Ref<engine::Transform>> listed;
    // The active flag is read once, before the first callback: a child that a callback switches
    // off is still visited, and one added meanwhile is not.
    for (auto* child : root->Children())
        if (!activeOnly || child->gameObject()->activeSelf()) listed.emplace_back(child);
    // A listed child destroyed meanwhile by `onChild` is skipped rather than touched.
    for (auto& child : listed)
        if (auto* t = child.Get()) onChild(t);
}

} // namespace

void TransformExtensions::DestroyAllChildren(engine::Transform* root) { DestroyChildren(root, nullptr); }

void TransformExtensions::DestroyAllChildrenExcept(engine::Transform* root, const engine::GameObject* exception) {
    DestroyChildren(root, exception);
}

void TransformExtensions::ForEachChild(engine::Transform* root, const std::function<void(engine::Transform*)>& onChild) {
    VisitChildren(root, false, onChild);
}

void TransformExtensions::ForEachActiveChild(engine::Transform* root,
                                             const std::function<void(engine::Transform*)>& onChild) {
    VisitChildren(root, true, onChild);
}
