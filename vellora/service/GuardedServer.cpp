/*
 * Puts a gate between accepting a connection and serving it, so that slow or silent clients do not
 * occupy worker threads. The accepting thread admits or refuses each socket; one gate thread polls
 * the admitted ones until their headers are complete, then queues them for the workers, which
 * serve one request each and close the socket. A connection moves from waiting to ready to
 * working, while refused ones sit in a list of their own until they are drained. The lists,
 * counters, deadlines and flags are shared under the gate's mutex, which is released while polling
 * and while a request is served. Stopping joins the threads before the leftover sockets are
 * closed.
 */
#include "vellora/service/GuardedServer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <condition_variable>
#include <deque>
#include <fcntl.h>
#include <list>
#include <map>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace Vellora::Service {

namespace {

using Clock = std::chrono::steady_clock;

// Headers past this are too long for the server anyway: the worker refuses them.
constexpr size_t kHeaderPeek = 16384;
// How long a refused client has to read its answer before the socket closes.
constexpr auto kRefusalLinger = std::chrono::seconds(1);

// Held by shared pointer, because the gate thread keeps its own list of polled connections while
// the mutex is released and must still be able to read `closed` afterwards.
struct Connection {
    int sock = -1;
    std::string address;
    int port = 0;
    Clock::time_point accepted{}, deadline{};
    bool started = false; // a first byte came
    bool paused = false;  // a handler runs
    bool cut = false;
    bool closed = false; // its number may already belong to a newer connection
};
using ConnectionPtr = std::shared_ptr<Connection>;

// The gate and connection of the request a worker thread serves.
thread_local GuardedServer::Gate* tGate = nullptr;
thread_local Connection* tConnection = nullptr;

// The address and port of a socket's peer (`peer`) or its own end.
void Address(int sock, bool peer, std::string& ip, int& port) {
    // Large enough for either address family. If the lookup fails, the address stays empty and the
    // port 0.
    sockaddr_storage a{};
    socklen_t length = sizeof a;
    ip.clear();
    port = 0;
    if ((peer ? ::getpeername : ::getsockname)(sock, reinterpret_cast<sockaddr*>(&a), &length) != 0) return;
    char text[INET6_ADDRSTRLEN] = {};
    if (a.ss_family == AF_INET) {
        const auto* v4 = reinterpret_cast<sockaddr_in*>(&a);
        ::inet_ntop(AF_INET, &v4->sin_addr, text, sizeof text);
        port = ntohs(v4->sin_port);
    } else if (a.ss_family == AF_INET6) {
        const auto* v6 = reinterpret_cast<sockaddr_in6*>(&a);
        ::inet_ntop(AF_INET6, &v6->sin6_addr, text, sizeof text);
        port = ntohs(v6->sin6_port);
    }
    ip = text;
}

// A connection as the server reads and writes it: every wait ends after the read time-out
// (the gate also cuts a connection past its whole deadline).
class ConnectionStream : public httplib::Stream {
public:
    ConnectionStream(const Connection& c, std::chrono::milliseconds timeout) : c_(c), timeout_(static_cast<int>(timeout.count())) {}
    bool is_readable() const override { return Wait(POLLIN); }
    bool is_writable() const override { return Wait(POLLOUT); }
    ssize_t read(char* ptr, size_t size) override {
        if (!Wait(POLLIN)) return -1;
        ssize_t n;
        do n = ::recv(c_.sock, ptr, size, 0);
        while (n < 0 && errno == EINTR);
        return n;
    }
    ssize_t write(const char* ptr, size_t size) override {
        if (!Wait(POLLOUT)) return -1;
        ssize_t n;
        // Without this flag, writing to a connection the client has closed would raise SIGPIPE,
        // which ends the process by default. Fewer bytes than asked may be sent, and the count is
        // returned.
        do n = ::send(c_.sock, ptr, size, MSG_NOSIGNAL);
        while (n < 0 && errno == EINTR);
        return n;
    }
    void get_remote_ip_and_port(std::string& ip, int& port) const override {
        ip = c_.address;
        port = c_.port;
    }
    void get_local_ip_and_port(std::string& ip, int& port) const override { Address(c_.sock, false, ip, port); }
    socket_t socket() const override { return c_.sock; }

private:
    bool Wait(short events) const {
        pollfd fd{c_.sock, events, 0};
        int n;
        do n = ::poll(&fd, 1, timeout_);
        while (n < 0 && errno == EINTR);
        // A hang-up or error also counts as ready, so the following recv or send reports it; only
        // a time-out, a failed poll or an invalid descriptor gives false.
        return n > 0 && !(fd.revents & POLLNVAL);
    }
    const Connection& c_;
    int timeout_;
};

// Makes poll report the socket readable only once this many bytes are queued.
void SetLowWater(int sock, int bytes) { ::setsockopt(sock, SOL_SOCKET, SO_RCVLOWAT, &bytes, sizeof bytes); }

} // namespace

