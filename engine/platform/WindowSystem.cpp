/*
 * Ties a window to a world's frame: display requests and events come in at the start, the cursor
 * and picture go out at the end. After Shutdown both frame methods do nothing.
 */
#include "engine/platform/WindowSystem.h"

#include "engine/text/Format.h"
#include "engine/core/Time.h"
#include "engine/core/World.h"

#include <cmath>

namespace engine::platform {

WindowSystem::WindowSystem(World& world, std::unique_ptr<Window> window)
    : sink_(std::make_unique<InputSystemSink>(world)), window_(std::move(window)) {
    order = kOrder;
    window_->SetInputSink(sink_.get());
}

WindowSystem* WindowSystem::Install(World& world, const WindowOptions& options, std::string& error) {
    auto window = Window::Open(options, error);
    // Nothing has been added to the world yet, so a failure leaves it unchanged.
    if (!window) return nullptr;
    auto& system = world.AddSystem<WindowSystem>(world, std::move(window));
    system.title_ = options.title;
    ScreenInfo::Set(system.window().ReadMetrics());
    return &system;
}

void WindowSystem::EarlyUpdate() {
    if (!window_) return;
    // Applied before the pump, so events it causes can arrive in the same frame.
    window_->ApplyDisplay();
    window_->PumpEvents(Time::realtimeSinceStartupAsDouble());
}

void WindowSystem::Draw() {
    if (!window_) return;
    window_->ApplyCursor();
    const double now = Time::realtimeSinceStartupAsDouble();
    if (drawer_) {
        drawer_(*window_);
    } else {
        const float pulse = 0.5f + 0.5f * float(std::sin(now * 1.5));
        window_->Present(Color(0.04f + 0.04f * pulse, 0.06f + 0.05f * pulse, 0.12f + 0.08f * pulse, 1.0f));
    }

    if (fpsSince_ < 0) fpsSince_ = now;
    ++fpsFrames_;
    // Dividing by the measured time allows for overshoot: 50 frames in 1.25 s show as 40 fps.
    if (now - fpsSince_ >= 1.0) {
        window_->SetTitle(Format(NumberFormatInfo::InvariantInfo(), "{0} - {1:F0} fps", title_,
                                 fpsFrames_ / (now - fpsSince_)));
        fpsSince_ = now;
        fpsFrames_ = 0;
    }
}

// The window first: closing reports every device gone, which the sink passes on.
void WindowSystem::Shutdown() {
    // Dropped first, so whatever the drawer holds is released while the GL context still exists.
    drawer_ = nullptr;
    window_.reset();
    sink_.reset();
}

} // namespace engine::platform
