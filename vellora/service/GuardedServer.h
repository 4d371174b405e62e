#pragma once
// An HTTP server that slow, silent or greedy clients cannot take over. A connection reaches
// a worker only once its request's headers are all in: until then a gate thread watches it,
// and closes it when nothing arrives within the idle time-out or the headers are not whole
// within the read time-out. A worker has the read time-out again for the body and for
// sending the answer; a handler's own time does not count. Connections past the bound for
// one address are answered 429; past the bound for all of them, the oldest connection that
// has sent nothing yet is closed to make room, and when there is none the newcomer hears
// 503, without reaching a worker.
#include <httplib.h>

#include <chrono>
#include <cstddef>
#include <memory>

namespace Vellora::Service {

struct GuardedServerLimits {
    std::chrono::milliseconds idleTimeout{5000};
    std::chrono::milliseconds readTimeout{10000};
    size_t maxConnections = 256;
    size_t maxConnectionsPerAddress = 32;
    size_t workers = 8;
};

class GuardedServer : public httplib::Server {
public:
    explicit GuardedServer(GuardedServerLimits limits);
    ~GuardedServer() override;

    // Called by a handler on its worker: its own time is not the client's, so the read
    // time-out pauses until HandlerEnded (which starts the time-out of the answer).
    static void HandlerStarted();
    // After a bind: lets the kernel hold as many connections waiting for accept as are
    // allowed open, so a burst of them is not dropped and retried a second later.
    void WidenBacklog();
    static void HandlerEnded();

    struct Gate;

protected:
    bool process_and_close_socket(socket_t sock) override;

private:
    std::shared_ptr<Gate> gate_;
};

} // namespace Vellora::Service
