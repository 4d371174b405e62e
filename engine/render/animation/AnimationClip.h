#pragma once
// A keyframed clip as content (".anim.json"): float curves bound to the animated object
// or to objects below it by relative path, events at times, a length and how time wraps.
//
//     {"type": "engine::render::AnimationClip", "name": "Press", "fields": {
//        "length": 0.5, "loop": false,
//        "curves": [{"path": "Cap", "property": "localPosition.y", "curve": {"keys": [...]}},
//                   {"path": "", "component": "engine::ui::CanvasGroup", "property": "alpha", "curve": {...}},
//                   {"path": "Body", "component": "engine::render::MeshRenderer", "property": "material._Hue", ...}],
//        "events": [{"time": 0.4, "functionName": "OnStepped", "floatParameter": 1}]}}
//
// A binding without component animates the transform: localPosition, localScale,
// localEulerAngles (.x .y .z) or localRotation (.x .y .z .w). With a component (its
// registered type name) it animates a reflected float field of the first such component,
// or "material.<name>" a float of a renderer's own material. A malformed binding is
// reported with the file and its place when the clip loads, and skipped.
#include "engine/assets/Asset.h"
#include "engine/core/AnimationCurve.h"

#include <string>
#include <utility>
#include <vector>

namespace engine {
class GameObject;
}

namespace engine::render {

struct AnimationCurveBinding {
    // Transform path below the animated root ("Arm/Hand"); empty is the root itself.
    std::string path;
    // Registered component type name; empty for the transform.
    std::string component;
    std::string property;
    AnimationCurve curve;

    void Reflect(FieldVisitor& v);
    bool operator==(const AnimationCurveBinding&) const = default;
};

// Calls `functionName` on the animated object's components by name. A method that takes
// an argument gets the parameter of its type (float, int, string, bool from int) or the
// event itself.
struct AnimationEvent {
    AnimationEvent() = default;
    AnimationEvent(float atTime, std::string function, float parameter = 0.0f)
        : time(atTime), functionName(std::move(function)), floatParameter(parameter) {}

    float time = 0.0f;
    std::string functionName;
    float floatParameter = 0.0f;
    int intParameter = 0;
    std::string stringParameter;

    // Filled when fired: the clip's blend weight at that moment (1 outside blends).
    float weight = 1.0f;

    void Reflect(FieldVisitor& v);
    bool operator==(const AnimationEvent&) const = default;
};

class AnimationClip : public Asset {
    ENGINE_ASSET(AnimationClip)
public:
    // The authored length, else the last key or event time.
    float length() const;
    void SetLength(float value) { length_ = value; }

    // Whether time repeats past the end (looping or ping-pong).
    bool isLooping() const { return loop || wrapMode == WrapMode::Loop || wrapMode == WrapMode::PingPong; }
    // Clip-local time for a playing time: wrapped when looping, else clamped.
    float WrapTime(float time) const;
    // `mode` overriding the clip's own; Default keeps it.
    float WrapTime(float time, WrapMode mode) const;

    // Replaces the binding with the same path, component and property, or adds it.
    void SetCurve(const std::string& path, const std::string& component, const std::string& property, AnimationCurve curve);
    void ClearCurves() { curves.clear(); }
    // Kept sorted by time.
    void AddEvent(AnimationEvent e);
    const std::vector<AnimationEvent>& events() const { return events_; }
    void SetEvents(std::vector<AnimationEvent> events);
    bool empty() const { return curves.empty(); }

    // Writes every curve's value at clip-local `time` onto `root` and the objects below it.
    void SampleAnimation(GameObject& root, float time) const;

    float frameRate = 60.0f;
    bool loop = false;
    WrapMode wrapMode = WrapMode::Default;
    std::vector<AnimationCurveBinding> curves;

    void Reflect(FieldVisitor& v) override;
    void OnAfterLoad() override;

private:
    float length_ = 0.0f;
    std::vector<AnimationEvent> events_;
};

} // namespace engine::render
