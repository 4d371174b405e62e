/*
 * Turns a binding's path, component and property names into a pointer or channel that can be read
 * and written each frame. Resolve runs CheckBinding on the names, walks to the object and records
 * a kind, a target and what that kind needs; Get, Set and ApplyValues then switch on the kind.
 * Transform channels pass through ApplyValues, which gathers them per transform before writing,
 * while fields and materials are written one at a time. Resolve has to succeed before reads or
 * writes have an effect, since they do nothing without a live target.
 */
#include "engine/render/animation/AnimationBindings.h"

#include "engine/assets/TypeRegistry.h"
#include "engine/core/FieldCodecs.h"
#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/render/Material.h"
#include "engine/render/Renderer.h"

#include <algorithm>
#include <array>

namespace engine::render {

namespace {

constexpr std::string_view kMaterialPrefix = "material.";

struct TransformChannel {
    std::string_view name;
    int axes;
};
// The order matches the first four values of BoundProperty::Kind, because Resolve casts the index
// found here straight to a Kind. Reordering one without the other would animate the wrong channel.
constexpr std::array<TransformChannel, 4> kTransformChannels{
    {{"localPosition", 3}, {"localEulerAngles", 3}, {"localRotation", 4}, {"localScale", 3}}};

// The channel index and axis of "localPosition.y"; false when it is none.
bool ParseTransformProperty(const std::string& property, int& channel, int& axis) {
    auto dot = property.find('.');
    // Exactly one character may follow the first dot: "localPosition.y" has its dot at 13 and a
    // size of 15, so 13 + 2 matches. A second dot or a longer suffix fails here.
    if (dot == std::string::npos || dot + 2 != property.size()) return false;
    std::string_view head(property.data(), dot);
    char a = property[dot + 1];
    static constexpr std::string_view kAxes = "xyzw";
    auto at = kAxes.find(a);
    if (at == std::string_view::npos) return false;
    // The axis has to lie below the channel's count, so "localRotation.w" (axis 3 of 4) passes and
    // "localScale.w" (axis 3 of 3) does not. The outputs stay untouched on failure.
    for (size_t i = 0; i < kTransformChannels.size(); ++i)
        if (kTransformChannels[i].name == head && static_cast<int>(at) < kTransformChannels[i].axes) {
            channel = static_cast<int>(i);
            axis = static_cast<int>(at);
            return true;
        }
    return false;
}

// Finds a float field by its authored name.
class FloatFieldFinder : public FieldVisitor {
public:
    explicit FloatFieldFinder(const std::string& name) : name_(name) {}
    void Visit(const char* name, void* field, const FieldType& type) override {
        if (name_ != name) return;
        found = true;
        // Only an exact float is taken. For another type the type's name is kept instead, so that
        // Resolve can tell a field of the wrong type from a missing one.
        if (*type.cppType == typeid(float)) field_ = static_cast<float*>(field);
        else typeName = type.name;
    }
    bool found = false;
    float* field_ = nullptr;
    std::string typeName;

private:
    // Held by reference, so the string passed in must outlive the finder.
    const std::string& name_;
};

} // namespace

namespace {
// An axis other than 0 or 1 falls through to z, and the quaternion version falls through to w;
// ParseTransformProperty keeps the axis in range.
float Axis(Vector3 v, int axis) { return axis == 0 ? v.x : axis == 1 ? v.y : v.z; }
void SetAxis(Vector3& v, int axis, float value) { (axis == 0 ? v.x : axis == 1 ? v.y : v.z) = value; }
float Axis(Quaternion q, int axis) { return axis == 0 ? q.x : axis == 1 ? q.y : axis == 2 ? q.z : q.w; }
void SetAxis(Quaternion& q, int axis, float value) { (axis == 0 ? q.x : axis == 1 ? q.y : axis == 2 ? q.z : q.w) = value; }
} // namespace

// Looks at names alone and needs no object, so a clip can call it while loading. Whether a
// component really has the named field or material comes out only in Resolve.
std::string CheckBinding(const AnimationCurveBinding& binding) {
    if (binding.property.empty()) return "no property";
    if (binding.component.empty()) {
        int channel = 0, axis = 0;
        if (!ParseTransformProperty(binding.property, channel, axis))
            return "'" + binding.property +
                   "' is no transform property (localPosition, localEulerAngles, localScale .x .y .z, localRotation .x .y .z .w)";
        return {};
    }
    if (binding.component == "Transform" || binding.component == "engine::Transform")
        return "a transform binding leaves out the component";
    if (!TypeRegistry::IsComponent(binding.component)) return "'" + binding.component + "' is no component type";
    return {};
}

bool BoundProperty::Resolve(GameObject& root, const AnimationCurveBinding& binding, std::string& error) {
    // Cleared before anything can fail, so a failed Resolve leaves a property that reads 0 and
    // ignores writes instead of one still aimed at its former target.
    target_ = nullptr;
    field_ = nullptr;
    error = CheckBinding(binding);
    if (!error.empty()) return false;
    Transform* at = root.transform();
    if (!binding.path.empty()) at = at->Find(binding.path);
    if (!at) {
        error = "no object at path '" + binding.path + "' below '" + root.name() + "'";
        return false;
    }
    if (binding.component.empty()) {
        int channel = 0;
        // The result can be ignored because CheckBinding has already parsed the same string
        // successfully.
        ParseTransformProperty(binding.property, channel, axis_);
        kind_ = static_cast<Kind>(channel);
        target_ = at;
        return true;
    }
    Component* component = nullptr;
    // The registered name must match exactly, and the first match wins when an object carries
    // several components of one type.
    for (auto& c : at->gameObject()->components())
        if (c && TypeRegistry::NameOf(*c) == binding.component) {
            component = c.get();
            break;
        }
    if (!component) {
        error = "'" + at->gameObject()->name() + "' has no " + binding.component;
        return false;
    }
    if (binding.property.starts_with(kMaterialPrefix)) {
        // This check is what allows Get and Set to static_cast the target to Renderer for the
        // Material kind.
        if (!dynamic_cast<Renderer*>(component)) {
            error = binding.component + " is no renderer, so it has no material";
            return false;
        }
        kind_ = Kind::Material;
        material_ = binding.property.substr(kMaterialPrefix.size());
        target_ = component;
        return true;
    }
    FloatFieldFinder finder(binding.property);
    // The finder returns an address inside the component itself. It stays usable only while the
    // component lives, which is why target_ is set with it and tested before each dereference.
    component->Reflect(finder);
    if (!finder.field_) {
        error = finder.found ? binding.component + "." + binding.property + " is a " + finder.typeName + ", not a float"
                             : binding.component + " has no field '" + binding.property + "'";
        return false;
    }
    kind_ = Kind::Field;
    field_ = finder.field_;
    target_ = component;
    return true;
}

float BoundProperty::Get() const {
    Component* c = target_.Get();
    if (!c) return 0.0f;
    switch (kind_) {
    case Kind::Position: return Axis(static_cast<Transform*>(c)->localPosition(), axis_);
    case Kind::Euler: return Axis(static_cast<Transform*>(c)->localEulerAngles(), axis_);
    case Kind::Rotation: return Axis(static_cast<Transform*>(c)->localRotation(), axis_);
    case Kind::Scale: return Axis(static_cast<Transform*>(c)->localScale(), axis_);
    case Kind::Field: return *field_;
    case Kind::Material: {
        auto* renderer = static_cast<Renderer*>(c);
        // A renderer without a shared material reads as 0, and Set skips it in the same way.
        auto shared = renderer->sharedMaterial();
        return shared ? renderer->material()->GetFloat(material_) : 0.0f;
    }
    }
    return 0.0f;
}

void BoundProperty::Set(float value) const {
    Component* c = target_.Get();
    if (!c) return;
    if (kind_ == Kind::Field) {
        *field_ = value;
    } else if (kind_ == Kind::Material) {
        auto* renderer = static_cast<Renderer*>(c);
        if (renderer->sharedMaterial()) renderer->material()->SetFloat(material_, value);
    } else {
        // Transform kinds go to ApplyValues, which hands only Field and Material back to Set, so
        // the two functions cannot call each other endlessly.
        ApplyValues({this}, {value});
    }
}

// Extra entries in the longer list are ignored, and properties whose target is gone are skipped.
// Fields and materials are written at once, transforms after the whole list has been read.
void ApplyValues(const std::vector<const BoundProperty*>& properties, const std::vector<float>& values) {
    struct Pending {
        Transform* transform;
        Vector3 position, euler, scale;
        Quaternion rotation;
        bool eulerSet = false, rotationSet = false;
    };
    std::vector<Pending> pending;
    using Kind = BoundProperty::Kind;
    for (size_t i = 0; i < properties.size() && i < values.size(); ++i) {
        const BoundProperty& p = *properties[i];
        Component* c = p.target_.Get();
        if (!c) continue;
        if (p.kind_ == Kind::Field || p.kind_ == Kind::Material) {
            p.Set(values[i]);
            continue;
        }
        auto* t = static_cast<Transform*>(c);
        auto it = std::find_if(pending.begin(), pending.end(), [t](const Pending& x) { return x.transform == t; });
        if (it == pending.end()) {
            // Starts from the transform's present values, so axes without a key keep what they
            // have: keying only localPosition.y leaves x and z as they were.
            pending.push_back({t, t->localPosition(), t->localEulerAngles(), t->localScale(), t->localRotation()});
            it = pending.end() - 1;
        }
        switch (p.kind_) {
        case Kind::Position: SetAxis(it->position, p.axis_, values[i]); break;
        case Kind::Scale: SetAxis(it->scale, p.axis_, values[i]); break;
        case Kind::Euler:
            SetAxis(it->euler, p.axis_, values[i]);
            it->eulerSet = true;
            break;
        default:
            SetAxis(it->rotation, p.axis_, values[i]);
            it->rotationSet = true;
            break;
        }
    }
    // Position and scale are written back for each gathered transform, keyed or not, but rotation
    // only when a channel of it was set. If both forms were keyed, the quaternion wins and the
    // Euler angles are dropped.
    for (auto& x : pending) {
        x.transform->SetLocalPosition(x.position);
        x.transform->SetLocalScale(x.scale);
        if (x.rotationSet) x.transform->SetLocalRotation(x.rotation);
        else if (x.eulerSet) x.transform->SetLocalRotation(Quaternion::Euler(x.euler));
    }
}

// The kind alone is not enough: the axis separates channels of one transform, the field pointer
// separates fields of one component, and the name separates floats of one material.
bool BoundProperty::SameTarget(const BoundProperty& other) const {
    return target_.Get() == other.target_.Get() && kind_ == other.kind_ && axis_ == other.axis_ &&
           field_ == other.field_ && material_ == other.material_;
}

} // namespace engine::render
