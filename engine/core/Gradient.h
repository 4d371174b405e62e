#pragma once
// Colour gradients: colour keys and alpha keys on 0..1, blended linearly between keys and
// held outside them. A fresh gradient is opaque white at both ends. Authored as
//     {"colorKeys": [{"color": [1, 0, 0, 1], "time": 0}], "alphaKeys": [{"alpha": 1, "time": 0}]}
#include "engine/math/Color.h"

#include <vector>

namespace engine {

class FieldVisitor;

struct GradientColorKey {
    Color color = Color::white;
    float time = 0.0f;
    GradientColorKey() = default;
    GradientColorKey(Color c, float t) : color(c), time(t) {}
    void Reflect(FieldVisitor& v);
    bool operator==(const GradientColorKey&) const = default;
};

struct GradientAlphaKey {
    float alpha = 1.0f;
    float time = 0.0f;
    GradientAlphaKey() = default;
    GradientAlphaKey(float a, float t) : alpha(a), time(t) {}
    void Reflect(FieldVisitor& v);
    bool operator==(const GradientAlphaKey&) const = default;
};

class Gradient {
public:
    Gradient();

    // The colour keys' colour (its alpha ignored) with the alpha keys' alpha. Without
    // colour keys the colour is white; without alpha keys the alpha is 1.
    Color Evaluate(float time) const;

    const std::vector<GradientColorKey>& colorKeys() const { return colorKeys_; }
    const std::vector<GradientAlphaKey>& alphaKeys() const { return alphaKeys_; }
    // Keys in any order; they are kept sorted by time.
    void SetKeys(std::vector<GradientColorKey> colorKeys, std::vector<GradientAlphaKey> alphaKeys);

    void Reflect(FieldVisitor& v);
    void OnAfterDeserialize() { SetKeys(std::move(colorKeys_), std::move(alphaKeys_)); }

    bool operator==(const Gradient&) const = default;

private:
    std::vector<GradientColorKey> colorKeys_;
    std::vector<GradientAlphaKey> alphaKeys_;
};

} // namespace engine
