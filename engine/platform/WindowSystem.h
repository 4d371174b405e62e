#pragma once
// The window in a world's frame: first thing in the frame (before the input devices
// update) display requests are applied and events drained; after the frame's logic the
// cursor state is applied and the frame shown. The frame is an empty window whose colour breathes slowly and whose title
// shows the frame rate, so a running loop is visible.
#include "engine/core/WorldSystem.h"
#include "engine/platform/Window.h"

#include <memory>
#include <string>

namespace engine {
class World;
}

namespace engine::platform {

class WindowSystem : public WorldSystem {
public:
    // Runs before every other system's EarlyUpdate.
    static constexpr int kOrder = -1000;

    explicit WindowSystem(std::unique_ptr<Window> window);

    // Opens a window and adds it to `world`; null (and `error`) when no window can open.
    // The world must be current.
    static WindowSystem* Install(World& world, const WindowOptions& options, std::string& error);

    Window& window() { return *window_; }

    void EarlyUpdate() override;
    void Draw() override;
    void Shutdown() override;

private:
    std::unique_ptr<Window> window_;
    std::string title_;
    double fpsSince_ = -1;
    int fpsFrames_ = 0;
};

} // namespace engine::platform