struct GuardedServer::Gate {
    GuardedServerLimits limits;
    std::function<void(httplib::Stream&)> serve;

    std::mutex mutex;
    std::condition_variable queued;
    // Connections in waiting, ready and working each hold a slot in `open` and `perAddress`; those
    // in refusing hold none.
    std::list<ConnectionPtr> waiting, refusing, working;
    std::deque<ConnectionPtr> ready;
    std::map<std::string, size_t> perAddress;
    size_t open = 0;
    bool stopping = false;
    int wake[2] = {-1, -1};
    std::thread gate;
    std::vector<std::thread> workers;

    Gate() {
        // Both ends must be non-blocking: the gate drains the pipe until it is empty, and a
        // wake-up must not stall on a full one. If the pipe cannot be made, poll ignores the
        // negative descriptor and its 200 ms limit still picks up changes.
        if (::pipe2(wake, O_CLOEXEC | O_NONBLOCK) != 0) wake[0] = wake[1] = -1;
    }
    ~Gate() {
        for (int fd : wake)
            if (fd >= 0) ::close(fd);
    }

    void Wake() {
        const char byte = 1;
        if (wake[1] >= 0) (void)!::write(wake[1], &byte, 1);
    }

    void Start() {
        // The new threads need this mutex first, so none gets going before all are created.
        std::lock_guard lock(mutex);
        stopping = false;
        gate = std::thread([this] { Watch(); });
        for (size_t i = 0; i < std::max<size_t>(1, limits.workers); ++i) workers.emplace_back([this] { Work(); });
    }

    void Shutdown() {
        {
            std::lock_guard lock(mutex);
            stopping = true;
            // Shutting down rather than closing wakes a worker blocked on the socket while its
            // number stays reserved; the worker closes it itself. A running handler is not
            // interrupted, so the joins below wait for it.
            for (auto& c : working) ::shutdown(c->sock, SHUT_RDWR);
        }
        queued.notify_all();
        Wake();
        // The mutex must be free here, since the threads need it to notice the stop and finish.
        if (gate.joinable()) gate.join();
        for (auto& w : workers) w.join();
        workers.clear();
        std::lock_guard lock(mutex);
        for (auto* list : {&waiting, &refusing})
            for (auto& c : *list) ::close(c->sock);
        waiting.clear();
        refusing.clear();
        for (auto& c : ready) ::close(c->sock);
        ready.clear();
        perAddress.clear();
        open = 0;
    }

    void Admit(int sock) {
        auto c = std::make_shared<Connection>();
        c->sock = sock;
        Address(sock, true, c->address, c->port);
        c->accepted = Clock::now();
        std::lock_guard lock(mutex);
        // Once stopping, no thread would watch or close a newly listed socket.
        if (stopping) {
            ::close(sock);
            return;
        }
        if (open >= limits.maxConnections && !DropOldestSilent())
            return Refuse(c, "503 Service Unavailable", "the service is busy; try again later");
        if (perAddress[c->address] >= limits.maxConnectionsPerAddress)
            return Refuse(c, "429 Too Many Requests", "too many connections from this address");
        ++open;
        ++perAddress[c->address];
        c->deadline = c->accepted + limits.idleTimeout;
        waiting.push_back(c);
        // The gate thread may be polling a set without this socket; waking it makes it rebuild the
        // set at once.
        Wake();
    }

