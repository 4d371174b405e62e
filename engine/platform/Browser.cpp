/*
 * Hands a web address to the user's browser once its scheme and host have been checked. OpenURL
 * takes the world's launcher out of BrowserState and calls it, or calls Spawn when SetLauncher has
 * set none. Spawn starts the program and leaves a detached thread to wait for its exit.
 */
#include "engine/platform/Browser.h"

#include "engine/log/Log.h"
#include "engine/base/WorldLocal.h"
#include "engine/web/Uri.h"

#include <mutex>
#include <spawn.h>
#include <sys/wait.h>
#include <thread>

extern char** environ;

namespace engine::platform {

namespace {

struct BrowserState {
    std::mutex mutex;
    Browser::Launcher launcher;
};

} // namespace

bool Browser::Spawn(const std::vector<std::string>& argv) {
    if (argv.empty()) return false;
    std::vector<char*> args;
    args.reserve(argv.size() + 1);
    for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    // posix_spawnp finds the end of the arguments by this null pointer.
    args.push_back(nullptr);
    pid_t pid = 0;
    if (posix_spawnp(&pid, args[0], nullptr, nullptr, args.data(), environ) != 0) return false;
    // Without a waitpid the ended child would stay a zombie. A signal can interrupt the wait, so
    // EINTR tries again.
    std::thread([pid] {
        int status = 0;
        while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
        }
    }).detach();
    return true;
}

void Browser::SetLauncher(Launcher launcher) {
    auto& state = WorldStatic<BrowserState>();
    std::lock_guard lock(state.mutex);
    state.launcher = std::move(launcher);
}

bool Browser::OpenURL(const std::string& url) {
    auto uri = web::Uri::TryParse(url);
    if (!uri || (uri->scheme != "http" && uri->scheme != "https") || uri->host.empty()) {
        Debug::LogWarning("Not opened in the browser: the address is not an http or https address.");
        return false;
    }
    Launcher launcher;
    {
        auto& state = WorldStatic<BrowserState>();
        // The launcher is copied under the lock and run after it, so a launcher may itself call
        // SetLauncher without a deadlock.
        std::lock_guard lock(state.mutex);
        launcher = state.launcher;
    }
    std::vector<std::string> argv{"xdg-open", url};
    bool started = launcher ? launcher(argv) : Spawn(argv);
    if (!started) Debug::LogWarning("The browser could not be started (xdg-open).");
    return started;
}

} // namespace engine::platform
