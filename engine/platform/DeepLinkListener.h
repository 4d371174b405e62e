#pragma once
// Deep links for a game that is already running. The running game listens on a local
// socket only its user can reach ("$XDG_RUNTIME_DIR/orvane/deep-link.sock"); a second
// start with --deep-link hands its link over there and ends, so the activation reaches
// the running world as DeepLinks' event. A peer of another user is refused, a message
// is one link of at most 8 KiB, and nothing of it is logged.
#include "engine/async/MainThreadContext.h"

#include <atomic>
#include <memory>
#include <string>
#include <thread>

namespace engine {
class World;
}

namespace engine::platform {

class DeepLinkListener {
public:
    static constexpr size_t kMaxLinkBytes = 8192;

    // The socket's path; empty when there is no runtime folder.
    static std::string SocketPath();
    // Sends `url` to a running game; false when none listens.
    static bool ForwardToRunningGame(const std::string& url);

    // Listens for `world`; links are raised in its frame. Null when the socket cannot be
    // made (no runtime folder, or another game already listens there).
    static std::unique_ptr<DeepLinkListener> Start(World& world);
    ~DeepLinkListener();
    DeepLinkListener(const DeepLinkListener&) = delete;
    DeepLinkListener& operator=(const DeepLinkListener&) = delete;

private:
    DeepLinkListener(int socket, std::string path, MainThreadContextHandle world);
    void Run();

    int socket_;
    std::string path_;
    MainThreadContextHandle world_;
    std::atomic<bool> stopping_{false};
    std::thread thread_;
};

} // namespace engine::platform
