/*
 * Holds a clip's curves and events, keeps them in a state the players can rely on, and samples
 * them onto an object. Loading fills the fields through Reflect, after which OnAfterLoad has to
 * run to drop malformed entries and sort the events. Sampling resolves each curve's binding afresh
 * and writes the results in one ApplyValues call, so it keeps no state between calls.
 */
#include "engine/render/animation/AnimationClip.h"

#include "engine/core/FieldCodecs.h"
#include "engine/core/GameObject.h"
#include "engine/log/Log.h"
#include "engine/render/animation/AnimationBindings.h"

#include <algorithm>

namespace engine::render {

void AnimationCurveBinding::Reflect(FieldVisitor& v) {
    v("path", path);
    v("component", component);
    v("property", property);
    v("curve", curve);
}

void AnimationEvent::Reflect(FieldVisitor& v) {
    v("time", time);
    v("functionName", functionName);
    v("floatParameter", floatParameter);
    v("intParameter", intParameter);
    v("stringParameter", stringParameter);
}

float AnimationClip::length() const {
    // Zero or a negative value means no authored length. With a last key at 0.5 and an event at
    // 0.8 the clip is then 0.8 long; with neither it is 0.
    if (length_ > 0.0f) return length_;
    float end = 0.0f;
    // Reads only the last key of each curve, so it counts on keys being in time order.
    for (auto& b : curves)
        if (!b.curve.keys().empty()) end = std::max(end, b.curve.keys().back().time);
    for (auto& e : events_) end = std::max(end, e.time);
    return end;
}

float AnimationClip::WrapTime(float time) const { return WrapTime(time, WrapMode::Default); }

float AnimationClip::WrapTime(float time, WrapMode mode) const {
    // The caller's mode goes first, then the clip's wrapMode; the loop flag decides only when both
    // are Default.
    if (mode == WrapMode::Default) mode = wrapMode;
    if (mode == WrapMode::Default && loop) mode = WrapMode::Loop;
    return engine::WrapTime(time, length(), mode);
}

void AnimationClip::SetCurve(const std::string& path, const std::string& component, const std::string& property,
                             AnimationCurve curve) {
    for (auto& b : curves)
        if (b.path == path && b.component == component && b.property == property) {
            b.curve = std::move(curve);
            return;
        }
    curves.push_back({path, component, property, std::move(curve)});
}

void AnimationClip::AddEvent(AnimationEvent e) {
    // The binary search needs events_ to be sorted already. upper_bound places the new event after
    // those with an equal time, so ties fire in the order they were added.
    auto at = std::upper_bound(events_.begin(), events_.end(), e.time,
                               [](float t, const AnimationEvent& x) { return t < x.time; });
    events_.insert(at, std::move(e));
}

void AnimationClip::SetEvents(std::vector<AnimationEvent> events) {
    // The stable sort keeps events of equal time in their given order, as AddEvent does.
    std::stable_sort(events.begin(), events.end(), [](auto& a, auto& b) { return a.time < b.time; });
    events_ = std::move(events);
}

void AnimationClip::SampleAnimation(GameObject& root, float time) const {
    // Sized once up front, because the properties list points into it and a reallocation would
    // leave those pointers dangling.
    std::vector<BoundProperty> bound(curves.size());
    std::vector<const BoundProperty*> properties;
    std::vector<float> values;
    std::string error;
    for (size_t i = 0; i < curves.size(); ++i) {
        // A curve whose target is missing is skipped without a message; the others still apply.
        if (!bound[i].Resolve(root, curves[i], error)) continue;
        properties.push_back(&bound[i]);
        values.push_back(curves[i].curve.Evaluate(time));
    }
    ApplyValues(properties, values);
}

void AnimationClip::Reflect(FieldVisitor& v) {
    v("length", length_);
    v("frameRate", frameRate);
    v("loop", loop);
    v("wrapMode", wrapMode);
    v("curves", curves);
    v("events", events_);
}

void AnimationClip::OnAfterLoad() {
    // Bindings are checked by name here; whether the objects exist is only known when played.
    std::vector<AnimationCurveBinding> kept;
    // The curves are filtered into a second list so that i stays the position in the authored file
    // when an error is reported. Events are likewise all reported before any is erased.
    for (size_t i = 0; i < curves.size(); ++i) {
        std::string error = CheckBinding(curves[i]);
        if (error.empty()) kept.push_back(std::move(curves[i]));
        else Debug::LogError(assetPath() + ": fields.curves[" + std::to_string(i) + "]: " + error);
    }
    curves = std::move(kept);
    for (size_t i = 0; i < events_.size(); ++i)
        if (events_[i].functionName.empty())
            Debug::LogError(assetPath() + ": fields.events[" + std::to_string(i) + "]: an event names no function");
    std::erase_if(events_, [](const AnimationEvent& e) { return e.functionName.empty(); });
    // Reflect fills events_ in whatever order the content has, so the order is restored here.
    SetEvents(std::move(events_));
}

} // namespace engine::render
