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
// A copy under `parent`. Without a parent, or with worldPositionStays, the copy takes the
// original's world position and rotation; else its local pose under the new parent.
// Either way it keeps the original's local scale (adjusted to keep world scale when
// worldPositionStays).
GameObject* Instantiate(const GameObject* original, Transform* parent, bool worldPositionStays = false);

// Copies the component's object and answers the matching component of the copy
// (null when that component could not be copied).
Component* InstantiateComponent(const Component* original, Transform* parent, bool worldPositionStays);

template <class T>
    requires std::derived_from<T, Component>
T* Instantiate(const T* original, Transform* parent = nullptr, bool worldPositionStays = false) {
    return static_cast<T*>(InstantiateComponent(original, parent, worldPositionStays));
}

// A copy with this world position and rotation, under `parent` when one is given.
GameObject* Instantiate(const GameObject* original, Vector3 position, Quaternion rotation, Transform* parent = nullptr);
Component* InstantiateComponent(const Component* original, Vector3 position, Quaternion rotation, Transform* parent);

template <class T>
    requires std::derived_from<T, Component>
T* Instantiate(const T* original, Vector3 position, Quaternion rotation, Transform* parent = nullptr) {
    return static_cast<T*>(InstantiateComponent(original, position, rotation, parent));
}

namespace detail {

struct CloneSpec {
    Transform* parent = nullptr;
    bool worldPositionStays = false;
    // The root's name; empty gives the original's name + "(Clone)".
    std::string rootName;
    // Makes each object of the copy with its name and own active flag; empty makes
    // world-owned objects (GameObject::Create). The asset store makes template objects.
    std::function<GameObject*(const std::string& name, bool active)> makeObject;
    // Runs once the whole copy is built, before it activates (a given pose, loader overrides).
    std::function<void(GameObject& root, CloneContext& ctx)> place;
};

// Builds the copy and fills `ctx` with original -> copy for every object and component.
GameObject* CloneHierarchy(const GameObject& original, const CloneSpec& spec, CloneContext& ctx);

} // namespace detail

} // namespace engine
