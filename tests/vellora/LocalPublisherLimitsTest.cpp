// The local publisher service under slow, silent and greedy clients, over real sockets on
// loopback. The abusers come from other loopback addresses (127.0.0.2 …), so the bound per
// address and the bound overall can be told apart from the legitimate caller on 127.0.0.1.
#include "vellora/service/LocalPublisherService.h"

#include "tests/support/ScopedTestEnvironment.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <future>
#include <memory>
#include <string>
#include <thread>
#include <vector>

using Vellora::Service::LocalPublisherOptions;
using Vellora::Service::LocalPublisherService;

namespace {

// A guard against a hang only; every wait below ends on an event long before it.
constexpr auto kHang = std::chrono::seconds(60);

class Socket {
public:
    Socket(const std::string& from, int port) {
        fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in local{};
        local.sin_family = AF_INET;
        ::inet_pton(AF_INET, from.c_str(), &local.sin_addr);
        sockaddr_in server{};
        server.sin_family = AF_INET;
        server.sin_port = htons(static_cast<std::uint16_t>(port));
        ::inet_pton(AF_INET, "127.0.0.1", &server.sin_addr);
        connected_ = ::bind(fd_, reinterpret_cast<sockaddr*>(&local), sizeof local) == 0 &&
                     ::connect(fd_, reinterpret_cast<sockaddr*>(&server), sizeof server) == 0;
    }
    ~Socket() {
        if (fd_ >= 0) ::close(fd_);
    }
    Socket(const Socket&) = delete;
    Socket& operator=(const Socket&) = delete;

    bool connected() const { return connected_; }
    bool Send(const std::string& text) { return ::send(fd_, text.data(), text.size(), MSG_NOSIGNAL) == static_cast<ssize_t>(text.size()); }
    // Everything until the server closes (or the hang guard); empty when it sent nothing.
    std::string ReadToEnd(std::chrono::steady_clock::duration limit = kHang) {
        std::string all;
        const auto end = std::chrono::steady_clock::now() + limit;
        char buf[4096];
        while (std::chrono::steady_clock::now() < end) {
            pollfd p{fd_, POLLIN, 0};
            if (::poll(&p, 1, 100) <= 0) continue;
            const ssize_t n = ::recv(fd_, buf, sizeof buf, 0);
            if (n <= 0) {
                closed_ = true;
                break;
            }
            all.append(buf, static_cast<size_t>(n));
        }
        return all;
    }
    bool closed() const { return closed_; }
    // Whether the server has closed it, without waiting.
    bool Gone() {
        pollfd p{fd_, POLLIN, 0};
        char byte;
        return ::poll(&p, 1, 0) > 0 && ::recv(fd_, &byte, 1, MSG_PEEK | MSG_DONTWAIT) <= 0;
    }

private:
    int fd_ = -1;
    bool connected_ = false;
    bool closed_ = false;
};

// The status of one request's answer, 0 when none came.
int Status(const std::string& answer) {
    if (answer.rfind("HTTP/1.1 ", 0) != 0 || answer.size() < 12) return 0;
    return std::stoi(answer.substr(9, 3));
}

int Request(int port, const std::string& from, const std::string& method, const std::string& target) {
    Socket s(from, port);
    if (!s.connected()) return -1;
    s.Send(method + " " + target + " HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Length: 0\r\n\r\n");
    return Status(s.ReadToEnd());
}

std::string Abuser(int i) { return "127.0.0." + std::to_string(2 + i % 250); }

class LocalPublisherLimitsTest : public ::testing::Test {
protected:
    void Start(LocalPublisherOptions options) {
        options.dataDir = folder.path();
        service = std::make_unique<LocalPublisherService>(options);
        std::string error;
        ASSERT_TRUE(service->Start(error)) << error;
    }
    int port() const { return service->port(); }

