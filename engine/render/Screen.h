#pragma once
// The display the world shows on, in one place: as the window reports it, the drawable's
// size in pixels, dots per inch and the safe area, the display's resolutions; and what
// the game asks of it: resolution, full-screen mode and whether the screen may sleep.
// Headless worlds keep the defaults (1920 x 1080 at 60 Hz, 96 dpi, the whole screen safe)
// and tests set what they need; there a requested resolution becomes the screen's size
// at once, as a display would report it. The window applies requests at its next update
// and reports what it got. Per world, like every other static.
#include "engine/core/Event.h"
#include "engine/math/Rect.h"

#include <optional>
#include <vector>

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

struct Resolution {
    int width = 0;
    int height = 0;
    int refreshRate = 0; // Hz; 0 when unknown
    bool operator==(const Resolution&) const = default;
};

enum class FullScreenMode { ExclusiveFullScreen = 0, FullScreenWindow = 1, MaximizedWindow = 2, Windowed = 3 };

struct SleepTimeout {
    static constexpr int NeverSleep = -1;
    static constexpr int SystemSetting = -2;
};

// A resolution and mode asked for and not applied by a window yet.
struct DisplayRequest {
    int width = 0;
    int height = 0;
    FullScreenMode mode = FullScreenMode::Windowed;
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

    // The display's resolutions, smallest first, each size once (at its highest rate).
    static const std::vector<Resolution>& resolutions();
    static void SetResolutions(std::vector<Resolution> list);
    // The screen's size with the display's current rate.
    static Resolution currentResolution();

    static FullScreenMode fullScreenMode();
    // Keeps the current size.
    static void SetFullScreenMode(FullScreenMode mode);
    // ArgumentOutOfRangeException for a size below one pixel or a mode outside the enumeration.
    static void SetResolution(int width, int height, FullScreenMode mode);
    // For the window: the request still to apply, cleared by taking it.
    static std::optional<DisplayRequest> TakeDisplayRequest();

    // SleepTimeout::NeverSleep keeps the screen awake; SystemSetting (the default) or a
    // number of seconds leave it to the system.
    static int sleepTimeout();
    static void SetSleepTimeout(int value);
};

} // namespace engine::render