    // Answers at once and keeps reading what the client still sends, so closing does not
    // reset the connection before the answer is read.
    void Refuse(const ConnectionPtr& c, const std::string& status, const std::string& why) {
        // Refused connections have a limit of their own, equal to the one for admitted ones. With
        // a maximum of 100, up to 100 more may linger here; beyond that the socket closes without
        // an answer.
        if (refusing.size() >= limits.maxConnections) {
            ::close(c->sock);
            return;
        }
        // The reason goes into the JSON unescaped, so it must contain no quotes, backslashes or
        // control characters.
        const std::string body = "{\"message\":\"" + why + "\"}";
        const std::string answer = "HTTP/1.1 " + status + "\r\nContent-Type: application/json\r\nContent-Length: " +
                                   std::to_string(body.size()) + "\r\nConnection: close\r\n\r\n" + body;
        (void)!::send(c->sock, answer.data(), answer.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
        ::shutdown(c->sock, SHUT_WR);
        c->deadline = Clock::now() + kRefusalLinger;
        refusing.push_back(c);
        Wake();
    }

    // When every slot is taken, a connection that has sent nothing yet is the one to give
    // up: a newcomer is more likely a caller than the oldest of those.
    bool DropOldestSilent() {
        auto silent = std::find_if(waiting.begin(), waiting.end(), [](const ConnectionPtr& c) { return !c->started; });
        if (silent == waiting.end()) return false;
        // A copy, because Close removes the list's own pointer and still uses the connection
        // afterwards.
        const ConnectionPtr c = *silent;
        Close(waiting, c, true);
        return true;
    }

    // Needs the mutex. An address is erased at zero, so the map does not grow with every client
    // ever seen.
    void Release(const ConnectionPtr& c) {
        --open;
        if (auto it = perAddress.find(c->address); it != perAddress.end() && --it->second == 0) perAddress.erase(it);
    }

    void Watch() {
        std::vector<pollfd> fds;
        std::vector<ConnectionPtr> polled;
        std::string peek(kHeaderPeek, '\0');
        std::unique_lock lock(mutex);
        while (!stopping) {
            fds.assign(1, pollfd{wake[0], POLLIN, 0});
            polled.clear();
            // The 200 ms cap also bounds how late a new working deadline is noticed, since Work
            // and HandlerEnded set theirs without waking the gate.
            auto nearest = Clock::now() + std::chrono::milliseconds(200);
            for (auto* list : {&waiting, &refusing})
                for (auto& c : *list) {
                    // Entry 0 is the wake pipe, so polled[i] belongs to fds[i + 1]; both must be
                    // filled together.
                    fds.push_back({c->sock, POLLIN | POLLRDHUP, 0});
                    polled.push_back(c);
                    nearest = std::min(nearest, c->deadline);
                }
            // Connections already cut are left out: their past deadline would turn every poll into
            // a zero wait until the worker finishes.
            for (auto& c : working)
                if (!c->paused && !c->cut) nearest = std::min(nearest, c->deadline);
            // The cast drops fractions, so 4.7 ms becomes 4 and the added 1 keeps poll from waking
            // just before the deadline. The clamp turns a past deadline into 0, as a negative
            // time-out would block without limit.
            const auto wait = std::chrono::duration_cast<std::chrono::milliseconds>(nearest - Clock::now()).count();
            lock.unlock();
            ::poll(fds.data(), fds.size(), static_cast<int>(std::clamp<long long>(wait + 1, 0, 200)));
            char drain[64];
            while (::read(wake[0], drain, sizeof drain) > 0) {
            }
            lock.lock();
            // One closed meanwhile (to make room for a newcomer) is skipped: its number may
            // already be the newcomer's, which is watched from the next pass on.
            for (size_t i = 0; i < polled.size(); ++i)
                if (fds[i + 1].revents && !polled[i]->closed) Readable(polled[i], peek, fds[i + 1].revents & (POLLRDHUP | POLLHUP | POLLERR));
            Expire();
        }
    }

    void Readable(const ConnectionPtr& c, std::string& peek, bool hungUp) {
        const bool refused = std::find(refusing.begin(), refusing.end(), c) != refusing.end();
        if (refused) {
            ssize_t n;
            while ((n = ::recv(c->sock, peek.data(), peek.size(), MSG_DONTWAIT)) > 0) {
            }
            if (n == 0 || (errno != EAGAIN && errno != EWOULDBLOCK)) Close(refusing, c, false);
            return;
        }
        // Peeking leaves the bytes queued, so the worker later reads the request from its start.
        const ssize_t n = ::recv(c->sock, peek.data(), peek.size(), MSG_PEEK | MSG_DONTWAIT);
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR)) return;
        if (n <= 0) return Close(waiting, c, true);
        if (!c->started) {
            c->started = true;
            // Counted from acceptance, not from this byte: with a 10 s read time-out, a first byte
            // after 3 s still leaves only 7 s for the headers, however slowly the rest trickles
            // in.
            c->deadline = c->accepted + limits.readTimeout;
        }
        const std::string_view seen(peek.data(), static_cast<size_t>(n));
        // Headers end at the first blank line. A full buffer without one goes to a worker all the
        // same, as waiting longer could not show more.
        if (seen.find("\r\n\r\n") == std::string_view::npos && static_cast<size_t>(n) < peek.size()) {
            // A client gone before its headers were whole sends no more.
            if (hungUp) return Close(waiting, c, true);
            // Wake again only when more has come.
            SetLowWater(c->sock, static_cast<int>(n) + 1);
            return;
        }
        // Back to one byte, or the worker's own waits could ignore a short remainder of the body.
        SetLowWater(c->sock, 1);
        waiting.remove(c);
        ready.push_back(c);
        queued.notify_one();
    }

    // Needs the mutex, and `c` must not refer to an element of `list`, since removing it would
    // leave the reference dangling. `counted` is true only for connections that hold a slot.
    void Close(std::list<ConnectionPtr>& list, const ConnectionPtr& c, bool counted) {
        ::close(c->sock);
        c->closed = true;
        list.remove(c);
        if (counted) Release(c);
    }

    void Expire() {
        const auto now = Clock::now();
        // Gathered first, because Close changes the list being walked.
        std::vector<ConnectionPtr> late;
        for (auto& c : waiting)
            if (c->deadline <= now) late.push_back(c);
        for (auto& c : late) Close(waiting, c, true);
        late.clear();
        for (auto& c : refusing)
            if (c->deadline <= now) late.push_back(c);
        for (auto& c : late) Close(refusing, c, false);
        for (auto& c : working)
            if (!c->paused && !c->cut && c->deadline <= now) {
                // Only shut down here: the worker still uses the descriptor and closes it once its
                // reads or writes fail. The mark keeps this from being repeated on each pass.
                c->cut = true;
                ::shutdown(c->sock, SHUT_RDWR);
            }
    }

    void Work() {
        std::unique_lock lock(mutex);
        for (;;) {
            queued.wait(lock, [&] { return stopping || !ready.empty(); });
            // Connections still in the ready queue are left for Shutdown to close.
            if (stopping) return;
            auto c = ready.front();
            ready.pop_front();
            // Time spent in the ready queue is not charged; the request gets a full read time-out
            // from here.
            c->deadline = Clock::now() + limits.readTimeout;
            working.push_back(c);
            lock.unlock();
            tGate = this;
            tConnection = c.get();
            ConnectionStream stream(*c, limits.readTimeout);
            serve(stream);
            tConnection = nullptr;
            lock.lock();
            // Closed under the lock: the gate never cuts a number that was reused.
            working.remove(c);
            ::shutdown(c->sock, SHUT_WR);
            ::close(c->sock);
            Release(c);
        }
    }
};

