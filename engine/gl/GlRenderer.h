#pragma once
// Draws the current world into the window's OpenGL 3.3 context each frame: every active
// camera in ascending depth (its world, post-processed by the volumes at the camera, then the
// canvases drawn with it), then the
// overlay canvases over the whole drawable, then the immediate-mode GUI's pass over them. The drawable's pixel size is the screen's (a
// high-DPI display gives more pixels than the window's points), so a resize or a
// full-screen switch is followed on the next frame. The swap interval follows the quality
// settings' vsync count; the quality level's render pipeline gives the cameras' sample count
// and render scale (the overlay canvases always draw at the window's size).
//
// Only the window build links this module; headless runs draw nothing.
#include "engine/render/Texture.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace engine::platform {
class Window;
class WindowSystem;
} // namespace engine::platform

namespace engine::gl {
class GlDevice;
class OffscreenTarget;
class PostPass;
class UiPass;
class WorldPass;
}

namespace engine::gl {

struct FrameStats {
    int cameras = 0;
    int renderers = 0;
    int graphics = 0;
    int drawCalls = 0;
    // Of those, the canvases' and the immediate-mode GUI's.
    int uiDrawCalls = 0;
    // Glyphs rastered into the glyph atlas this frame, and its pages cleared for them.
    int glyphUploads = 0;
    int atlasPagesCleared = 0;
    // What the cameras drew into: the quality level's samples (and those the driver gave
    // each pixel, which may be more) and the scaled size.
    int samples = 1;
    int pixelSamples = 1;
    int targetWidth = 0;
    int targetHeight = 0;
};

class GlRenderer {
public:
    // Takes over drawing the frames of `windowSystem`'s window, which must have been opened
    // with a GL context. Null with `error` set when it has none, the context is older than
    // 3.3 or the shaders do not build; the window then keeps its plain frame. The renderer
    // lives until the window system shuts down (it goes before the context).
    static GlRenderer* Install(platform::WindowSystem& windowSystem, std::string& error);
    ~GlRenderer();
    GlRenderer(const GlRenderer&) = delete;
    GlRenderer& operator=(const GlRenderer&) = delete;

    // Draws the current world and shows it.
    void DrawFrame(platform::Window& window);

    // Keeps a copy of each drawn frame (read back before it is shown).
    void SetCaptureFrames(bool on) { capture_ = on; }
    // The last frame kept; null before one was drawn with capture on.
    std::shared_ptr<render::Texture2D> lastFrame() const { return lastFrame_; }
    // Writes the last kept frame as PNG; false with `error` when there is none or the file
    // cannot be written.
    bool WriteLastFrame(const std::string& path, std::string& error) const;

    // Whether swaps wait for the display, so the frame loop need not wait itself: the
    // driver took the swap interval and frames do not come faster than a display's.
    bool vsyncPacesFrames() const;
    const FrameStats& stats() const { return stats_; }

private:
    GlRenderer();
    void Capture(int width, int height);
    void ApplySwapInterval(platform::Window& window);

    std::unique_ptr<GlDevice> device_;
    std::unique_ptr<WorldPass> world_;
    std::unique_ptr<PostPass> post_; // null when its shaders do not build: frames go unprocessed
    std::unique_ptr<UiPass> ui_;
    std::unique_ptr<OffscreenTarget> offscreen_;
    bool capture_ = false;
    std::shared_ptr<render::Texture2D> lastFrame_;
    std::vector<std::uint8_t> captured_;
    FrameStats stats_;
    int swapInterval_ = -1;
    bool swapAccepted_ = false;
    double lastSwap_ = -1;
    double averageInterval_ = 0;
    int intervalsSeen_ = 0;
};

} // namespace engine::gl
