/*
 * Builds a complete game around one World and drives it by hand. Open installs the services, the
 * window, the renderer and the publisher, then loads the first scene. From there on nothing moves
 * unless a test steps the world, in fixed slices of a thirtieth of a second. The accessors for the
 * window and the renderer dereference pointers that Open sets, so they need an Open that
 * succeeded. The destructor stores the preferences and takes everything down.
 */
#pragma once
// One start of the game in a window, made as the program makes it: the session service and
// the publisher embedded, the preferences in a file of `folder`, the first scene of the
// content's manifest. A second GameStart on the same folder is the game started again.
#include "engine/assets/ContentFile.h"
#include "engine/assets/ContentScenes.h"
#include "engine/audio/AudioSystem.h"
#include "engine/core/Application.h"
#include "engine/core/PlayerPrefs.h"
#include "engine/core/World.h"
#include "engine/gl/GlRenderer.h"
#include "engine/platform/CredentialStore.h"
#include "engine/platform/Reachability.h"
#include "engine/platform/WindowSystem.h"
#include "engine/render/QualitySettings.h"
#include "game/setup/GameSetup.h"
#include "game/setup/NetCommandLine.h"
#include "game/setup/PopupRouting.h"
#include "game/setup/PublisherSetup.h"

#include <SDL.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace window_test {

class GameStart {
public:
    GameStart() : world_("game") {}
    ~GameStart() {
        // Set only once the first scene has loaded, so a start that failed halfway neither writes
        // preferences nor shuts down a world that never ran.
        if (started_) {
            engine::PlayerPrefs::Save();
            engine::PlayerPrefs::Flush();
            world_.Shutdown();
        }
        // Reset by hand to fix the order. Left to the members, net_ would go between the two; this
        // way the scope is closed before net_ and the world are destroyed.
        publisher_.reset();
        scope_.reset();
    }
    GameStart(const GameStart&) = delete;
    GameStart& operator=(const GameStart&) = delete;

    // False with `why` when no window opens (the test then skips).
    bool Open(const std::string& folder, const std::shared_ptr<engine::platform::CredentialStore>& credentials,
              int width, int height, std::string& why) {
        engine::Application::SetPersistentDataPath(folder + "/data");
        if (!net_.Install(Orvane::Setup::NetOptions{}, why)) return false;
        scope_.emplace(world_);
        engine::PlayerPrefs::UseFileStore(folder + "/prefs.json");
        engine::platform::Credentials::SetStore(credentials);
        engine::platform::ReachabilitySystem::Install(world_);
        Orvane::Setup::SetUpGameWorld(world_);
        engine::platform::WindowOptions options;
        options.width = width;
        options.height = height;
        options.resizable = false;
        options.openGL = true;
        windows_ = engine::platform::WindowSystem::Install(world_, options, why);
        if (!windows_) return false;
        renderer_ = engine::gl::GlRenderer::Install(*windows_, why);
        if (!renderer_) return false;
        // The tests read lastFrame() to keep pictures of what was drawn.
        renderer_->SetCaptureFrames(true);
        Orvane::Setup::InstallPopupRouting(true);
        publisher_.emplace();
        if (!publisher_->Install(Orvane::Setup::PublisherOptions{}, why)) return false;
        engine::audio::AudioSystem::Install(world_, false);
        Orvane::Setup::RegisterGameTypes();
        engine::render::QualitySettings::Load("settings/Quality.quality.json", why);
        engine::RegisterContentScenes();
        if (!world_.Start()) {
            // Start() answers only yes or no, so the reason is worded here.
            why = "the first scene did not load";
            return false;
        }
        started_ = true;
        publisher_->StartServices();
        return true;
    }

    void Frames(int n) {
        // The step does not depend on the real clock: Frames(30) is one second of game time,
        // however long the drawing takes.
        for (int i = 0; i < n; ++i) world_.Step(1.0f / 30);
    }
    // Steps until `done` holds, at most `bound` frames; answers whether it held.
    bool FramesUntil(const std::function<bool()>& done, int bound) {
        for (int i = 0; i < bound; ++i) {
            // Asked before each step, so a condition that already holds costs no frame.
            if (done()) return true;
            world_.Step(1.0f / 30);
        }
        // One last look after the final step. With a bound of 0 the condition is still asked once,
        // without any step.
        return done();
    }
    std::function<void(int)> Stepper() {
        // Captures this object by pointer, so the function must not be used after the GameStart is
        // gone.
        return [this](int n) { Frames(n); };
    }

    engine::World& world() { return world_; }
    engine::platform::WindowSystem& windows() { return *windows_; }
    engine::gl::GlRenderer& renderer() { return *renderer_; }
    Uint32 windowId() { return SDL_GetWindowID(windows_->window().sdlWindow()); }

private:
    engine::World world_;
    // Optional so that Open can begin it and the destructor can end it while world_, declared
    // before it, is still alive.
    std::optional<engine::World::Scope> scope_;
    Orvane::Setup::NetSetup net_;
    std::optional<Orvane::Setup::PublisherSetup> publisher_;
    engine::platform::WindowSystem* windows_ = nullptr;
    engine::gl::GlRenderer* renderer_ = nullptr;
    bool started_ = false;
};

} // namespace window_test
