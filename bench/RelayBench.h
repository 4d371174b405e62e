#pragma once
// What the benchmarks through the UDP relay share: settings from the environment, a
// thread's CPU time, and a relay host on a thread of its own whose CPU time and counters
// are taken when measuring starts and when it ends.
#include "engine/net/udp/UdpRelayHost.h"

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <ctime>
#include <memory>
#include <string>
#include <thread>

namespace relaybench {

inline double EnvNumber(const char* name, double fallback) {
    const char* v = std::getenv(name);
    if (!v || !*v) return fallback;
    double d = std::atof(v);
    return d > 0 ? d : fallback;
}

inline double ThreadCpuSeconds() {
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) * 1e-9;
}

using Clock = std::chrono::steady_clock;
inline double Since(Clock::time_point t) { return std::chrono::duration<double>(Clock::now() - t).count(); }

struct RelayThread {
    std::unique_ptr<engine::net::udp::UdpRelayHost> host;
    std::thread thread;
    std::atomic<bool> stop{false};
    std::atomic<bool> measuring{false};
    std::atomic<bool> markTaken{false};
    // Written by the relay thread before markTaken and before it ends.
    double cpuAtMark = 0;
    double cpuAtEnd = 0;
    engine::net::udp::RelayStats atMark, atEnd;

    // A relay on loopback sized for `sessions` sessions, serving `region`.
    bool Start(int sessions, std::string& error, const std::string& region = "bench") {
        engine::net::udp::RelayHostOptions o;
        o.bindAddress = "127.0.0.1";
        o.region = region;
        o.logSessionEvents = false;
        o.service.maxSessions = static_cast<size_t>(sessions);
        host = std::make_unique<engine::net::udp::UdpRelayHost>(o);
        if (!host->Start(error)) return false;
        thread = std::thread([this] {
            bool marked = false;
            while (!stop) {
                host->Service(0.002);
                if (measuring && !marked) {
                    cpuAtMark = ThreadCpuSeconds();
                    atMark = host->Stats();
                    marked = true;
                    markTaken = true;
                }
            }
            cpuAtEnd = ThreadCpuSeconds();
            atEnd = host->Stats();
            host->Stop(engine::net::ShutdownReason::ServerShutdown, 0.5);
        });
        return true;
    }
    // Starts measuring once the relay thread took its mark.
    void Mark() {
        measuring = true;
        while (!markTaken) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    void Join() {
        stop = true;
        if (thread.joinable()) thread.join();
    }
};

} // namespace relaybench
