/*
 * Resolves and creates the application's folders, keeps each world's flags and events, and opens
 * the player log. Folder data sits in one process-wide FolderState, while flags and events come
 * from the current world's store through State(), each group behind its own mutex. Handlers are
 * called with the state mutex released, because they may call back into Application. Quitting
 * takes two steps: Quit records a request, and ProcessQuitRequest later puts it to the handlers
 * and settles it.
 */
#include "engine/core/Application.h"

#include "engine/base/Exceptions.h"
#include "engine/base/WorldLocal.h"

#include <cstdlib>
#include <filesystem>
#include <pwd.h>
#include <unistd.h>

namespace engine {
namespace fs = std::filesystem;

namespace {

// 32 * 2^20 = 33,554,432 bytes, the size handed to the log rotation.
constexpr size_t kPlayerLogMaxBytes = 32u << 20;

// ---- folders

struct FolderState {
    std::mutex mutex;
    // Empty means no override. The setters store a non-empty one already normalized and without a
    // trailing slash.
    std::string dataOverride;
    std::string configOverride;
    std::string dataCreated;   // the last folder made sure of, so it is created once
    std::string configCreated;
    std::string logFolder;     // the folder OpenDefaultLogFile last opened its log in
};

FolderState& Folders() {
    static FolderState* state = new FolderState(); // never destroyed: used while logging at exit
    return *state;
}

// An unset variable and an empty one both come back as an empty string, so ResolveFolder moves on
// to its next choice for either.
std::string Env(const char* name) {
    const char* v = std::getenv(name);
    return v ? std::string(v) : std::string();
}

std::string HomeFolder() {
    std::string home = Env("HOME");
    if (!home.empty()) return home;
    long size = sysconf(_SC_GETPW_R_SIZE_MAX);
    // sysconf answers -1 when it has no size to suggest, hence the fixed fallback.
    std::vector<char> buffer(size > 0 ? static_cast<size_t>(size) : 16384);
    passwd pw{};
    passwd* found = nullptr;
    // A user without an entry is reported as success with found left null, so both are checked.
    // pw_dir points into buffer and is copied into the returned string before buffer goes away.
    if (getpwuid_r(getuid(), &pw, buffer.data(), buffer.size(), &found) == 0 && found && found->pw_dir)
        return found->pw_dir;
    return {};
}

std::string Absolute(const std::string& path) {
    std::error_code ec;
    auto p = fs::absolute(fs::path(path), ec);
    // If the absolute path cannot be worked out, the path as given is still normalized and used.
    return (ec ? fs::path(path) : p).lexically_normal().string();
}

std::string WithoutTrailingSlash(std::string path) {
    while (path.size() > 1 && path.back() == '/') path.pop_back();
    // "/srv/data//" becomes "/srv/data", while a lone "/" is left as it is.
    return path;
}

// override > $ORVANE_… > $XDG_…/orvane (absolute only, as XDG asks) > ~/<fallback>/orvane
std::string ResolveFolder(const std::string& overridePath, const char* ownEnv, const char* xdgEnv,
                          const char* homeRelative) {
    if (!overridePath.empty()) return overridePath;
    std::string own = Env(ownEnv);
    // Unlike the XDG variable, this one may be relative and names the folder itself, so nothing is
    // appended: XDG_DATA_HOME=/x gives /x/orvane, ORVANE_DATA_DIR=/x gives /x.
    if (!own.empty()) return WithoutTrailingSlash(Absolute(own));
    std::string xdg = Env(xdgEnv);
    if (!xdg.empty() && xdg.front() == '/') return WithoutTrailingSlash((fs::path(xdg) / "orvane").lexically_normal().string());
    std::string home = HomeFolder();
    if (home.empty())
        throw IOException(std::string("No home folder to put the application's files in; set ") + ownEnv + ".");
    return (fs::path(home) / homeRelative / "orvane").lexically_normal().string();
}

// The caller must hold the Folders() mutex, since created refers to one of its fields.
void EnsureFolder(const std::string& path, std::string& created) {
    if (created == path) return;
    std::error_code ec;
    fs::create_directories(path, ec);
    if (ec) {
        Debug::LogError("Could not create the folder '" + path + "': " + ec.message());
        return;
    }
    // Recorded only on success, so after a failure the next call tries again.
    created = path;
}

// ---- per world

struct ApplicationState {
    // Guards the plain values below. The events lock themselves and are used without it.
    std::mutex mutex;
    RuntimePlatform platform = RuntimePlatform::LinuxPlayer;
    bool steam = false;
    bool focused = true;
    bool paused = false;
    std::string version = "0.1";
    NetworkReachability reachability = NetworkReachability::ReachableViaLocalAreaNetwork;
    int targetFrameRate = -1;
    ThreadPriority backgroundLoadingPriority = ThreadPriority::Normal;
    bool splashFinished = true;
    // A pending request, which a veto clears again. Once quitting is set, only ResetWorldState
    // takes it back.
    bool quitRequested = false;
    bool quitting = false;
    int exitCode = 0;

