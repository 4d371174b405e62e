// The game: loads the first scene from the content folder and runs frames until quit.
#include "game/setup/GameProgram.h"

#include "engine/assets/ContentFile.h"
#include "engine/assets/ContentScenes.h"
#include "engine/audio/AudioSystem.h"
#include "engine/core/Application.h"
#include "engine/core/FramePacer.h"
#include "engine/log/Log.h"
#include "engine/core/PlayerPrefs.h"
#include "engine/math/Random.h"
#include "engine/core/World.h"
#include "engine/platform/CredentialStore.h"
#include "engine/platform/DeepLinkListener.h"
#include "engine/platform/DeepLinks.h"
#include "engine/platform/Reachability.h"
#include "engine/render/QualitySettings.h"
#include "game/core/FrontEndViews.h"
#include "game/session/AppConstants.h"
#include "game/session/PlayerProgress.h"
#include "game/scripting/NetScript.h"
#include "game/setup/GameSetup.h"
#include "game/setup/PopupRouting.h"

#include <atomic>
#include <chrono>
#include <csignal>
#include <random>

namespace Orvane::Setup {

namespace {

std::atomic<bool> g_stopRequested{false};

void OnSignal(int) { g_stopRequested = true; }

} // namespace

void AddGameOptions(CLI::App& cli, GameOptions& opt) {
    cli.add_flag("--headless", opt.headless, "Run without a window, sound device or GPU");
    cli.add_option("--data-dir", opt.dataDir, "The persistent data folder");
    cli.add_option("--content", opt.contentDir, "The content folder");
    cli.add_option("--quit-after", opt.quitAfter, "Quit after this many seconds of real time");
    cli.add_option("--scene", opt.scene, "The first scene (path or name; default: the first in the manifest)");
    cli.add_option("--deep-link", opt.deepLink, "A link that opens the game (the desktop passes it)");
    cli.add_option("--screenshot", opt.screenshot, "Write the last drawn frame to this PNG file on quitting");
    cli.add_option("--run-mode", opt.runMode,
                   "debug, playtest or release (default: release in an optimised build, debug otherwise); "
                   "debug grants and shortcuts exist only in a debug run")
        ->check(CLI::IsMember({"debug", "playtest", "release"}));
    AddNetOptions(cli, opt.net);
    AddPublisherOptions(cli, opt.publisher);
    Scripting::AddVoiceOptions(cli, opt.voice);
}

AppConstants::RunModeType RunModeOf(const std::string& option) {
    if (option == "debug") return AppConstants::RunModeType::Debug;
    if (option == "playtest") return AppConstants::RunModeType::Playtest;
    if (option == "release") return AppConstants::RunModeType::Release;
#ifdef NDEBUG
    return AppConstants::RunModeType::Release;
#else
    return AppConstants::RunModeType::Debug;
#endif
}

int RunGame(GameOptions opt, GameDisplay* display) {
    AppConstants::SetRunModeValue(RunModeOf(opt.runMode));
    if (!opt.dataDir.empty()) engine::Application::SetPersistentDataPath(opt.dataDir);
    if (!opt.contentDir.empty()) engine::SetContentRoot(opt.contentDir);
    // A link for a game already on screen goes to it; this start ends there.
    if (!opt.headless && !opt.deepLink.empty() && engine::platform::DeepLinkListener::ForwardToRunningGame(opt.deepLink)) {
        engine::Debug::Log("Deep link handed to the running game.");
        return 0;
    }
    engine::OpenDefaultLogFile();
    if (!opt.headless && !display) {
        engine::Debug::Log("No display found; running headless.");
        opt.headless = true;
    }

    std::signal(SIGINT, OnSignal);
    std::signal(SIGTERM, OnSignal);

    // The session service: an outside relay, a region table, or the embedded local relay.
    NetSetup netSetup;
    if (std::string why; !netSetup.Install(opt.net, why)) {
        engine::Debug::LogError("Network: " + why);
        return 2;
    }

    engine::World world("game");
    int exitCode = 0;
    {
        engine::World::Scope scope(world);
        engine::PlayerPrefs::UseFileStore();
        engine::platform::Credentials::UseSystemStore();
        engine::platform::ReachabilitySystem::Install(world);
        auto deepLinkListener = opt.headless ? nullptr : engine::platform::DeepLinkListener::Start(world);
        engine::Random::InitState(static_cast<int>(std::random_device{}()));
        // Saves are written off the frame; quitting waits for them (and the store writes what is
        // still pending when the world goes).
        engine::Application::quitting().Add([] {
            engine::PlayerPrefs::Save();
            engine::PlayerPrefs::Flush();
        });
        // After the preferences store: the saved language is one of them.
        SetUpGameWorld(world);
        // The flag's name is for this run only: games sharing a data folder keep theirs apart.
        Session::PlayerProgressSystem::SetNameForThisRun(opt.net.script.nickname);

        if (!opt.headless && !display->Open(world, opt)) opt.headless = true;
        GameDisplay* drawing = opt.headless ? nullptr : display;
        Core::SetSplashShown(!opt.headless);

        // Popups go to the popup queue where a player can press them.
        InstallPopupRouting(!opt.headless);
        PublisherSetup publisher;
        if (std::string why; !publisher.Install(opt.publisher, why)) {
            engine::Debug::LogError("Publisher: " + why);
            return 2;
        }
        // Sound on a device when there is a window; the null back end headless or without one.
        engine::audio::AudioSystem::Install(world, !opt.headless);

        RegisterGameTypes();
        if (std::string why; !engine::render::QualitySettings::Load("settings/Quality.quality.json", why))
            engine::Debug::LogWarning("Quality settings: " + why);
        engine::RegisterContentScenes();
        if (!world.Start(opt.scene)) {
            engine::Debug::LogError("The first scene could not be loaded; quitting.");
            return 1;
        }
        engine::Debug::Log("Loaded scene: " + engine::SceneManager::GetActiveScene().name());
        publisher.StartServices();
        const auto& script = opt.net.script;
        if (script.WantsScriptedClient()) Scripting::StartScriptedClient(script);
        if (!opt.deepLink.empty()) {
            engine::Debug::Log("Deep link received from the command line.");
            engine::platform::DeepLinks::Activate(opt.deepLink);
        }
        if (script.WantsScriptedClient()) Scripting::StartScriptedVoice(opt.voice);

        using clock = std::chrono::steady_clock;
        const auto started = clock::now();
        if (!opt.screenshot.empty() && !drawing) {
            engine::Debug::LogError("--screenshot needs a window that draws; nothing will be written.");
            exitCode = 3;
        }
        engine::FramePacer pacer;
        for (;;) {
            world.StepRealtime();
            double elapsed = std::chrono::duration<double>(clock::now() - started).count();
            if (g_stopRequested || (opt.quitAfter >= 0 && elapsed >= opt.quitAfter)) engine::Application::Quit();
            if (engine::Application::isQuitRequested() && engine::Application::ProcessQuitRequest()) {
                exitCode = exitCode ? exitCode : engine::Application::exitCode();
                break;
            }
            // Swaps that wait for the display pace the loop; else the target frame rate does.
            pacer.Wait(drawing && drawing->VsyncPacesFrames() ? engine::render::QualitySettings::vSyncCount() : 0);
        }
        engine::Debug::Log("Quit after " + std::to_string(world.time().frameCount) + " frames.");
        if (drawing && !opt.screenshot.empty()) {
            if (std::string why; drawing->WriteLastFrame(opt.screenshot, why)) {
                engine::Debug::Log("Screenshot written: " + opt.screenshot);
            } else {
                engine::Debug::LogError("Screenshot: " + why);
                exitCode = 3;
            }
        }
        world.Shutdown();
    }
    return exitCode;
}

} // namespace Orvane::Setup
