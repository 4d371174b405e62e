#pragma once
// The start-and-end value groups of the value tweens: a start given now, or a getter
// read once at the first application. Internal to the tween library.
#include <functional>

namespace KestrumGames::Tweens::detail {

template <class V>
void SetStartAndEnd(V& start, bool& hasStart, V& end, V startValue, V endValue) {
    start = startValue;
    hasStart = true;
    end = endValue;
}

template <class V>
void SetGetterAndEnd(std::function<V()>& getter, bool& hasStart, V& end, std::function<V()> startGetter, V endValue) {
    getter = std::move(startGetter);
    hasStart = false;
    end = endValue;
}

// Reads the getter once, when the start is not there yet.
template <class V>
void ReadStart(V& start, bool& hasStart, const std::function<V()>& getter) {
    if (hasStart) return;
    if (getter) start = getter();
    hasStart = true;
}

} // namespace KestrumGames::Tweens::detail
