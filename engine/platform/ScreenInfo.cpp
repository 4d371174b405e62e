/*
 * Holds one screen state per world and answers the screen queries from it. Metrics enter through
 * Set, which brings them into range and raises the changed event only on a real difference.
 * SetResolution updates the same metrics at once and also leaves a display request, which stays
 * until TakeDisplayRequest collects it.
 */
#include "engine/platform/ScreenInfo.h"

#include "engine/core/Exceptions.h"
#include "engine/core/WorldLocal.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace engine::platform {

namespace {
struct State {
    ScreenMetrics metrics;
    Event<> changed;
    std::vector<Resolution> resolutions{{1920, 1080, 60}};
    int refreshRate = 60;
    FullScreenMode mode = FullScreenMode::Windowed;
    // Only the latest request is kept: two SetResolution calls before a take leave just the
    // second.
    std::optional<DisplayRequest> request;
    int sleepTimeout = SleepTimeout::SystemSetting;
};
State& Current() { return WorldStatic<State>(); }
} // namespace

int ScreenInfo::width() { return Current().metrics.width; }
int ScreenInfo::height() { return Current().metrics.height; }
float ScreenInfo::dpi() { return Current().metrics.dpi; }
Rect ScreenInfo::safeArea() { return Current().metrics.safeArea; }
const ScreenMetrics& ScreenInfo::metrics() { return Current().metrics; }

// The safe area is clipped edge by edge, not by its size: on a screen 100 wide, x -10 with width
// 60 has edges -10 and 50, which become 0 and 50, so the width is 50. An edge that is not finite
// becomes 0.
void ScreenInfo::Set(ScreenMetrics m) {
    m.width = std::max(m.width, 1);
    m.height = std::max(m.height, 1);
    if (!std::isfinite(m.dpi) || m.dpi < 0) m.dpi = 0;
    float w = float(m.width), h = float(m.height);
    auto clip = [](float v, float hi) { return std::isfinite(v) ? std::clamp(v, 0.0f, hi) : 0.0f; };
    float xMin = clip(m.safeArea.x, w), yMin = clip(m.safeArea.y, h);
    float xMax = clip(m.safeArea.x + m.safeArea.width, w), yMax = clip(m.safeArea.y + m.safeArea.height, h);
    m.safeArea = Rect(xMin, yMin, std::max(xMax - xMin, 0.0f), std::max(yMax - yMin, 0.0f));
    auto& state = Current();
    // Compared after the clamping, so input that differs only outside the allowed range raises no
    // event. The state is stored before the event, so listeners read the new values.
    if (state.metrics == m) return;
    state.metrics = m;
    state.changed.Invoke();
}

Event<>& ScreenInfo::changed() { return Current().changed; }

const std::vector<Resolution>& ScreenInfo::resolutions() { return Current().resolutions; }

void ScreenInfo::SetResolutions(std::vector<Resolution> list) {
    std::erase_if(list, [](const Resolution& r) { return r.width < 1 || r.height < 1; });
    std::sort(list.begin(), list.end(), [](const Resolution& a, const Resolution& b) {
        if (a.width != b.width) return a.width < b.width;
        if (a.height != b.height) return a.height < b.height;
        // The highest refresh rate sorts first within a size, because unique keeps the first of
        // each run: 1920 x 1080 at 60 and 144 leaves only the 144 entry.
        return a.refreshRate > b.refreshRate;
    });
    list.erase(std::unique(list.begin(), list.end(),
                           [](const Resolution& a, const Resolution& b) {
                               return a.width == b.width && a.height == b.height;
                           }),
               list.end());
    auto& state = Current();
    state.resolutions = std::move(list);
    // The last entry is the widest, then tallest, and its rate is what currentResolution reports.
    // An empty list keeps the previous rate.
    if (!state.resolutions.empty()) state.refreshRate = state.resolutions.back().refreshRate;
}

Resolution ScreenInfo::currentResolution() {
    const auto& state = Current();
    return {state.metrics.width, state.metrics.height, state.refreshRate};
}

FullScreenMode ScreenInfo::fullScreenMode() { return Current().mode; }

void ScreenInfo::SetFullScreenMode(FullScreenMode mode) { SetResolution(width(), height(), mode); }

void ScreenInfo::SetResolution(int width, int height, FullScreenMode mode) {
    if (width < 1 || height < 1)
        throw ArgumentOutOfRangeException("A resolution must be at least 1 x 1, got " + std::to_string(width) +
                                              " x " + std::to_string(height) + ".",
                                          width < 1 ? "width" : "height");
    if (int(mode) < 0 || int(mode) > 3)
        throw ArgumentOutOfRangeException("Unknown full-screen mode " + std::to_string(int(mode)) + ".", "mode");
    auto& state = Current();
    state.mode = mode;
    state.request = DisplayRequest{width, height, mode};
    // Works on a copy, because Set compares its argument with the stored metrics to decide whether
    // to raise the event.
    ScreenMetrics m = state.metrics;
    // The safe area follows the size when it was the whole screen.
    const bool wholeScreen = m.safeArea == Rect(0, 0, float(m.width), float(m.height));
    m.width = width;
    m.height = height;
    if (wholeScreen) m.safeArea = Rect(0, 0, float(width), float(height));
    // A change of mode alone leaves the metrics equal, so it makes a request but raises no event.
    Set(m);
}

std::optional<DisplayRequest> ScreenInfo::TakeDisplayRequest() {
    auto request = Current().request;
    Current().request.reset();
    return request;
}

int ScreenInfo::sleepTimeout() { return Current().sleepTimeout; }
void ScreenInfo::SetSleepTimeout(int value) { Current().sleepTimeout = value; }

} // namespace engine::platform
