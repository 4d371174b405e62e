#pragma once
// The display the world draws to: size in pixels, dots per inch and the safe area.
// Headless worlds keep the defaults (1920 x 1080, 96 dpi, the whole screen safe); the
// window build writes what the display reports. Per world, like every other static.
#include "engine/core/Event.h"
#include "engine/core/Rect.h"

namespace engine::render {

struct ScreenMetrics {
    int width = 1920;
    int height = 1080;
    // 0 when the display does not report it.
    float dpi = 96.0f;
    // Pixels, origin bottom left.
    Rect safeArea{0, 0, 1920, 1080};
    bool operator==(const ScreenMetrics&) const = default;
};

class Screen {
public:
    static int width();
    static int height();
    static float dpi();
    static Rect safeArea();
    static const ScreenMetrics& metrics();

    // Sizes below one pixel become one (a minimised window reports none); the safe area
    // is clipped to the screen; a DPI that is negative or not finite becomes 0. Raises
    // changed when anything differs.
    static void Set(ScreenMetrics metrics);
    // A new size; a safe area that covered the whole screen keeps covering it.
    static void SetSize(int width, int height);
    static void SetDpi(float dpi);
    static void SetSafeArea(Rect area);
    // Back to the whole screen.
    static void ResetSafeArea();

    static Event<>& changed();
};

} // namespace engine::render
