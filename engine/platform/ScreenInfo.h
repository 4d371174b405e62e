#pragma once
// The display the world shows on, as the window reports it: the drawable's size in
// pixels, dots per inch and the safe area. Headless worlds keep the defaults (1920 x 1080,
// 96 dpi, the whole screen safe). Per world.
#include "engine/core/Event.h"
#include "engine/core/Rect.h"

namespace engine::platform {

struct ScreenMetrics {
    int width = 1920;
    int height = 1080;
    // 0 when the display does not report it.
    float dpi = 96.0f;
    // Pixels, origin bottom left.
    Rect safeArea{0, 0, 1920, 1080};
    bool operator==(const ScreenMetrics&) const = default;
};

class ScreenInfo {
public:
    static int width();
    static int height();
    static float dpi();
    static Rect safeArea();
    static const ScreenMetrics& metrics();

    // Sizes below one pixel become one; a safe area is clipped to the screen; a DPI that
    // is negative or not finite becomes 0. Raises changed when anything differs.
    static void Set(ScreenMetrics metrics);
    static Event<>& changed();
};

} // namespace engine::platform
