#pragma once
// Copies of templates. A copy has the original's name + "(Clone)", its layer, tag,
// active flags, children and components; authored fields (Reflect) are copied and
// references that point inside the copied hierarchy are moved to the copy. The copy
// is built whole before any of its Awake/OnEnable runs, and those run only where the
// copy is active.
#include "engine/core/GameObject.h"
#include "engine/core/Reflect.h"

#include <concepts>
#include <functional>
#include <string>

namespace engine {

// A copy at the root of the active scene (the scene being built while one loads).
GameObject* Instantiate(const GameObject* original);
// A copy under `parent` (the scene root when null). With worldPositionStays the copy
// keeps the original's world pose, else it takes the original's local pose under parent.
GameObject* Instantiate(const GameObject* original, Transform* parent, bool worldPositionStays = false);

// Copies the component's object and answers the matching component of the copy
// (null when that component could not be copied).
Component* InstantiateComponent(const Component* original, Transform* parent, bool worldPositionStays);

template <class T>
    requires std::derived_from<T, Component>
T* Instantiate(const T* original, Transform* parent = nullptr, bool worldPositionStays = false) {
    return static_cast<T*>(InstantiateComponent(original, parent, worldPositionStays));
}

// The pose overloads, Instantiate(original, position, rotation[, parent]), belong here
// once Transform carries a pose: they call CloneHierarchy with a `place` step that sets
// the root's world position and rotation before the copy activates.

namespace detail {

struct CloneSpec {
    Transform* parent = nullptr;
    bool worldPositionStays = false;
    // The root's name; empty gives the original's name + "(Clone)".
    std::string rootName;
    // Makes each object of the copy with its name and own active flag; empty makes
    // world-owned objects (GameObject::Create). The asset store makes template objects.
    std::function<GameObject*(const std::string& name, bool active)> makeObject;
    // Runs once the whole copy is built, before it activates (pose, loader overrides).
    std::function<void(GameObject& root, CloneContext& ctx)> place;
};

// Builds the copy and fills `ctx` with original -> copy for every object and component.
GameObject* CloneHierarchy(const GameObject& original, const CloneSpec& spec, CloneContext& ctx);

} // namespace detail

} // namespace engine
