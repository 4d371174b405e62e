#pragma once
// The window in a world's frame: first thing in the frame (before the input devices
// update) display requests are applied and events drained; after the frame's logic the
// cursor state is applied and the frame shown. Its input goes to the world's input system
// (through an InputSystemSink it owns). A frame drawer (the OpenGL renderer) draws the
// frame; without one the frame is an empty window whose colour breathes slowly. The title
// shows the frame rate, so a running loop is visible.
#include "engine/base/WorldSystem.h"
#include "engine/platform/InputSystemSink.h"
#include "engine/platform/Window.h"

#include <functional>
#include <memory>
#include <string>

namespace engine {
class World;
}

namespace engine::platform {

class WindowSystem : public WorldSystem {
public:
    // Before every other system, the input system (-1000) included, so events pumped at the
    // start of a frame reach the actions in that frame.
    static constexpr int kOrder = -2000;

    WindowSystem(World& world, std::unique_ptr<Window> window);

    // Opens a window, adds it to `world` and connects its input to the world's input system
    // (added when missing); null (and `error`) when no window can open. The world must be
    // current.
    static WindowSystem* Install(World& world, const WindowOptions& options, std::string& error);

    Window& window() { return *window_; }
    InputSystemSink& inputSink() { return *sink_; }
    // Draws and shows each frame in place of the plain colour; null restores it.
    void SetFrameDrawer(std::function<void(Window&)> drawer) { drawer_ = std::move(drawer); }
    const std::function<void(Window&)>& frameDrawer() const { return drawer_; }

    void EarlyUpdate() override;
    void Draw() override;
    void Shutdown() override;

private:
    std::unique_ptr<InputSystemSink> sink_;
    std::unique_ptr<Window> window_;
    std::function<void(Window&)> drawer_;
    std::string title_;
    double fpsSince_ = -1;
    int fpsFrames_ = 0;
};

} // namespace engine::platform