    testkit::TempFolder folder;
    std::unique_ptr<LocalPublisherService> service;
};

// Slow and silent clients hold no worker: with two workers, long time-outs and room for
// 64 connections, a request is answered while 20 clients trickle headers and 500 say
// nothing (the oldest silent ones make room).
TEST_F(LocalPublisherLimitsTest, SlowAndIdleClientsLeaveTheWorkersFree) {
    Start({.idleTimeoutMs = 120000, .readTimeoutMs = 120000, .maxConnections = 64, .workers = 2});
    std::vector<std::unique_ptr<Socket>> slow, idle;
    for (int i = 0; i < 20; ++i) {
        slow.push_back(std::make_unique<Socket>(Abuser(i), port()));
        ASSERT_TRUE(slow.back()->Send("GET /device HTTP/1.1\r\nX-Slow: "));
    }
    for (int i = 0; i < 500; ++i) idle.push_back(std::make_unique<Socket>(Abuser(i), port()));

    auto answered = std::async(std::launch::async, [&] { return Request(port(), "127.0.0.1", "GET", "/device"); });
    // The slow ones keep sending a byte at a time meanwhile.
    for (auto end = std::chrono::steady_clock::now() + kHang;
         answered.wait_for(std::chrono::milliseconds(50)) != std::future_status::ready && std::chrono::steady_clock::now() < end;)
        for (auto& s : slow) s->Send("a");
    ASSERT_EQ(answered.wait_for(std::chrono::seconds(0)), std::future_status::ready) << "no answer while slow clients run";
    EXPECT_EQ(answered.get(), 200);
}

// A client that sends nothing, or never finishes its headers, is closed after its time-out.
TEST_F(LocalPublisherLimitsTest, SilentAndTricklingClientsAreClosedAtTheirTimeOut) {
    Start({.idleTimeoutMs = 200, .readTimeoutMs = 400});
    struct Case {
        const char* name;
        bool trickle;
    };
    for (const Case& c : {Case{"silent", false}, Case{"trickling", true}}) {
        Socket s("127.0.0.2", port());
        if (c.trickle) s.Send("GET /device HTTP/1.1\r\n");
        std::string heard;
        for (auto end = std::chrono::steady_clock::now() + kHang; !s.closed() && std::chrono::steady_clock::now() < end;) {
            if (c.trickle) s.Send("X");
            heard += s.ReadToEnd(std::chrono::milliseconds(100));
        }
        EXPECT_TRUE(s.closed()) << c.name;
        EXPECT_TRUE(heard.empty()) << c.name << " heard " << heard;
    }
    EXPECT_EQ(Request(port(), "127.0.0.1", "GET", "/device"), 200);
}

// Past the bound for one address its connections hear 429; past the bound for all, with
// none silent to make room, 503. The slots come back when those connections close.
TEST_F(LocalPublisherLimitsTest, ConnectionsPastTheBoundsAreRefusedUntilOthersClose) {
    Start({.idleTimeoutMs = 120000, .readTimeoutMs = 120000, .maxConnections = 6, .maxConnectionsPerAddress = 3});
    std::vector<std::unique_ptr<Socket>> held;
    auto hold = [&](const std::string& from) {
        held.push_back(std::make_unique<Socket>(from, port()));
        held.back()->Send("GET /device HTTP/1.1\r\n");
    };
    for (int i = 0; i < 3; ++i) hold("127.0.0.2");
    EXPECT_EQ(Request(port(), "127.0.0.2", "GET", "/device"), 429);
    for (int i = 0; i < 3; ++i) hold("127.0.0.3");
    // A caller that comes before the gate saw a request start makes room by closing that
    // one: it is opened again until every slot holds a started request.
    int status = 0;
    for (auto end = std::chrono::steady_clock::now() + kHang; status != 503 && std::chrono::steady_clock::now() < end;) {
        status = Request(port(), "127.0.0.1", "GET", "/device");
        for (size_t i = 0; i < held.size(); ++i)
            if (held[i]->Gone()) {
                held[i] = std::make_unique<Socket>(i < 3 ? "127.0.0.2" : "127.0.0.3", port());
                held[i]->Send("GET /device HTTP/1.1\r\n");
            }
    }
    EXPECT_EQ(status, 503);

    held.clear();
    status = 0;
    for (auto end = std::chrono::steady_clock::now() + kHang; status != 200 && std::chrono::steady_clock::now() < end;)
        status = Request(port(), "127.0.0.1", "GET", "/device");
    EXPECT_EQ(status, 200);
}

// Many large QR images at once are drawn a few at a time (the others hear 503 or come from
// the cache) and sizes past the bound are refused; other callers are answered meanwhile.
TEST_F(LocalPublisherLimitsTest, QrImagesAreBoundedInSizeAndInHowManyAreDrawnAtOnce) {
    Start({.maxConnections = 512, .maxConnectionsPerAddress = 64, .qrMaxCanvas = 1024, .qrConcurrentRenders = 2});
    EXPECT_EQ(Request(port(), "127.0.0.1", "GET", "/qrcode?data=x&canvasSize=2048"), 400);

    std::vector<std::future<int>> images;
    for (int i = 0; i < 64; ++i)
        images.push_back(std::async(std::launch::async, [this, i] {
            return Request(port(), Abuser(i % 8), "GET", "/qrcode?data=code" + std::to_string(i % 16) + "&canvasSize=1024");
        }));
    EXPECT_EQ(Request(port(), "127.0.0.1", "GET", "/device"), 200);
    for (auto& image : images) {
        const int status = image.get();
        EXPECT_TRUE(status == 200 || status == 503) << status;
    }
}

// A signup flood from one address hears 429 past its burst; another address still signs up.
TEST_F(LocalPublisherLimitsTest, SignupFloodFromOneAddressIsRefusedPastItsBurst) {
    std::atomic<std::int64_t> now{1'000'000};
    Start({.clock = [&] { return now.load(); }, .signupBurst = 5, .signupsPerHour = 3600});
    std::vector<int> flood;
    for (int i = 0; i < 12; ++i) flood.push_back(Request(port(), "127.0.0.2", "POST", "/user/unverified/signup"));
    EXPECT_EQ(std::vector<int>(flood.begin(), flood.begin() + 5), std::vector<int>(5, 200));
    EXPECT_EQ(std::vector<int>(flood.begin() + 5, flood.end()), std::vector<int>(7, 429));
    EXPECT_EQ(Request(port(), "127.0.0.1", "POST", "/user/unverified/signup"), 200);
    now += 1; // one more an hour's 3600th later
    EXPECT_EQ(Request(port(), "127.0.0.2", "POST", "/user/unverified/signup"), 200);
    EXPECT_EQ(Request(port(), "127.0.0.2", "POST", "/user/unverified/signup"), 429);
}

} // namespace
