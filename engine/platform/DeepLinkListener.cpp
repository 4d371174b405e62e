/*
 * Passes a link from a second start of the game to the running one over a Unix stream socket.
 * ForwardToRunningGame connects, writes the link and closes its sending side, which marks the end
 * of the message. Start claims the socket path, and the object it returns serves one client at a
 * time on its own thread. Links are posted from there to the world's main thread, where
 * DeepLinks::Activate raises them.
 */
#include "engine/platform/DeepLinkListener.h"

#include "engine/log/Log.h"
#include "engine/core/World.h"
#include "engine/platform/DeepLinks.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace engine::platform {

namespace {

bool FillAddress(const std::string& path, sockaddr_un& address) {
    std::memset(&address, 0, sizeof address);
    address.sun_family = AF_UNIX;
    // The path needs room for its ending zero byte: sun_path has 108 bytes on Linux, so 107
    // characters fit and 108 are refused. An empty path, from a missing runtime folder, fails here
    // too.
    if (path.empty() || path.size() >= sizeof address.sun_path) return false;
    std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
    return true;
}

int Connect(const std::string& path) {
    sockaddr_un address{};
    if (!FillAddress(path, address)) return -1;
    int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return -1;
    if (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

bool WriteAll(int fd, const std::string& text) {
    size_t done = 0;
    // send may take part of the text: if 1000 of 3000 bytes go, the next turn starts at offset
    // 1000. MSG_NOSIGNAL turns a closed peer into an error return, where SIGPIPE would by default
    // end the process.
    while (done < text.size()) {
        ssize_t n = ::send(fd, text.data() + done, text.size() - done, MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        done += static_cast<size_t>(n);
    }
    return true;
}

} // namespace

std::string DeepLinkListener::SocketPath() {
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    if (!runtime || !*runtime) return {};
    return std::string(runtime) + "/orvane/deep-link.sock";
}

bool DeepLinkListener::ForwardToRunningGame(const std::string& url) {
    if (url.empty() || url.size() > kMaxLinkBytes) return false;
    int fd = Connect(SocketPath());
    if (fd < 0) return false;
    bool sent = WriteAll(fd, url);
    ::shutdown(fd, SHUT_WR);
    // The listener closes once it has the link, so the game has it when this returns.
    char ignored;
    pollfd p{fd, POLLIN, 0};
    // The wait ends when the listener closes or after two seconds. Its outcome does not change the
    // result, which tells whether all bytes were sent.
    if (sent && ::poll(&p, 1, 2000) > 0) (void)::recv(fd, &ignored, 1, 0);
    ::close(fd);
    return sent;
}

std::unique_ptr<DeepLinkListener> DeepLinkListener::Start(World& world) {
    std::string path = SocketPath();
    sockaddr_un address{};
    if (!FillAddress(path, address)) return nullptr;
    std::string folder = path.substr(0, path.rfind('/'));
    if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) return nullptr;
    struct stat st{};
    // lstat does not follow a symbolic link, so a link in the folder's place is refused, as is a
    // folder owned by another user.
    if (::lstat(folder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != ::getuid()) return nullptr;
    ::chmod(folder.c_str(), 0700);
    // A socket nobody answers on is left from a game that ended; one that answers is
    // another running game, which keeps it.
    if (int other = Connect(path); other >= 0) {
        ::close(other);
        return nullptr;
    }
    ::unlink(path.c_str());
    int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return nullptr;
    if (::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 || ::listen(fd, 4) != 0) {
        ::close(fd);
        return nullptr;
    }
    return std::unique_ptr<DeepLinkListener>(new DeepLinkListener(fd, path, world.mainThread().Handle()));
}

DeepLinkListener::DeepLinkListener(int socket, std::string path, MainThreadContextHandle world)
    : socket_(socket), path_(std::move(path)), world_(std::move(world)) {
    thread_ = std::thread([this] { Run(); });
}

DeepLinkListener::~DeepLinkListener() {
    stopping_ = true;
    ::shutdown(socket_, SHUT_RDWR);
    // The join must come before the close, or Run could poll a descriptor number that has already
    // been given to another file.
    if (thread_.joinable()) thread_.join();
    ::close(socket_);
    ::unlink(path_.c_str());
}

void DeepLinkListener::Run() {
    while (!stopping_) {
        pollfd p{socket_, POLLIN, 0};
        // The 200 ms limit bounds how long the thread takes to notice stopping_ while no client
        // comes.
        int ready = ::poll(&p, 1, 200);
        if (ready <= 0) continue;
        int client = ::accept4(socket_, nullptr, nullptr, SOCK_CLOEXEC);
        if (client < 0) continue;
        ucred peer{};
        socklen_t length = sizeof peer;
        // The user id comes from the kernel, not from the client. If it cannot be had, the peer is
        // treated as another user.
        bool sameUser = ::getsockopt(client, SOL_SOCKET, SO_PEERCRED, &peer, &length) == 0 && peer.uid == ::getuid();
        std::string link;
        bool tooLong = false;
        // Without a receive timeout a client that connects and stays silent would hold this
        // thread, and the destructor's join, for good.
        timeval wait{2, 0};
        ::setsockopt(client, SOL_SOCKET, SO_RCVTIMEO, &wait, sizeof wait);
        char buffer[1024];
        while (sameUser) {
            ssize_t n = ::recv(client, buffer, sizeof buffer, 0);
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) break;
            link.append(buffer, static_cast<size_t>(n));
            // Checked after each append, so link never holds more than 8192 + 1024 = 9216 bytes.
            if (link.size() > kMaxLinkBytes) {
                tooLong = true;
                break;
            }
        }
        ::close(client);
        if (!sameUser) {
            Debug::LogWarning("A deep link from another user was refused.");
            continue;
        }
        if (tooLong) {
            Debug::LogWarning("A deep link longer than the limit was dropped.");
            continue;
        }
        if (!link.empty()) world_.Post([link] { DeepLinks::Activate(link); });
    }
}

} // namespace engine::platform