namespace {

// Accepted sockets go straight to the gate, on the accepting thread.
class GateQueue : public httplib::TaskQueue {
public:
    // Building the queue starts the gate and worker threads, so the limits and `serve` must be set
    // before the server asks for one.
    explicit GateQueue(std::shared_ptr<GuardedServer::Gate> gate) : gate_(std::move(gate)) { gate_->Start(); }
    // Runs on the accepting thread, which is acceptable because admission never waits on the
    // client: a refusal is sent without blocking.
    void enqueue(std::function<void()> fn) override { fn(); }
    void shutdown() override { gate_->Shutdown(); }

private:
    std::shared_ptr<GuardedServer::Gate> gate_;
};

} // namespace

GuardedServer::GuardedServer(GuardedServerLimits limits) : gate_(std::make_shared<Gate>()) {
    gate_->limits = limits;
    // The lambda keeps a plain pointer to the server, so the workers must have been joined before
    // the server is destroyed.
    gate_->serve = [this](httplib::Stream& stream) {
        bool closed = false;
        // The true argument marks this as the connection's last request, matching Work, which
        // closes the socket after each one.
        process_request(stream, true, closed, nullptr);
    };
    new_task_queue = [gate = gate_] { return new GateQueue(gate); };
}

GuardedServer::~GuardedServer() = default;

// The gate owns the socket from here and closes it on every path; the return comes before the
// request is served.
bool GuardedServer::process_and_close_socket(socket_t sock) {
    gate_->Admit(sock);
    return true;
}

void GuardedServer::WidenBacklog() {
    const socket_t sock = svr_sock_;
    // Calling listen again on a listening socket changes its backlog. A maximum of 10 connections
    // gives 16, and 10000 gives 4096; before a socket exists nothing happens.
    if (sock != INVALID_SOCKET) ::listen(sock, static_cast<int>(std::clamp<size_t>(gate_->limits.maxConnections, 16, 4096)));
}

// Suspends the deadline while a handler computes its answer, so a long handler is not cut off. It
// must run on the worker thread serving the request; elsewhere the thread-local pointers are null
// and it does nothing.
void GuardedServer::HandlerStarted() {
    if (!tGate || !tConnection) return;
    std::lock_guard lock(tGate->mutex);
    tConnection->paused = true;
}

void GuardedServer::HandlerEnded() {
    if (!tGate || !tConnection) return;
    std::lock_guard lock(tGate->mutex);
    tConnection->paused = false;
    // Sending the answer gets a fresh time-out. The old deadline may have passed during the
    // handler, and without this the gate would cut the connection on its next pass.
    tConnection->deadline = Clock::now() + tGate->limits.readTimeout;
}

} // namespace Vellora::Service
