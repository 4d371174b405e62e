#include "engine/render/Screen.h"

#include "engine/core/WorldLocal.h"

#include <algorithm>
#include <cmath>

namespace engine::render {

namespace {

struct ScreenState {
    ScreenMetrics metrics;
    Event<> changed;
};

ScreenState& State() { return WorldStatic<ScreenState>(); }

Rect Whole(const ScreenMetrics& m) { return Rect(0, 0, static_cast<float>(m.width), static_cast<float>(m.height)); }

Rect Clip(Rect r, const ScreenMetrics& m) {
    float x0 = std::clamp(r.xMin(), 0.0f, static_cast<float>(m.width));
    float y0 = std::clamp(r.yMin(), 0.0f, static_cast<float>(m.height));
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
    m.width = std::max(1, m.width);
    m.height = std::max(1, m.height);
    if (!std::isfinite(m.dpi) || m.dpi < 0) m.dpi = 0;
    m.safeArea = Clip(m.safeArea, m);
    auto& s = State();
    if (s.metrics == m) return;
    s.metrics = m;
    s.changed.Invoke();
}

void Screen::SetSize(int width, int height) {
    ScreenMetrics m = State().metrics;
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

} // namespace engine::render
