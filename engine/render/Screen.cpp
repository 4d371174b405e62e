/*
 * Keeps the display's state per world: the metrics in force, the list of resolutions, and what the
 * game has asked for. Changes to size, DPI or safe area are made on a copy of the metrics and
 * passed to Screen::Set, which corrects them, stores them and raises changed. SetResolution also
 * leaves a request, which waits until TakeDisplayRequest collects it.
 */
#include "engine/render/Screen.h"

#include "engine/base/Exceptions.h"
#include "engine/base/WorldLocal.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace engine::render {

namespace {

struct ScreenState {
    ScreenMetrics metrics;
    Event<> changed;
    std::vector<Resolution> resolutions{{1920, 1080, 60}};
    int refreshRate = 60;
    FullScreenMode mode = FullScreenMode::Windowed;
    std::optional<DisplayRequest> request;
    int sleepTimeout = SleepTimeout::SystemSetting;
};

ScreenState& State() { return WorldStatic<ScreenState>(); }

Rect Whole(const ScreenMetrics& m) { return Rect(0, 0, static_cast<float>(m.width), static_cast<float>(m.height)); }

Rect Clip(Rect r, const ScreenMetrics& m) {
    float x0 = std::clamp(r.xMin(), 0.0f, static_cast<float>(m.width));
    float y0 = std::clamp(r.yMin(), 0.0f, static_cast<float>(m.height));
    // Using x0 as the lower limit keeps the width from going negative. On a 1920 wide screen an
    // area from 1900 to 2000 becomes 1900 to 1920, and one from 2000 to 2100 shrinks to zero width
    // at 1920.
    float x1 = std::clamp(r.xMax(), x0, static_cast<float>(m.width));
    float y1 = std::clamp(r.yMax(), y0, static_cast<float>(m.height));
    return Rect::MinMaxRect(x0, y0, x1, y1);
}

} // namespace

int Screen::width() { return State().metrics.width; }
int Screen::height() { return State().metrics.height; }
float Screen::dpi() { return State().metrics.dpi; }
Rect Screen::safeArea() { return State().metrics.safeArea; }
const ScreenMetrics& Screen::metrics() { return State().metrics; }

void Screen::Set(ScreenMetrics m) {
    // The size is corrected before the safe area is clipped, because Clip uses it as the upper
    // limit and std::clamp needs that limit not to be below the lower one.
    m.width = std::max(1, m.width);
    m.height = std::max(1, m.height);
    // This also keeps NaN out, which never equals itself and would make the comparison below
    // report a change each time.
    if (!std::isfinite(m.dpi) || m.dpi < 0) m.dpi = 0;
    m.safeArea = Clip(m.safeArea, m);
    auto& s = State();
    // Compares the corrected values, so a report that ends up the same raises nothing. The new
    // metrics are stored before the event, so handlers already read them.
    if (s.metrics == m) return;
    s.metrics = m;
    s.changed.Invoke();
}

void Screen::SetSize(int width, int height) {
    ScreenMetrics m = State().metrics;
    // Has to be tested against the old size. A whole area of 1920 x 1080 becomes 1280 x 720 with
    // the screen, while a smaller one is kept and just clipped by Set.
    bool whole = m.safeArea == Whole(m);
    m.width = std::max(1, width);
    m.height = std::max(1, height);
    if (whole) m.safeArea = Whole(m);
    Set(m);
}

void Screen::SetDpi(float dpi) {
    ScreenMetrics m = State().metrics;
    m.dpi = dpi;
    Set(m);
}

void Screen::SetSafeArea(Rect area) {
    ScreenMetrics m = State().metrics;
    m.safeArea = area;
    Set(m);
}

void Screen::ResetSafeArea() {
    ScreenMetrics m = State().metrics;
    m.safeArea = Whole(m);
    Set(m);
}

Event<>& Screen::changed() { return State().changed; }

const std::vector<Resolution>& Screen::resolutions() { return State().resolutions; }

void Screen::SetResolutions(std::vector<Resolution> list) {
    std::erase_if(list, [](const Resolution& r) { return r.width < 1 || r.height < 1; });
    std::sort(list.begin(), list.end(), [](const Resolution& a, const Resolution& b) {
        if (a.width != b.width) return a.width < b.width;
        if (a.height != b.height) return a.height < b.height;
        // Puts the highest rate first among equal sizes, because std::unique keeps the first of
        // neighbouring duplicates: 1920 x 1080 at 60 and 144 Hz leaves the 144 entry.
        return a.refreshRate > b.refreshRate;
    });
    list.erase(std::unique(list.begin(), list.end(),
                           [](const Resolution& a, const Resolution& b) {
                               return a.width == b.width && a.height == b.height;
                           }),
               list.end());
    auto& state = State();
    state.resolutions = std::move(list);
    // The last entry is the widest, and its rate becomes the current one. An empty list leaves the
    // previous rate in place.
    if (!state.resolutions.empty()) state.refreshRate = state.resolutions.back().refreshRate;
}

Resolution Screen::currentResolution() {
    const auto& state = State();
    return {Screen::width(), Screen::height(), state.refreshRate};
}

FullScreenMode Screen::fullScreenMode() { return State().mode; }

// Goes through SetResolution, so a change of mode alone also leaves a request for the window.
void Screen::SetFullScreenMode(FullScreenMode mode) { SetResolution(width(), height(), mode); }

void Screen::SetResolution(int width, int height, FullScreenMode mode) {
    // Both checks come before any change, so a throw leaves mode, request and metrics as they
    // were.
    if (width < 1 || height < 1)
        throw ArgumentOutOfRangeException("A resolution must be at least 1 x 1, got " + std::to_string(width) +
                                              " x " + std::to_string(height) + ".",
                                          width < 1 ? "width" : "height");
    if (int(mode) < 0 || int(mode) > 3)
        throw ArgumentOutOfRangeException("Unknown full-screen mode " + std::to_string(int(mode)) + ".", "mode");
    auto& state = State();
    state.mode = mode;
    // Replaces a request not yet taken, so the latest one wins. Mode and request are set before
    // Set raises changed, and handlers can see both.
    state.request = DisplayRequest{width, height, mode};
    ScreenMetrics m = Screen::metrics();
    // The safe area follows the size when it was the whole screen.
    const bool wholeScreen = m.safeArea == Rect(0, 0, float(m.width), float(m.height));
    m.width = width;
    m.height = height;
    if (wholeScreen) m.safeArea = Rect(0, 0, float(width), float(height));
    Set(m);
}

std::optional<DisplayRequest> Screen::TakeDisplayRequest() {
    // Copies the request before clearing it; another call returns nothing until SetResolution runs
    // again.
    auto request = State().request;
    State().request.reset();
    return request;
}

int Screen::sleepTimeout() { return State().sleepTimeout; }
void Screen::SetSleepTimeout(int value) { State().sleepTimeout = value; }


} // namespace engine::render
