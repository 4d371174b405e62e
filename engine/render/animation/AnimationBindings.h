#pragma once
// Clip bindings resolved on an animated object: each reads and writes one float of a
// transform, a component's reflected field or a renderer's own material. A resolved
// property answers nothing once its object is destroyed.
#include "engine/core/Ref.h"
#include "engine/render/animation/AnimationClip.h"

#include <string>
#include <vector>

namespace engine {
class Component;
class GameObject;
} // namespace engine

namespace engine::render {

// Empty when the property names something a binding can animate; else why not.
std::string CheckBinding(const AnimationCurveBinding& binding);

class BoundProperty {
public:
    // False with `error` set when the path, component or property is not there.
    bool Resolve(GameObject& root, const AnimationCurveBinding& binding, std::string& error);

    bool valid() const { return target_.IsAlive(); }
    float Get() const;
    void Set(float value) const;
    // Two bindings of one float compare equal (for blending several clips into it).
    bool SameTarget(const BoundProperty& other) const;

private:
    friend void ApplyValues(const std::vector<const BoundProperty*>&, const std::vector<float>&);
    enum class Kind { Position, Euler, Rotation, Scale, Field, Material };
    Ref<Component> target_;
    Kind kind_ = Kind::Field;
    int axis_ = 0;
    float* field_ = nullptr;
    std::string material_;
};

// Writes `values[i]` to `properties[i]`; the channels of one transform are written together,
// so a rotation keyed per component or per Euler angle stays whole.
void ApplyValues(const std::vector<const BoundProperty*>& properties, const std::vector<float>& values);

} // namespace engine::render
