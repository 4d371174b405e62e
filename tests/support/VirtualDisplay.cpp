#include "tests/support/VirtualDisplay.h"

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <spawn.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace testkit {

namespace {

bool OnPath(const std::string& program) {
    const char* path = std::getenv("PATH");
    std::string dirs = path ? path : "/usr/bin:/bin";
    size_t start = 0;
    // For "/usr/bin:/bin" the passes cover 0 to 8 and 9 to 13, then start is 14 and the loop ends.
    // An empty entry yields the bare program name, which means the current folder.
    while (start <= dirs.size()) {
        size_t end = dirs.find(':', start);
        if (end == std::string::npos) end = dirs.size();
        std::filesystem::path candidate = std::filesystem::path(dirs.substr(start, end - start)) / program;
        if (::access(candidate.c_str(), X_OK) == 0) return true;
        start = end + 1;
    }
    return false;
}

// The process id an X server wrote into its lock file, or -1.
pid_t LockOwner(const std::string& lock) {
    std::ifstream in(lock);
    long owner = -1;
    if (!(in >> owner)) return -1;
    return static_cast<pid_t>(owner);
}

} // namespace

bool VirtualDisplay::Start(std::string& why, int width, int height) {
    if (!OnPath("Xvfb")) {
        why = "Xvfb is not installed";
        return false;
    }
    const std::string screen = std::to_string(width) + "x" + std::to_string(height) + "x24";
    for (int n = 90 + int(::getpid() % 50); n < 400; ++n) {
        const std::string lock = "/tmp/.X" + std::to_string(n) + "-lock";
        const std::string socket = "/tmp/.X11-unix/X" + std::to_string(n);
        if (std::filesystem::exists(lock) || std::filesystem::exists(socket)) continue;
        const std::string display = ":" + std::to_string(n);
        std::vector<std::string> args{"Xvfb", display, "-screen", "0", screen, "-nolisten", "tcp", "-noreset"};
        std::vector<char*> argv;
        for (auto& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        posix_spawn_file_actions_t files;
        posix_spawn_file_actions_init(&files);
        posix_spawn_file_actions_addopen(&files, 1, "/dev/null", O_WRONLY, 0);
        posix_spawn_file_actions_addopen(&files, 2, "/dev/null", O_WRONLY, 0);
        pid_t pid = -1;
        const int spawned = posix_spawnp(&pid, "Xvfb", &files, nullptr, argv.data(), environ);
        posix_spawn_file_actions_destroy(&files);
        if (spawned != 0) {
            why = "Xvfb could not be started";
            return false;
        }
        // Up when its socket appears; gone when another server took the number first. A loaded
        // machine may take long to start it: the minute is a failure guard only.
        auto guard = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (std::chrono::steady_clock::now() < guard) {
            int status = 0;
            if (::waitpid(pid, &status, WNOHANG) == pid) {
                pid = -1;
                break;
            }
            // Two tests may try the same number at once: the socket is ours only when the lock
            // names our server (the server writes it before it listens).
            if (std::filesystem::exists(socket)) {
                if (LockOwner(lock) != pid) break;
                pid_ = pid;
                name_ = display;
                return true;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        if (pid > 0) {
            ::kill(pid, SIGTERM);
            ::waitpid(pid, nullptr, 0);
        }
    }
    why = "no Xvfb server came up";
    return false;
}

VirtualDisplay::~VirtualDisplay() {
    // Stays -1 unless Start succeeded; passing -1 to kill would signal every process the user may
    // signal.
    if (pid_ > 0) {
        ::kill(pid_, SIGTERM);
        ::waitpid(pid_, nullptr, 0);
    }
}

} // namespace testkit
