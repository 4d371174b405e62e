/*
 * Provides colour values that mix freely: Color and Color32 convert implicitly into each other,
 * and Color also converts to and from Vector4. Component arithmetic is inline and treats alpha
 * like the other channels, while HSV conversion and text live in the source file. Passing through
 * Color32 loses range and precision, so chained calculations keep more detail in Color.
 */
#pragma once
// RGBA colours: Color with float channels (not clamped; HDR values above 1 are kept) and
// Color32 with 8-bit channels. == on Color is approximate like Vector4.
#include "engine/math/Mathf.h"
#include "engine/math/Vector4.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace engine {

// A default Color is transparent black, equal to `clear`, not opaque black.
struct Color {
    float r = 0;
    float g = 0;
    float b = 0;
    float a = 0;

    // Only declared here because Color is still incomplete inside its own body; the constexpr
    // definitions follow the struct.
    static const Color red, green, blue, white, black, yellow, cyan, magenta, gray, grey, clear;

    constexpr Color() = default;
    constexpr Color(float r_, float g_, float b_, float a_) : r(r_), g(g_), b(b_), a(a_) {}
    // Leaving alpha out makes the colour opaque.
    constexpr Color(float r_, float g_, float b_) : r(r_), g(g_), b(b_), a(1) {}
    constexpr Color(Vector4 v) : r(v.x), g(v.y), b(v.z), a(v.w) {}
    constexpr operator Vector4() const { return {r, g, b, a}; }

    float operator[](int index) const;
    float& operator[](int index);

    // The weights add up to 1, so a grey keeps its level; alpha is ignored.
    constexpr float grayscale() const { return 0.299f * r + 0.587f * g + 0.114f * b; }
    // Alpha is left out, so a result above 1 means that a colour channel is in HDR range.
    constexpr float maxColorComponent() const { return Mathf::Max(Mathf::Max(r, g), b); }
    // This colour with another alpha.
    constexpr Color WithAlpha(float alpha) const { return {r, g, b, alpha}; }

    static constexpr Color Lerp(Color x, Color y, float t) { return LerpUnclamped(x, y, Mathf::Clamp01(t)); }
    // A t outside 0..1 extrapolates: from 0 to 0.5 at t 1.5 gives 0.75.
    static constexpr Color LerpUnclamped(Color x, Color y, float t) {
        return {x.r + (y.r - x.r) * t, x.g + (y.g - x.g) * t, x.b + (y.b - x.b) * t, x.a + (y.a - x.a) * t};
    }
    // Hue, saturation and value in 0..1 (hue 0 for greys).
    static void RGBToHSV(Color rgb, float& H, float& S, float& V);
    // Alpha 1. With `hdr` the channels are not clamped, so V above 1 gives channels above 1.
    static Color HSVToRGB(float H, float S, float V, bool hdr = true);

    // "RGBA(r.rrr, g.ggg, b.bbb, a.aaa)".
    std::string ToString() const;
    // An empty format falls back to "F3".
    std::string ToString(std::string_view format) const;

    // Results are not clamped and alpha takes part: adding two opaque colours gives alpha 2, and
    // scaling by 0.5 also halves the alpha. WithAlpha can restore it.
    friend constexpr Color operator+(Color x, Color y) { return {x.r + y.r, x.g + y.g, x.b + y.b, x.a + y.a}; }
    friend constexpr Color operator-(Color x, Color y) { return {x.r - y.r, x.g - y.g, x.b - y.b, x.a - y.a}; }
    friend constexpr Color operator*(Color x, Color y) { return {x.r * y.r, x.g * y.g, x.b * y.b, x.a * y.a}; }
    friend constexpr Color operator*(Color x, float d) { return {x.r * d, x.g * d, x.b * d, x.a * d}; }
    friend constexpr Color operator*(float d, Color x) { return {x.r * d, x.g * d, x.b * d, x.a * d}; }
    friend constexpr Color operator/(Color x, float d) { return {x.r / d, x.g / d, x.b / d, x.a / d}; }
    friend constexpr bool operator==(Color x, Color y) { return Vector4(x) == Vector4(y); }
};

inline constexpr Color Color::red{1, 0, 0, 1};
inline constexpr Color Color::green{0, 1, 0, 1};
inline constexpr Color Color::blue{0, 0, 1, 1};
inline constexpr Color Color::white{1, 1, 1, 1};
inline constexpr Color Color::black{0, 0, 0, 1};
// Not pure (1, 1, 0): the channels equal 235/255 and 4/255, so as Color32 this is (255, 235, 4).
inline constexpr Color Color::yellow{1, 0.921568632f, 0.0156862754f, 1};
inline constexpr Color Color::cyan{0, 1, 1, 1};
inline constexpr Color Color::magenta{1, 0, 1, 1};
inline constexpr Color Color::gray{0.5f, 0.5f, 0.5f, 1};
inline constexpr Color Color::grey{0.5f, 0.5f, 0.5f, 1};
inline constexpr Color Color::clear{0, 0, 0, 0};

// The compact form, with 256 steps per channel and no room for values above 1. Unlike Color, it
// compares exactly.
struct Color32 {
    std::uint8_t r = 0;
    std::uint8_t g = 0;
    std::uint8_t b = 0;
    std::uint8_t a = 0;

    constexpr Color32() = default;
    constexpr Color32(std::uint8_t r_, std::uint8_t g_, std::uint8_t b_, std::uint8_t a_) : r(r_), g(g_), b(b_), a(a_) {}
    // Channels clamped to 0..1, scaled by 255 and rounded.
    Color32(Color c);
    // Each channel / 255.
    constexpr operator Color() const { return {r / 255.0f, g / 255.0f, b / 255.0f, a / 255.0f}; }

    // Clamping t keeps the result between x and y; the unclamped form can overshoot, and then
    // saturates at 0 or 255.
    static Color32 Lerp(Color32 x, Color32 y, float t) { return LerpUnclamped(x, y, Mathf::Clamp01(t)); }
    static Color32 LerpUnclamped(Color32 x, Color32 y, float t);

    // "RGBA(r, g, b, a)".
    std::string ToString() const;
    std::string ToString(std::string_view format) const;

    friend constexpr bool operator==(Color32 x, Color32 y) = default;
};

} // namespace engine
