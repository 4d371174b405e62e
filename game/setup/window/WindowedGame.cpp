/*
 * Runs the game with a window when a display is named, and otherwise without one. RunGame receives
 * a WindowDisplay, whose Open installs the window system and then the renderer on top of it; the
 * pacing and screenshot calls then go through that renderer.
 */
#include "game/setup/window/WindowedGame.h"

#include "engine/log/Log.h"
#include "engine/platform/Window.h"
#include "engine/platform/WindowSystem.h"
#include "engine/gl/GlRenderer.h"
#include "vellora/VLManager.h"

namespace Orvane::Setup {

namespace {

class WindowDisplay final : public GameDisplay {
public:
    bool Open(engine::World& world, const GameOptions& options) override {
        std::string why;
        engine::platform::WindowOptions windowOptions;
        windowOptions.openGL = true;
        auto* windowSystem = engine::platform::WindowSystem::Install(world, windowOptions, why);
        if (!windowSystem) {
            engine::Debug::Log("No window (" + why + "); running headless.");
            return false;
        }
        engine::Debug::Log("Window open.");
        // A player sits at a window: the menu may ask them to sign in.
        Vellora::Common::VLManager::SetOpensFirstLaunchModal(true);
        renderer_ = engine::gl::GlRenderer::Install(*windowSystem, why);
        // A missing renderer is logged but Open still returns true: the window stays, and only a
        // failed window system means headless.
        if (!renderer_) engine::Debug::LogError("Nothing can be drawn: " + why);
        else if (!options.screenshot.empty()) renderer_->SetCaptureFrames(true);
        return true;
    }
    bool VsyncPacesFrames() const override { return renderer_ && renderer_->vsyncPacesFrames(); }
    bool WriteLastFrame(const std::string& path, std::string& why) override {
        if (!renderer_) {
            why = "nothing was drawn";
            return false;
        }
        return renderer_->WriteLastFrame(path, why);
    }

private:
    // Never deleted here. Null before Open and after a failed renderer install, so both methods
    // above test it.
    engine::gl::GlRenderer* renderer_ = nullptr;
};

} // namespace

int RunWindowedGame(GameOptions options) {
    if (options.headless) return RunHeadlessGame(std::move(options));
    WindowDisplay display;
    // The display lives on this stack frame, which is enough because RunGame returns only when the
    // run is over.
    return RunGame(std::move(options), engine::platform::Window::DisplayNamed() ? &display : nullptr);
}

} // namespace Orvane::Setup
