/*
 * Converts colours between RGB, HSV, 8-bit channels and text. RGBToHSV picks the dominant channel
 * and leaves the arithmetic to HsvFromDominant, while HSVToRGB goes back by cutting the hue circle
 * into six sectors. Text uses the invariant number format.
 */
#include "engine/math/Color.h"

#include "engine/base/Exceptions.h"
#include "engine/text/FormatNumber.h"

namespace engine {

namespace {

// Hue is built in sixths of the circle: `offset` is the dominant channel's position (red 0, green
// 2, blue 4) and the other two channels shift it by up to one. For (1, 0, 0.5) red dominates, so H
// = (0 - 0.5) / 1 / 6 = -0.083, which wraps to 0.917.
void HsvFromDominant(float offset, float dominant, float colorOne, float colorTwo, float& H, float& S, float& V) {
    V = dominant;
    if (V != 0) {
        float small = colorOne > colorTwo ? colorTwo : colorOne;
        float diff = V - small;
        if (diff != 0) {
            S = diff / V;
            H = offset + (colorOne - colorTwo) / diff;
        } else {
            S = 0;
            H = offset + (colorOne - colorTwo);
        }
        H /= 6;
        if (H < 0) H += 1.0f;
    } else {
        S = 0;
        H = 0;
    }
}

std::uint8_t ToByte(float channel) {
    // Clamping first keeps the cast within a byte; 0.5 becomes 127.5 and rounds to 128.
    return static_cast<std::uint8_t>(Mathf::Round(Mathf::Clamp01(channel) * 255.0f));
}

} // namespace

float Color::operator[](int index) const {
    switch (index) {
    case 0: return r;
    case 1: return g;
    case 2: return b;
    case 3: return a;
    // The engine:: prefix is needed because Color's own ToString members hide the free function.
    default: throw IndexOutOfRangeException("Invalid Color index(" + engine::ToString(index) + ")!");
    }
}
float& Color::operator[](int index) {
    switch (index) {
    case 0: return r;
    case 1: return g;
    case 2: return b;
    case 3: return a;
    default: throw IndexOutOfRangeException("Invalid Color index(" + engine::ToString(index) + ")!");
    }
}

void Color::RGBToHSV(Color rgb, float& H, float& S, float& V) {
    // The strict comparisons settle ties: greys fall through to red with offset 0, which gives hue
    // 0, and equal green and blue go to green.
    if (rgb.b > rgb.g && rgb.b > rgb.r) HsvFromDominant(4, rgb.b, rgb.r, rgb.g, H, S, V);
    else if (rgb.g > rgb.r) HsvFromDominant(2, rgb.g, rgb.b, rgb.r, H, S, V);
    else HsvFromDominant(0, rgb.r, rgb.g, rgb.b, H, S, V);
}

Color Color::HSVToRGB(float H, float S, float V, bool hdr) {
    // Starting from white sets alpha to 1; the assignments below touch only r, g and b.
    Color out = white;
    if (S == 0) {
        out.r = out.g = out.b = V;
        return out;
    }
    if (V == 0) {
        out.r = out.g = out.b = 0;
        return out;
    }
    out.r = out.g = out.b = 0;
    float hToFloor = H * 6.0f;
    // The sector picks which channel holds V, and `t` is the position inside it. H 0.25 with S and
    // V 1 gives 1.5, so sector 1, t 0.5, var2 0.5 and the colour (0.5, 1, 0).
    int sector = Mathf::FloorToInt(hToFloor);
    float t = hToFloor - float(sector);
    float var1 = V * (1 - S);
    float var2 = V * (1 - S * t);
    float var3 = V * (1 - S * (1 - t));
    switch (sector) {
    // Sectors -1 and 6 repeat 5 and 0, so a hue of exactly 1 gives the same colour as 0.
    case -1:
    case 5: out.r = V; out.g = var1; out.b = var2; break;
    case 0:
    case 6: out.r = V; out.g = var3; out.b = var1; break;
    case 1: out.r = var2; out.g = V; out.b = var1; break;
    case 2: out.r = var1; out.g = V; out.b = var3; break;
    case 3: out.r = var1; out.g = var2; out.b = V; break;
    case 4: out.r = var3; out.g = var1; out.b = V; break;
    default: break; // hue outside -1/6 .. 7/6: black
    }
    if (!hdr) {
        out.r = Mathf::Clamp01(out.r);
        out.g = Mathf::Clamp01(out.g);
        out.b = Mathf::Clamp01(out.b);
    }
    return out;
}

std::string Color::ToString() const { return ToString("F3"); }
std::string Color::ToString(std::string_view format) const {
    if (format.empty()) format = "F3";
    const auto& info = NumberFormatInfo::InvariantInfo();
    return "RGBA(" + engine::ToString(r, format, info) + ", " + engine::ToString(g, format, info) + ", " +
           engine::ToString(b, format, info) + ", " + engine::ToString(a, format, info) + ")";
}

Color32::Color32(Color c) : r(ToByte(c.r)), g(ToByte(c.g)), b(ToByte(c.b)), a(ToByte(c.a)) {}

Color32 Color32::LerpUnclamped(Color32 x, Color32 y, float t) {
    auto mix = [t](std::uint8_t p, std::uint8_t q) {
        // The subtraction is done in int, so a falling channel goes negative instead of wrapping.
        float v = float(p) + float(q - p) * t;
        // Truncates where ToByte rounds: halfway from 0 to 255 is 127. The clamp catches overshoot
        // when t is outside 0..1.
        return static_cast<std::uint8_t>(Mathf::Clamp(TruncateToInt32(v), 0, 255));
    };
    return {mix(x.r, y.r), mix(x.g, y.g), mix(x.b, y.b), mix(x.a, y.a)};
}

std::string Color32::ToString() const { return ToString(""); }
std::string Color32::ToString(std::string_view format) const {
    const auto& info = NumberFormatInfo::InvariantInfo();
    return "RGBA(" + engine::ToString(r, format, info) + ", " + engine::ToString(g, format, info) + ", " +
           engine::ToString(b, format, info) + ", " + engine::ToString(a, format, info) + ")";
}

} // namespace engine
