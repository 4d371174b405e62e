#pragma once
// Operations on the direct children of a transform. A missing or destroyed root is
// ignored.
#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"

#include <functional>

class TransformExtensions {
public:
    // Detaches every child (world pose kept) and asks the engine to destroy it: the root
    // has no children from the return on; the objects go at the end of the frame.
    static void DestroyAllChildren(engine::Transform* root);
    // The same, sparing the child whose object is `exception`.
    static void DestroyAllChildrenExcept(engine::Transform* root, const engine::GameObject* exception);
    // Calls `onChild` on each direct child listed at the start, in sibling order; changes
    // made by `onChild` do not change who is visited. An error from `onChild` ends the walk.
    static void ForEachChild(engine::Transform* root, const std::function<void(engine::Transform*)>& onChild);
    // Only the children whose own active flag is set (whatever their parents' state).
    static void ForEachActiveChild(engine::Transform* root, const std::function<void(engine::Transform*)>& onChild);

    TransformExtensions() = delete;
};
