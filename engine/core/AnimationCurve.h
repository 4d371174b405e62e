#pragma once
// Keyed float curves: keys with in and out tangents, cubic Hermite segments between them,
// the first and last values held outside the keys. Authored as
//     {"keys": [{"time": 0, "value": 0, "outTangent": 3.5}, {"time": 1, "value": 1}]}
// (members left out keep their defaults: tangents 0, weights 1/3). Outside the keys a
// curve holds its end values unless "preWrapMode"/"postWrapMode" repeat it (Loop, PingPong).
#include <initializer_list>
#include <vector>

namespace engine {

class FieldVisitor;

// How time outside a curve's keys or a clip's length maps back into them. Default defers
// to the owner (a clip's own mode); Once and ClampForever hold the end, Loop repeats,
// PingPong runs back and forth.
enum class WrapMode { Default = 0, Once = 1, Loop = 2, PingPong = 4, ClampForever = 8 };

// `time` mapped into [0, length] by a wrap mode (Default and Once clamp like ClampForever).
float WrapTime(float time, float length, WrapMode mode);

struct Keyframe {
    float time = 0.0f;
    float value = 0.0f;
    float inTangent = 0.0f;
    float outTangent = 0.0f;
    // Kept with the key for copies; segments are evaluated with the tangents alone.
    float inWeight = 1.0f / 3.0f;
    float outWeight = 1.0f / 3.0f;

    Keyframe() = default;
    Keyframe(float t, float v) : time(t), value(v) {}
    Keyframe(float t, float v, float in, float out) : time(t), value(v), inTangent(in), outTangent(out) {}
    Keyframe(float t, float v, float in, float out, float inW, float outW)
        : time(t), value(v), inTangent(in), outTangent(out), inWeight(inW), outWeight(outW) {}

    void Reflect(FieldVisitor& v);
    bool operator==(const Keyframe&) const = default;
};

class AnimationCurve {
public:
    AnimationCurve() = default;
    // Keys in any order; they are kept sorted by time.
    AnimationCurve(std::initializer_list<Keyframe> keys);
    explicit AnimationCurve(std::vector<Keyframe> keys);

    // A straight line through both points (a constant one when the times are equal).
    static AnimationCurve Linear(float timeStart, float valueStart, float timeEnd, float valueEnd);
    // Flat tangents at both ends: a smooth start and stop.
    static AnimationCurve EaseInOut(float timeStart, float valueStart, float timeEnd, float valueEnd);
    static AnimationCurve Constant(float timeStart, float timeEnd, float value);

    // 0 without keys; before the first or after the last key the end value, or the curve
    // repeated by the pre/post wrap mode; a segment with an infinite tangent holds its
    // first key's value (a step).
    float Evaluate(float time) const;

    WrapMode preWrapMode = WrapMode::ClampForever;
    WrapMode postWrapMode = WrapMode::ClampForever;

    const std::vector<Keyframe>& keys() const { return keys_; }
    void SetKeys(std::vector<Keyframe> keys);
    int length() const { return static_cast<int>(keys_.size()); }
    const Keyframe& operator[](int index) const;
    // Inserts in time order and answers the key's index; -1 when a key has that time already.
    int AddKey(const Keyframe& key);
    // ArgumentOutOfRangeException for a bad index.
    void RemoveKey(int index);

    void Reflect(FieldVisitor& v);
    void OnAfterDeserialize() { SetKeys(std::move(keys_)); }

    bool operator==(const AnimationCurve&) const = default;

private:
    std::vector<Keyframe> keys_;
};

} // namespace engine
