#pragma once
// The display the world draws to: size in pixels, dots per inch and the safe area.
// Headless worlds keep the defaults; the window build writes what the display
// reports. Per world, like every other static.
#include "engine/core/Event.h"
#include "engine/core/Rect.h"

namespace engine::render {

class Screen {
public:
    static int width();
    static int height();
    // 0 when the display does not report it.
    static float dpi();
    // In pixels, origin bottom left. The whole screen unless the display reports less.
    static Rect safeArea();

    // Sizes below 1 pixel are refused (ArgumentOutOfRangeException); the safe area
    // follows the size unless one was set explicitly.
    static void SetSize(int width, int height);
    static void SetDpi(float dpi);
    static void SetSafeArea(Rect area);
    // Back to the whole screen.
    static void ResetSafeArea();

    // Raised after the size, DPI or safe area changed.
    static Event<>& changed();
};

} // namespace engine::render
