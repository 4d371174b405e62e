/*
 * Finds the events a stretch of playing time passes and calls their methods on an object's
 * components by name. EventsCrossed works on unwrapped time and returns pointers into the clip's
 * own event list, so they hold only while that list is unchanged. FireAnimationEvent looks up the
 * method on each component, and CallWithEvent picks the argument by the method's parameter type.
 */
#include "engine/render/animation/AnimationEvents.h"

#include "engine/core/GameObject.h"
#include "engine/log/Log.h"
#include "engine/core/Methods.h"

#include <cmath>
#include <typeinfo>

namespace engine::render {

std::vector<const AnimationEvent*> EventsCrossed(const AnimationClip& clip, float from, float to, bool includeFrom) {
    return EventsCrossed(clip, from, to, includeFrom, clip.isLooping());
}

std::vector<const AnimationEvent*> EventsCrossed(const AnimationClip& clip, float from, float to, bool includeFrom,
                                                 bool looping) {
    std::vector<const AnimationEvent*> out;
    const auto& events = clip.events();
    // Written as a negation so that a NaN time is rejected together with a window that runs
    // backwards.
    if (events.empty() || !(to >= from)) return out;
    // The window is open at its start and closed at its end, so consecutive windows sharing a
    // boundary fire an event on it once.
    auto inside = [&](float t) { return (t > from || (includeFrom && t == from)) && t <= to; };
    float length = clip.length();
    // A clip of length 0 is treated as not looping, which keeps the divisions below from dividing
    // by zero.
    if (!looping || !(length > 0.0f)) {
        for (auto& e : events)
            if (inside(e.time)) out.push_back(&e);
        return out;
    }
    // A looping clip: each lap the window touches, events in time order.
    auto firstLap = static_cast<long long>(std::floor(from / length));
    auto lastLap = static_cast<long long>(std::floor(to / length));
    // A huge step (a long pause) fires each event at most once a lap, and not more than a few laps.
    if (lastLap - firstLap > 4) firstLap = lastLap - 4;
    // Each event is shifted into the lap and tested there. With length 2 and a window from 1.5 to
    // 4.5, laps 0 to 2 are visited and an event at 0.5 is tested at 0.5, 2.5 and 4.5, so it fires
    // twice. After the limit above at most five laps remain.
    for (long long lap = firstLap; lap <= lastLap; ++lap)
        for (auto& e : events) {
            if (inside(static_cast<float>(lap) * length + e.time)) out.push_back(&e);
        }
    return out;
}

namespace {

// The method's argument from the event: the parameter of its type, or the event itself.
bool CallWithEvent(Component& target, const MethodInfo& info, const AnimationEvent& event, std::string& error) {
    // The caller must have checked that the method takes an argument, since argumentType is
    // dereferenced here.
    const std::type_info& type = *info.argumentType;
    if (type == typeid(float)) return InvokeMethod(target, info.name, event.floatParameter, error);
    if (type == typeid(int)) return InvokeMethod(target, info.name, event.intParameter, error);
    if (type == typeid(bool)) return InvokeMethod(target, info.name, event.intParameter != 0, error);
    if (type == typeid(std::string)) return InvokeMethod(target, info.name, event.stringParameter, error);
    if (type == typeid(AnimationEvent)) return InvokeMethod(target, info.name, event, error);
    error = detail::DynamicTypeName(&target) + "." + info.name + " takes a " + info.argumentField->name +
            ", which an animation event cannot give";
    return false;
}

} // namespace

bool FireAnimationEvent(GameObject& target, const AnimationEvent& event, const AnimationClip* clip) {
    bool called = false;
    std::string error;
    // Copied first: a method may add or remove components.
    std::vector<Ref<Component>> components;
    for (auto& c : target.components())
        if (c) components.emplace_back(c.get());
    for (auto& ref : components) {
        // The reference yields null for a component that an earlier method destroyed, and that one
        // is skipped.
        Component* c = ref.Get();
        if (!c) continue;
        auto list = MethodList::Of(*c);
        const MethodInfo* info = list.Find(event.functionName);
        if (!info) continue;
        bool ok = info->argumentType ? CallWithEvent(*c, *info, event, error) : InvokeMethod(*c, event.functionName, error);
        if (ok) called = true;
        else Debug::LogError("Animation event '" + event.functionName + "': " + error, &target);
        // The first failed call ends the event: components later in the list are not called, even
        // when earlier ones succeeded.
        if (!ok) return false;
    }
    if (!called) {
        std::string from = clip ? " of clip '" + (clip->assetPath().empty() ? clip->name() : clip->assetPath()) + "'" : "";
        Debug::LogError("Animation event '" + event.functionName + "'" + from + " has no receiver on '" + target.name() + "'",
                        &target);
    }
    return called;
}

} // namespace engine::render
