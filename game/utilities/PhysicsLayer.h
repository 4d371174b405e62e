#pragma once
// The physics module as the base pieces use it: colliders, capsule shape data, ignored
// collider pairs and named layers with masks. Until engine/physics provides these, this
// is their local form, named only through Orvane::Layer so that this header becomes a
// set of aliases of the module's types when it arrives.
#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/core/Vector3.h"

#include <string>

namespace Orvane::Layer {

class Collider : public engine::Component {
    ENGINE_COMPONENT(Collider)
};

class CapsuleCollider : public Collider {
    ENGINE_COMPONENT(CapsuleCollider)
public:
    float height = 2.0f;
    float radius = 0.5f;
    engine::Vector3 center = engine::Vector3::zero;
    // 0 = x, 1 = y, 2 = z.
    int direction = 1;
};

class Physics {
public:
    // Collisions between the two colliders are ignored (or again reported) until either
    // is destroyed.
    static void IgnoreCollision(const Collider* a, const Collider* b, bool ignore = true);
    static bool GetIgnoreCollision(const Collider* a, const Collider* b);
};

struct LayerMask {
    int value = 0;

    // The index of a named layer, -1 when no layer has that name.
    static int NameToLayer(const std::string& layerName);
    static std::string LayerToName(int layer);
    // Names a layer of the current world (0..31); layer 0 is "Default".
    static void SetLayerName(int layer, const std::string& layerName);
};

} // namespace Orvane::Layer
