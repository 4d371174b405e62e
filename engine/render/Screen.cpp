#include "engine/render/Screen.h"

#include "engine/core/Exceptions.h"
#include "engine/core/WorldLocal.h"

#include <cmath>
#include <string>

namespace engine::render {

namespace {

struct ScreenState {
    int width = 1920;
    int height = 1080;
    float dpi = 96.0f;
    bool explicitSafeArea = false;
    Rect safeArea{0, 0, 1920, 1080};
    Event<> changed;
};

ScreenState& State() { return WorldStatic<ScreenState>(); }

} // namespace

int Screen::width() { return State().width; }
int Screen::height() { return State().height; }
float Screen::dpi() { return State().dpi; }

Rect Screen::safeArea() {
    auto& s = State();
    return s.explicitSafeArea ? s.safeArea : Rect(0, 0, static_cast<float>(s.width), static_cast<float>(s.height));
}

void Screen::SetSize(int width, int height) {
    if (width < 1 || height < 1)
        throw ArgumentOutOfRangeException("Screen size must be at least 1 x 1, got " + std::to_string(width) + " x " +
                                              std::to_string(height) + ".",
                                          width < 1 ? "width" : "height");
    auto& s = State();
    if (s.width == width && s.height == height) return;
    s.width = width;
    s.height = height;
    s.changed.Invoke();
}

void Screen::SetDpi(float dpi) {
    auto& s = State();
    if (!std::isfinite(dpi) || dpi < 0) dpi = 0;
    if (s.dpi == dpi) return;
    s.dpi = dpi;
    s.changed.Invoke();
}

void Screen::SetSafeArea(Rect area) {
    auto& s = State();
    if (s.explicitSafeArea && s.safeArea == area) return;
    s.explicitSafeArea = true;
    s.safeArea = area;
    s.changed.Invoke();
}

void Screen::ResetSafeArea() {
    auto& s = State();
    if (!s.explicitSafeArea) return;
    s.explicitSafeArea = false;
    s.changed.Invoke();
}

Event<>& Screen::changed() { return State().changed; }

} // namespace engine::render
