/*
 * Samples float curves by cubic Hermite blending between neighbouring keys. The constructors,
 * SetKeys and AddKey keep keys_ in time order, and Evaluate's binary search relies on that order.
 * Evaluate first brings a time outside the keys back in through WrapTime when the wrap mode there
 * is Loop or PingPong, then holds an end value or blends the two keys around the time.
 */
#include "engine/core/AnimationCurve.h"

#include "engine/base/Exceptions.h"
#include "engine/core/FieldCodecs.h"

#include <algorithm>
#include <cmath>

namespace engine {

void Keyframe::Reflect(FieldVisitor& v) {
    v("time", time);
    v("value", value);
    v("inTangent", inTangent);
    v("outTangent", outTangent);
    v("inWeight", inWeight);
    v("outWeight", outWeight);
}

AnimationCurve::AnimationCurve(std::initializer_list<Keyframe> keys) : AnimationCurve(std::vector<Keyframe>(keys)) {}

AnimationCurve::AnimationCurve(std::vector<Keyframe> keys) { SetKeys(std::move(keys)); }

AnimationCurve AnimationCurve::Linear(float timeStart, float valueStart, float timeEnd, float valueEnd) {
    if (timeStart == timeEnd) return AnimationCurve{Keyframe(timeStart, valueStart)};
    float slope = (valueEnd - valueStart) / (timeEnd - timeStart);
    // The slope on both inner tangents makes the cubic a straight line: from (0, 0) to (2, 6) the
    // slope is 3, and halfway the terms add up to 0.75 + 3 - 0.75 = 3.
    return AnimationCurve{Keyframe(timeStart, valueStart, 0.0f, slope), Keyframe(timeEnd, valueEnd, slope, 0.0f)};
}

AnimationCurve AnimationCurve::EaseInOut(float timeStart, float valueStart, float timeEnd, float valueEnd) {
    if (timeStart == timeEnd) return AnimationCurve{Keyframe(timeStart, valueStart)};
    return AnimationCurve{Keyframe(timeStart, valueStart), Keyframe(timeEnd, valueEnd)};
}

AnimationCurve AnimationCurve::Constant(float timeStart, float timeEnd, float value) {
    return EaseInOut(timeStart, value, timeEnd, value);
}

float WrapTime(float time, float length, WrapMode mode) {
    if (!(length > 0.0f) || !std::isfinite(time)) return 0.0f;
    switch (mode) {
    case WrapMode::Loop: {
        // fmod keeps the sign of time, so a negative remainder moves up by one length: -0.5 with
        // length 2 gives 1.5.
        float t = std::fmod(time, length);
        return t < 0.0f ? t + length : t;
    }
    case WrapMode::PingPong: {
        // One cycle runs there and back, two lengths: with length 2, time 3 is on the way back and
        // gives 4 - 3 = 1.
        float t = std::fmod(time, 2.0f * length);
        if (t < 0.0f) t += 2.0f * length;
        return t <= length ? t : 2.0f * length - t;
    }
    default: return std::clamp(time, 0.0f, length);
    }
}

float AnimationCurve::Evaluate(float time) const {
    if (keys_.empty()) return 0.0f;
    float first = keys_.front().time, span = keys_.back().time - first;
    if (span > 0.0f) {
        WrapMode mode = time < first ? preWrapMode : time > keys_.back().time ? postWrapMode : WrapMode::ClampForever;
        if (mode == WrapMode::Loop || mode == WrapMode::PingPong) time = first + WrapTime(time - first, span, mode);
    }
    if (time <= keys_.front().time) return keys_.front().value;
    if (time >= keys_.back().time) return keys_.back().value;
    // The segment [a, b) holding `time`.
    auto next = std::upper_bound(keys_.begin(), keys_.end(), time,
                                 [](float t, const Keyframe& k) { return t < k.time; });
    // For a time strictly between the end keys, b is later than the time and a is not, so dt stays
    // above zero even where several keys share a time.
    const Keyframe& b = *next;
    const Keyframe& a = *(next - 1);
    if (std::isinf(a.outTangent) || std::isinf(b.inTangent)) return a.value;
    float dt = b.time - a.time;
    float s = (time - a.time) / dt;
    float s2 = s * s, s3 = s2 * s;
    float h00 = 2 * s3 - 3 * s2 + 1;
    float h10 = s3 - 2 * s2 + s;
    float h01 = -2 * s3 + 3 * s2;
    float h11 = s3 - s2;
    return h00 * a.value + h10 * dt * a.outTangent + h01 * b.value + h11 * dt * b.inTangent;
}

void AnimationCurve::SetKeys(std::vector<Keyframe> keys) {
    // The stable sort leaves keys with equal times in the order given; between the end keys such a
    // pair makes a jump in the curve.
    std::stable_sort(keys.begin(), keys.end(), [](const Keyframe& x, const Keyframe& y) { return x.time < y.time; });
    keys_ = std::move(keys);
}

const Keyframe& AnimationCurve::operator[](int index) const {
    if (index < 0 || index >= length()) throw ArgumentOutOfRangeException("Index out of bounds.", "index");
    return keys_[static_cast<size_t>(index)];
}

int AnimationCurve::AddKey(const Keyframe& key) {
    auto at = std::lower_bound(keys_.begin(), keys_.end(), key.time,
                               [](const Keyframe& k, float t) { return k.time < t; });
    if (at != keys_.end() && at->time == key.time) return -1;
    auto inserted = keys_.insert(at, key);
    return static_cast<int>(inserted - keys_.begin());
}

// The discarded operator[] call is there for its range check, which throws before erase can touch
// the vector.
void AnimationCurve::RemoveKey(int index) {
    (void)(*this)[index];
    keys_.erase(keys_.begin() + index);
}

void AnimationCurve::Reflect(FieldVisitor& v) {
    v("keys", keys_);
    v("preWrapMode", preWrapMode);
    v("postWrapMode", postWrapMode);
}

} // namespace engine
