#pragma once
// What a kind of component does once a copy of it is complete (every object made, every
// field copied): a UI rect, for one, keeps its offset from its anchors under its new parent,
// as the original had it, since objects are copied with their local positions first. A copied
// root that keeps its world pose (no parent, or placed in the world) is left alone.
#include <functional>
#include <typeindex>

namespace engine {

class Component;

using AfterCloneHook = std::function<void(Component& copy, const Component& original)>;

// One hook per component type (the latest stays); the copies of that exact type run it.
void SetAfterClone(std::type_index type, AfterCloneHook hook);

} // namespace engine
