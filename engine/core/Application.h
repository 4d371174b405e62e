#pragma once
// The running application: where its files live, what platform it reports, its
// run-time flags, and the notifications the platform layer raises (focus, pause,
// quit, low memory).
//
// Folders are process-wide. Flags and events are per world (engine::WorldStatic),
// because game code treats them as static state and every peer in a test process
// must see only its own.
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "engine/log/Log.h"

namespace engine {

enum class RuntimePlatform {
    LinuxPlayer,
    WindowsPlayer,
    OSXPlayer,
    Android,
    IPhonePlayer,
    PS5,
    Switch,
};

// How much of each frame background loading may take: the budget of the scene loads that
// spread over frames (World::LoadBudgetSeconds).
enum class ThreadPriority { Low = 0, BelowNormal = 1, Normal = 2, High = 4 };

enum class NetworkReachability {
    NotReachable = 0,
    ReachableViaCarrierDataNetwork = 1,
    ReachableViaLocalAreaNetwork = 2,
};

// Handlers called in the order they were added; removal by the token Add returned.
// Invoking works on a copy, so a handler may add or remove handlers (the change
// applies from the next invocation). A handler that throws is logged and the rest run.
template <class Signature>
class ApplicationEvent;

template <class R, class... Args>
class ApplicationEvent<R(Args...)> {
public:
    using Handler = std::function<R(Args...)>;
    using Token = std::uint64_t;

    Token Add(Handler handler) {
        std::lock_guard lock(mutex_);
        Token token = next_++;
        handlers_.emplace_back(token, std::move(handler));
        return token;
    }
    bool Remove(Token token) {
        std::lock_guard lock(mutex_);
        for (auto it = handlers_.begin(); it != handlers_.end(); ++it)
            if (it->first == token) {
                handlers_.erase(it);
                return true;
            }
        return false;
    }
    void Clear() {
        std::lock_guard lock(mutex_);
        handlers_.clear();
    }
    size_t Count() const {
        std::lock_guard lock(mutex_);
        return handlers_.size();
    }
    std::vector<Handler> Handlers() const {
        std::lock_guard lock(mutex_);
        std::vector<Handler> out;
        out.reserve(handlers_.size());
        for (auto& h : handlers_) out.push_back(h.second);
        return out;
    }
    void Invoke(Args... args) const
        requires std::is_void_v<R>
    {
        for (auto& h : Handlers()) {
            try {
                h(args...);
            } catch (...) {
                Debug::LogException(std::current_exception());
            }
        }
    }

private:
    mutable std::mutex mutex_;
    std::vector<std::pair<Token, Handler>> handlers_;
    Token next_ = 1;
};

class Application {
public:
    // ---- folders (process-wide)

    // Where the game keeps its files: the folder given to SetPersistentDataPath (the
    // --data-dir flag), else $ORVANE_DATA_DIR, else $XDG_DATA_HOME/orvane, else
    // ~/.local/share/orvane. Created when first asked for (a failure is logged as an
    // error and the path still returned). IOException when there is no home folder
    // and nothing else names one.
    static std::string persistentDataPath();
    // Empty returns to the environment's choice. A relative path is made absolute now.
    static void SetPersistentDataPath(const std::string& path);

    // The folder of settings files (the preferences): SetConfigPath, else
    // $ORVANE_CONFIG_DIR, else $XDG_CONFIG_HOME/orvane, else ~/.config/orvane.
    static std::string configPath();
    static void SetConfigPath(const std::string& path);

    // ---- identity and flags (per world)

    static RuntimePlatform platform();
    // Tests stand in for another platform's build with this; the game reports LinuxPlayer.
    static void SetPlatform(RuntimePlatform value);
    static bool isMobilePlatform();
    // A build for the desktop store.
    static bool isSteam();
    static void SetSteam(bool value);

    // Always true: this engine has no edit mode.
    static bool isPlaying() { return true; }

    static bool isFocused();
    // Raises focusChanged when the value changes.
    static void SetFocused(bool focused);

    // In the background (phones) or suspended; raises pauseChanged when the value changes.
    static bool isPaused();
    static void SetPaused(bool paused);

    static std::string version();
    static void SetVersion(const std::string& value);

    static NetworkReachability internetReachability();
    static void SetInternetReachability(NetworkReachability value);

    // -1 asks for the platform default.
    static int targetFrameRate();
    static void SetTargetFrameRate(int value);

    // The engine's own start-up splash has finished. This engine shows none, so it has;
    // a test that stands in for a platform with one clears and sets it.
    static bool isSplashScreenFinished();
    static void SetSplashScreenFinished(bool value);

    // Normal until set.
    static ThreadPriority backgroundLoadingPriority();
    static void SetBackgroundLoadingPriority(ThreadPriority value);

    // ---- quitting (per world)

    // Asks to quit; the frame loop calls ProcessQuitRequest at the end of the frame.
    // The platform's close request (window closed, signal) goes the same way.
    static void Quit(int exitCode = 0);
    // At the end of a frame: with a request pending, asks every wantsToQuit handler in
    // order (the first false vetoes and clears the request); when none vetoes, raises
    // quitting once and returns true: the loop then ends with exitCode().
    static bool ProcessQuitRequest();
    static bool isQuitRequested();
    // True from the moment quitting is raised, and while the world shuts down.
    static bool isQuitting();
    static int exitCode();

    static void RaiseLowMemory();

    // Sets isQuitting without asking or raising anything: the world calls it when it shuts
    // down, so the components it destroys then can tell a shutdown from a scene change.
    static void MarkQuitting();

    // ---- events (per world)

    static ApplicationEvent<bool()>& wantsToQuit();
    static ApplicationEvent<void()>& quitting();
    static ApplicationEvent<void(bool)>& focusChanged();
    static ApplicationEvent<void(bool)>& pauseChanged();
    static ApplicationEvent<void()>& lowMemory();

    // Back to the start-up state of the current world: flags at their defaults, no
    // handlers, no quit request. Tests that reuse a world call it.
    static void ResetWorldState();
};

// Opens "<persistentDataPath>/Player.log" as the log file, empty, after moving the
// previous run's log to "Player-prev.log". Called once at start-up; a second call for
// the same folder keeps the open file. False (with a warning on the console) when the
// file cannot be opened.
bool OpenDefaultLogFile();

} // namespace engine
