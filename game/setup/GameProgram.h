#pragma once
// The game as a program: its command line and its run, so `main` only parses and runs.
// RunHeadlessGame plays without window, sound device or GPU; the windowed run (in
// game/setup/window, the only part that draws) hands its display in through GameDisplay.
#include "game/scripting/VoiceScript.h"
#include "game/session/AppConstants.h"
#include "game/setup/NetCommandLine.h"
#include "game/setup/PublisherSetup.h"

#include <CLI/CLI.hpp>

#include <string>

namespace engine {
class World;
}

namespace Orvane::Setup {

struct GameOptions {
    bool headless = false;
    std::string dataDir;
    std::string contentDir;
    double quitAfter = -1;
    std::string scene;
    std::string deepLink;
    std::string screenshot;
    // "debug", "playtest" or "release"; empty: release in an optimised build, debug otherwise.
    // Debug grants and shortcuts exist only in a debug run.
    std::string runMode;
    NetOptions net;
    PublisherOptions publisher;
    Scripting::VoiceOptions voice;
};

// Every flag of the game program.
void AddGameOptions(CLI::App& cli, GameOptions& options);
// The run mode a `--run-mode` value names (empty: by the build, see GameOptions::runMode).
AppConstants::RunModeType RunModeOf(const std::string& option);

// What a windowed run adds to the world: a window that draws, paced frames and the last frame.
class GameDisplay {
public:
    virtual ~GameDisplay() = default;
    // In the world's scope before its first scene; false (with the reason logged) when
    // there is no window after all, and the run goes on headless.
    virtual bool Open(engine::World& world, const GameOptions& options) = 0;
    // Whether swaps that wait for the display pace the frames.
    virtual bool VsyncPacesFrames() const = 0;
    // Writes the last drawn frame; false with `why`.
    virtual bool WriteLastFrame(const std::string& path, std::string& why) = 0;
};

// Runs the game until it quits or gets SIGINT/SIGTERM; the process's exit code. Without a
// `display` (no display found) it runs headless.
int RunGame(GameOptions options, GameDisplay* display);
inline int RunHeadlessGame(GameOptions options) {
    options.headless = true;
    return RunGame(std::move(options), nullptr);
}

} // namespace Orvane::Setup