    ApplicationEvent<bool()> wantsToQuit;
    ApplicationEvent<void()> quittingEvent;
    ApplicationEvent<void(bool)> focusChanged;
    ApplicationEvent<void(bool)> pauseChanged;
    ApplicationEvent<void()> lowMemory;
};

ApplicationState& State() { return WorldStatic<ApplicationState>(); }

// Returns a copy made under the lock, so a string such as version stays valid for the caller while
// another thread writes a new one.
template <class T>
T Read(T ApplicationState::*member) {
    auto& s = State();
    std::lock_guard lock(s.mutex);
    return s.*member;
}

template <class T>
void Write(T ApplicationState::*member, T value) {
    auto& s = State();
    std::lock_guard lock(s.mutex);
    s.*member = std::move(value);
}

// Sets a flag and raises `event` outside the lock when it changed.
void Change(bool ApplicationState::*member, ApplicationEvent<void(bool)> ApplicationState::*event, bool value) {
    auto& s = State();
    {
        // The lock has to end before the event is raised: a handler that calls isFocused or
        // isPaused takes this same mutex, which is not recursive.
        std::lock_guard lock(s.mutex);
        if (s.*member == value) return;
        s.*member = value;
    }
    (s.*event).Invoke(value);
}

} // namespace

std::string Application::persistentDataPath() {
    auto& f = Folders();
    // Held across both steps because EnsureFolder reads and updates dataCreated. The path is
    // resolved anew on each call, so a changed override or environment variable takes effect at
    // once.
    std::lock_guard lock(f.mutex);
    std::string path = ResolveFolder(f.dataOverride, "ORVANE_DATA_DIR", "XDG_DATA_HOME", ".local/share");
    EnsureFolder(path, f.dataCreated);
    return path;
}

void Application::SetPersistentDataPath(const std::string& path) {
    auto& f = Folders();
    std::lock_guard lock(f.mutex);
    f.dataOverride = path.empty() ? std::string() : WithoutTrailingSlash(Absolute(path));
}

std::string Application::configPath() {
    auto& f = Folders();
    std::lock_guard lock(f.mutex);
    std::string path = ResolveFolder(f.configOverride, "ORVANE_CONFIG_DIR", "XDG_CONFIG_HOME", ".config");
    EnsureFolder(path, f.configCreated);
    return path;
}

void Application::SetConfigPath(const std::string& path) {
    auto& f = Folders();
    std::lock_guard lock(f.mutex);
    f.configOverride = path.empty() ? std::string() : WithoutTrailingSlash(Absolute(path));
}

RuntimePlatform Application::platform() { return Read(&ApplicationState::platform); }
void Application::SetPlatform(RuntimePlatform value) { Write(&ApplicationState::platform, value); }
bool Application::isMobilePlatform() {
    auto p = platform();
    return p == RuntimePlatform::Android || p == RuntimePlatform::IPhonePlayer;
}
bool Application::isSteam() { return Read(&ApplicationState::steam); }
void Application::SetSteam(bool value) { Write(&ApplicationState::steam, value); }

bool Application::isFocused() { return Read(&ApplicationState::focused); }
void Application::SetFocused(bool focused) {
    Change(&ApplicationState::focused, &ApplicationState::focusChanged, focused);
}
bool Application::isPaused() { return Read(&ApplicationState::paused); }
void Application::SetPaused(bool paused) { Change(&ApplicationState::paused, &ApplicationState::pauseChanged, paused); }

std::string Application::version() { return Read(&ApplicationState::version); }
void Application::SetVersion(const std::string& value) { Write(&ApplicationState::version, value); }

NetworkReachability Application::internetReachability() { return Read(&ApplicationState::reachability); }
void Application::SetInternetReachability(NetworkReachability value) {
    Write(&ApplicationState::reachability, value);
}

int Application::targetFrameRate() { return Read(&ApplicationState::targetFrameRate); }
void Application::SetTargetFrameRate(int value) { Write(&ApplicationState::targetFrameRate, value); }

bool Application::isSplashScreenFinished() { return Read(&ApplicationState::splashFinished); }
void Application::SetSplashScreenFinished(bool value) { Write(&ApplicationState::splashFinished, value); }

ThreadPriority Application::backgroundLoadingPriority() { return Read(&ApplicationState::backgroundLoadingPriority); }
void Application::SetBackgroundLoadingPriority(ThreadPriority value) {
    Write(&ApplicationState::backgroundLoadingPriority, value);
}

void Application::Quit(int exitCode) {
    auto& s = State();
    std::lock_guard lock(s.mutex);
    // Once quitting has begun the exit code is settled. Before that the latest call wins: Quit(1)
    // and then Quit(2) leaves 2.
    if (s.quitting) return;
    s.quitRequested = true;
    s.exitCode = exitCode;
}

bool Application::ProcessQuitRequest() {
    auto& s = State();
    {
        std::lock_guard lock(s.mutex);
        // Later calls keep answering true without raising quitting a second time.
        if (s.quitting) return true;
        if (!s.quitRequested) return false;
    }
    // Runs over a copy with the mutex free, so a handler may read the flags, call Quit or remove
    // itself.
    for (auto& allow : s.wantsToQuit.Handlers()) {
        // Starts as true so that a handler that throws counts as consent.
        bool ok = true;
        try {
            ok = allow();
        } catch (...) {
            Debug::LogException(std::current_exception()); // a failing hook does not hold the quit
        }
        if (!ok) {
            std::lock_guard lock(s.mutex);
            // The handlers after the one that vetoed are not asked, and a new Quit is needed to
            // start another round.
            s.quitRequested = false;
            return false;
        }
    }
    {
        std::lock_guard lock(s.mutex);
        // Set before the event is raised, so its handlers already see isQuitting() as true.
        s.quitting = true;
    }
    s.quittingEvent.Invoke();
    return true;
}

bool Application::isQuitRequested() { return Read(&ApplicationState::quitRequested); }
bool Application::isQuitting() { return Read(&ApplicationState::quitting); }
int Application::exitCode() { return Read(&ApplicationState::exitCode); }

void Application::RaiseLowMemory() { State().lowMemory.Invoke(); }

// From here on Quit is ignored, and ProcessQuitRequest answers true without asking wantsToQuit or
// raising quitting.
void Application::MarkQuitting() { Write(&ApplicationState::quitting, true); }

// These references point into the current world's store, so they must not be used after that store
// is cleared.
ApplicationEvent<bool()>& Application::wantsToQuit() { return State().wantsToQuit; }
ApplicationEvent<void()>& Application::quitting() { return State().quittingEvent; }
ApplicationEvent<void(bool)>& Application::focusChanged() { return State().focusChanged; }
ApplicationEvent<void(bool)>& Application::pauseChanged() { return State().pauseChanged; }
ApplicationEvent<void()>& Application::lowMemory() { return State().lowMemory; }

void Application::ResetWorldState() {
    auto& s = State();
    {
        std::lock_guard lock(s.mutex);
        // These values repeat the initializers in ApplicationState; a default changed in one place
        // must be changed in the other.
        s.platform = RuntimePlatform::LinuxPlayer;
        s.steam = false;
        s.focused = true;
        s.paused = false;
        s.version = "0.1";
        s.reachability = NetworkReachability::ReachableViaLocalAreaNetwork;
        s.targetFrameRate = -1;
        s.backgroundLoadingPriority = ThreadPriority::Normal;
        s.splashFinished = true;
        s.quitRequested = false;
        s.quitting = false;
        s.exitCode = 0;
    }
    s.wantsToQuit.Clear();
    s.quittingEvent.Clear();
    s.focusChanged.Clear();
    s.pauseChanged.Clear();
    s.lowMemory.Clear();
}

bool OpenDefaultLogFile() {
    // Takes the Folders() mutex itself, so it has to be called before the lock below.
    std::string folder = Application::persistentDataPath();
    fs::path log = fs::path(folder) / "Player.log";
    auto& f = Folders();
    {
        std::lock_guard lock(f.mutex);
        // Both must match: if another log file has been opened since, this one is set up again.
        if (f.logFolder == folder && Debug::LogFilePath() == log.string()) return true;
    }
    std::error_code ec;
    std::string keepError;
    if (fs::exists(log, ec)) {
        // The rename comes before the truncating open, which would otherwise wipe the previous
        // log.
        fs::rename(log, fs::path(folder) / "Player-prev.log", ec);
        // Held back until the new log is open, so that the warning comes after the switch.
        if (ec) keepError = ec.message();
    }
    if (!Debug::OpenLogFile(log.string(), LogFileMode::Truncate)) {
        Debug::LogWarning("Could not open the log file '" + log.string() + "'.");
        return false;
    }
    // A flood of lines (a misbehaving peer) must not fill the disk.
    Debug::SetLogFileRotation(kPlayerLogMaxBytes, 1);
    {
        std::lock_guard lock(f.mutex);
        // Reached only after a successful open, so a failed one is tried again on the next call.
        f.logFolder = folder;
    }
    if (!keepError.empty())
        Debug::LogWarning("Could not keep the previous log as Player-prev.log: " + keepError);
    return true;
}

} // namespace engine
