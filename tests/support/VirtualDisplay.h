#pragma once
// An X server without a screen (Xvfb) for window and drawing tests: started on the first
// free display number, stopped (its own process only) when the object goes.
#include <string>
#include <sys/types.h>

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

} // namespace testkit
