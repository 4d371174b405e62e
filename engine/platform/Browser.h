#pragma once
// Opening an address in the user's browser. Only http and https addresses are opened,
// by starting "xdg-open" with the address as its one argument (no shell sees it), and
// the game does not wait for it. The address is never logged: sign-in links carry codes.
#include <functional>
#include <string>
#include <vector>

namespace engine::platform {

class Browser {
public:
    // False (with a warning) for an address that is not absolute http or https, or when
    // the opener could not be started.
    static bool OpenURL(const std::string& url);

    // Starts a program found on PATH with `argv` (argv[0] is the program), without a
    // shell and without waiting; the exit is reaped in the background.
    using Launcher = std::function<bool(const std::vector<std::string>& argv)>;
    static bool Spawn(const std::vector<std::string>& argv);
    // The current world's launcher (tests record instead of starting); null restores Spawn.
    static void SetLauncher(Launcher launcher);
};

} // namespace engine::platform
