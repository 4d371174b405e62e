#pragma once
// An X server without a screen (Xvfb) for window and drawing tests: started on the first
// free display number, stopped (its own process only) when the object goes.
#include "tests/support/ScopedTestEnvironment.h"

#include <memory>
#include <string>
#include <sys/types.h>
#include <vector>

namespace testkit {

class VirtualDisplay {
public:
    VirtualDisplay() = default;
    ~VirtualDisplay();
    VirtualDisplay(const VirtualDisplay&) = delete;
    VirtualDisplay& operator=(const VirtualDisplay&) = delete;

    // False with `why` when Xvfb is not installed or no server came up.
    bool Start(std::string& why, int width = 640, int height = 480);
    // ":N" of the running server.
    const std::string& name() const { return name_; }

private:
    pid_t pid_ = -1;
    std::string name_;
};

// While it lives, SDL opens its windows on `display` through X11 and GL is Mesa's software
// renderer, whatever the desktop the tests were started from.
class DisplayEnvironment {
public:
    explicit DisplayEnvironment(const VirtualDisplay& display) {
        env_.emplace_back(std::make_unique<ScopedEnv>("DISPLAY", display.name()));
        env_.emplace_back(std::make_unique<ScopedEnv>("WAYLAND_DISPLAY", std::nullopt));
        env_.emplace_back(std::make_unique<ScopedEnv>("SDL_VIDEODRIVER", "x11"));
        env_.emplace_back(std::make_unique<ScopedEnv>("LIBGL_ALWAYS_SOFTWARE", "1"));
        env_.emplace_back(std::make_unique<ScopedEnv>("GALLIUM_DRIVER", "llvmpipe"));
        // The test frames are a few tiles large, and the suite keeps every core busy: the
        // renderer's own threads would only add hand-overs.
        env_.emplace_back(std::make_unique<ScopedEnv>("LP_NUM_THREADS", "0"));
    }

private:
    std::vector<std::unique_ptr<ScopedEnv>> env_;
};

} // namespace testkit
