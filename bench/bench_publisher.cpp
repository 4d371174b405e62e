// The local publisher service under load, on loopback: what a signup costs as the accounts
// grow, and how long a legitimate request waits while slow, silent or greedy clients run
// (20 sending a byte every 50 ms, 500 saying nothing, 200 asking for large QR images at once).
// The abusers speak from 127.0.0.2 …; the legitimate caller from 127.0.0.1.
#include "vellora/service/LocalPublisherService.h"

#include <benchmark/benchmark.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

using Vellora::Service::LocalPublisherOptions;
using Vellora::Service::LocalPublisherService;

namespace {

struct Folder {
    std::filesystem::path path;
    Folder() {
        std::string pattern = (std::filesystem::temp_directory_path() / "orvane-bench-publisher-XXXXXX").string();
        if (!::mkdtemp(pattern.data())) std::abort();
        path = pattern;
    }
    ~Folder() {
        std::error_code ec;
        std::filesystem::remove_all(path, ec);
    }
};

int Connect(const std::string& from, int port) {
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in local{}, server{};
    local.sin_family = server.sin_family = AF_INET;
    ::inet_pton(AF_INET, from.c_str(), &local.sin_addr);
    ::inet_pton(AF_INET, "127.0.0.1", &server.sin_addr);
    server.sin_port = htons(static_cast<std::uint16_t>(port));
    ::bind(fd, reinterpret_cast<sockaddr*>(&local), sizeof local);
    ::connect(fd, reinterpret_cast<sockaddr*>(&server), sizeof server);
    return fd;
}

// The status of one request, 0 when no answer came within a minute.
int Request(int port, const std::string& from, const std::string& target) {
    const int fd = Connect(from, port);
    const std::string text = "GET " + target + " HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n";
    ::send(fd, text.data(), text.size(), MSG_NOSIGNAL);
    std::string answer;
    char buf[4096];
    for (auto end = std::chrono::steady_clock::now() + std::chrono::minutes(1); std::chrono::steady_clock::now() < end;) {
        pollfd p{fd, POLLIN, 0};
        if (::poll(&p, 1, 100) <= 0) continue;
        const ssize_t n = ::recv(fd, buf, sizeof buf, 0);
        if (n <= 0) break;
        answer.append(buf, static_cast<size_t>(n));
    }
    ::close(fd);
    return answer.size() >= 12 ? std::atoi(answer.c_str() + 9) : 0;
}

std::string Abuser(int i) { return "127.0.0." + std::to_string(2 + i % 250); }

// Signups at the size the argument gives, through the handlers (no socket).
void BM_SignupAtAccounts(benchmark::State& state) {
    Folder folder;
    LocalPublisherService service({.dataDir = folder.path, .signupBurst = 1 << 30});
    std::string error;
    if (!service.Open(error)) return state.SkipWithError(error.c_str());
    for (int64_t i = 0; i < state.range(0); ++i) service.Handle({.method = "POST", .target = "/user/unverified/signup"});
    for (auto _ : state) benchmark::DoNotOptimize(service.Handle({.method = "POST", .target = "/user/unverified/signup"}));
}
BENCHMARK(BM_SignupAtAccounts)->Arg(0)->Arg(1000)->Arg(3000)->Unit(benchmark::kMillisecond);

// A legitimate request's wait while the abuse of the argument runs: 0 none, 1 slow
// clients, 2 silent clients, 3 QR images at the largest size allowed.
void BM_RequestUnderAbuse(benchmark::State& state) {
    Folder folder;
    LocalPublisherService service({.dataDir = folder.path});
    std::string error;
    if (!service.Start(error)) return state.SkipWithError(error.c_str());
    const int port = service.port();
    std::vector<int> held;
    std::atomic<bool> stop{false};
    std::vector<std::thread> greedy;
    std::atomic<int> refused{0};
    if (state.range(0) == 1)
        for (int i = 0; i < 20; ++i) {
            held.push_back(Connect(Abuser(i), port));
            ::send(held.back(), "GET /device HTTP/1.1\r\nX: ", 25, MSG_NOSIGNAL);
        }
    if (state.range(0) == 2)
        for (int i = 0; i < 500; ++i) held.push_back(Connect(Abuser(i), port));
    if (state.range(0) == 3)
        for (int i = 0; i < 200; ++i)
            greedy.emplace_back([&, i] {
                while (!stop)
                    if (Request(port, Abuser(i), "/qrcode?data=bench" + std::to_string(i) + "&canvasSize=1024") != 200) ++refused;
            });
    std::thread trickle([&] {
        while (!stop) {
            for (int fd : held) ::send(fd, "a", 1, MSG_NOSIGNAL | MSG_DONTWAIT);
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
    });
    int answered = 0, other = 0;
    for (auto _ : state) (Request(port, "127.0.0.1", "/device") == 200 ? answered : other)++;
    stop = true;
    trickle.join();
    for (auto& t : greedy) t.join();
    for (int fd : held) ::close(fd);
    state.counters["answered"] = answered;
    state.counters["refused_or_lost"] = other;
    state.counters["abusers_refused"] = refused.load();
}
BENCHMARK(BM_RequestUnderAbuse)->DenseRange(0, 3)->Unit(benchmark::kMillisecond)->Iterations(20)->UseRealTime();

} // namespace

BENCHMARK_MAIN();
