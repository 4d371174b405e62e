/*
 * Samples a colour curve and an alpha curve separately at one time and joins the two results into
 * one colour. Sampling uses a binary search, so both key lists must be sorted by time. SetKeys
 * sorts them, and keys filled in through Reflect get their order when OnAfterDeserialize passes
 * them back through SetKeys.
 */
#include "engine/core/Gradient.h"

#include "engine/core/FieldCodecs.h"

#include <algorithm>

namespace engine {
namespace {

// Linear blend of the keys' values around `time`; `get` reads a key's value.
template <class Key, class Value, class Get>
Value Blend(const std::vector<Key>& keys, float time, Value none, Get get) {
    if (keys.empty()) return none;
    if (time <= keys.front().time) return get(keys.front());
    if (time >= keys.back().time) return get(keys.back());
    // Finds the first key strictly later than `time`, so b.time > a.time and the division below is
    // never by zero. Keys at 0, 0.5, 0.5 and 1 sampled at 0.5 give the second 0.5 key, with s = 0.
    auto next = std::upper_bound(keys.begin(), keys.end(), time, [](float t, const Key& k) { return t < k.time; });
    const Key& b = *next;
    const Key& a = *(next - 1);
    float s = (time - a.time) / (b.time - a.time);
    return get(a) + (get(b) - get(a)) * s;
}

template <class Key>
void SortByTime(std::vector<Key>& keys) {
    // Stable, so keys sharing a time keep the order they were given in, which decides the values
    // on each side of a hard step.
    std::stable_sort(keys.begin(), keys.end(), [](const Key& x, const Key& y) { return x.time < y.time; });
}

} // namespace

void GradientColorKey::Reflect(FieldVisitor& v) {
    v("color", color);
    v("time", time);
}

void GradientAlphaKey::Reflect(FieldVisitor& v) {
    v("alpha", alpha);
    v("time", time);
}

Gradient::Gradient()
    : colorKeys_{{Color::white, 0.0f}, {Color::white, 1.0f}}, alphaKeys_{{1.0f, 0.0f}, {1.0f, 1.0f}} {}

Color Gradient::Evaluate(float time) const {
    Vector3 rgb = Blend(colorKeys_, time, Vector3(1, 1, 1),
                        [](const GradientColorKey& k) { return Vector3(k.color.r, k.color.g, k.color.b); });
    float alpha = Blend(alphaKeys_, time, 1.0f, [](const GradientAlphaKey& k) { return k.alpha; });
    return Color(rgb.x, rgb.y, rgb.z, alpha);
}

void Gradient::SetKeys(std::vector<GradientColorKey> colorKeys, std::vector<GradientAlphaKey> alphaKeys) {
    SortByTime(colorKeys);
    SortByTime(alphaKeys);
    colorKeys_ = std::move(colorKeys);
    alphaKeys_ = std::move(alphaKeys);
}

void Gradient::Reflect(FieldVisitor& v) {
    v("colorKeys", colorKeys_);
    v("alphaKeys", alphaKeys_);
}

} // namespace engine
