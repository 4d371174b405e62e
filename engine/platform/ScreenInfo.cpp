#include "engine/platform/ScreenInfo.h"

#include "engine/core/WorldLocal.h"

#include <algorithm>
#include <cmath>

namespace engine::platform {

namespace {
struct State {
    ScreenMetrics metrics;
    Event<> changed;
};
State& Current() { return WorldStatic<State>(); }
} // namespace

int ScreenInfo::width() { return Current().metrics.width; }
int ScreenInfo::height() { return Current().metrics.height; }
float ScreenInfo::dpi() { return Current().metrics.dpi; }
Rect ScreenInfo::safeArea() { return Current().metrics.safeArea; }
const ScreenMetrics& ScreenInfo::metrics() { return Current().metrics; }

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
    if (state.metrics == m) return;
    state.metrics = m;
    state.changed.Invoke();
}

Event<>& ScreenInfo::changed() { return Current().changed; }

} // namespace engine::platform
