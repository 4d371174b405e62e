/*
 * Encodes and checks the fixed-size discovery datagrams and exchanges them over plain IPv4
 * sockets. A DiscoveryQuery draws a random nonce, sends it to its targets from the constructor and
 * repeats it from Poll; a DiscoveryResponder decodes queries in Service and echoes the nonce with
 * the relay's port, which lets the asker match an answer to its own query. Both sockets are
 * non-blocking: Service and Poll drain what has arrived and return, so their owners have to keep
 * calling them. Service does nothing until Open has succeeded.
 */
#include "engine/net/udp/LocalDiscovery.h"

#include "engine/log/Log.h"
#include "engine/net/udp/UdpTransport.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>
#include <random>

namespace engine::net::udp {

namespace {

constexpr std::array<std::uint8_t, 4> kQueryMagic = {'O', 'R', 'V', 'Q'};
constexpr std::array<std::uint8_t, 4> kAnswerMagic = {'O', 'R', 'V', 'A'};
constexpr std::uint8_t kVersion = 1;
constexpr double kResendInterval = 0.25;

// Copies the bytes as they lie in memory, without swapping. That suits both uses: only the sender
// of a nonce compares it, and addresses are in network order already. memcpy also allows offsets
// that are not aligned for a 32-bit value.
void PutU32(std::vector<std::uint8_t>& out, size_t at, std::uint32_t v) { std::memcpy(out.data() + at, &v, 4); }
std::uint32_t GetU32(std::span<const std::uint8_t> in, size_t at) {
    std::uint32_t v;
    std::memcpy(&v, in.data() + at, 4);
    return v;
}

// The size is tested first, which keeps d[4] here and the decoders' later reads, up to bytes 12 to
// 15, inside the datagram.
bool HasMagic(std::span<const std::uint8_t> d, const std::array<std::uint8_t, 4>& magic) {
    return d.size() == kDiscoveryDatagramSize && std::equal(magic.begin(), magic.end(), d.begin()) && d[4] == kVersion;
}

bool IsLoopback(std::uint32_t networkOrder) { return (ntohl(networkOrder) >> 24) == 127; }

int OpenSocket(bool broadcast, std::string& error) {
    int fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (fd < 0) {
        error = std::string("no UDP socket: ") + std::strerror(errno);
        return -1;
    }
    int on = 1;
    // Without this option the system refuses to send to a broadcast address. The responder passes
    // false because it only replies to single senders.
    if (broadcast) ::setsockopt(fd, SOL_SOCKET, SO_BROADCAST, &on, sizeof on);
    return fd;
}

} // namespace

std::vector<std::uint8_t> EncodeDiscoveryQuery(std::uint32_t nonce) {
    std::vector<std::uint8_t> d(kDiscoveryDatagramSize, 0);
    std::copy(kQueryMagic.begin(), kQueryMagic.end(), d.begin());
    d[4] = kVersion;
    PutU32(d, 8, nonce);
    return d;
}

std::optional<std::uint32_t> DecodeDiscoveryQuery(std::span<const std::uint8_t> d) {
    if (!HasMagic(d, kQueryMagic)) return std::nullopt;
    return GetU32(d, 8);
}

std::vector<std::uint8_t> EncodeDiscoveryAnswer(std::uint32_t nonce, std::uint32_t address, std::uint16_t port) {
    std::vector<std::uint8_t> d(kDiscoveryDatagramSize, 0);
    std::copy(kAnswerMagic.begin(), kAnswerMagic.end(), d.begin());
    d[4] = kVersion;
    // The port goes high byte first, so 27015 (0x6987) becomes 0x69, 0x87. Byte 5 stays zero.
    d[6] = static_cast<std::uint8_t>(port >> 8);
    d[7] = static_cast<std::uint8_t>(port);
    PutU32(d, 8, nonce);
    PutU32(d, 12, address);
    return d;
}

std::optional<UdpEndpoint> DecodeDiscoveryAnswer(std::span<const std::uint8_t> d, std::uint32_t nonce, std::uint32_t source) {
    if (!HasMagic(d, kAnswerMagic) || GetU32(d, 8) != nonce) return std::nullopt;
    auto port = static_cast<std::uint16_t>((d[6] << 8) | d[7]);
    std::uint32_t address = GetU32(d, 12);
    // An answer may only point back at where it came from.
    if (port == 0 || (address != 0 && address != source) || source == 0 || source == INADDR_BROADCAST) return std::nullopt;
    char text[INET_ADDRSTRLEN] = {};
    in_addr a{};
    // The endpoint is built from the source address, not from the payload, so an answer that
    // carries address 0 still yields a usable host.
    a.s_addr = source;
    ::inet_ntop(AF_INET, &a, text, sizeof text);
    return UdpEndpoint{text, port};
}

DiscoveryResponder::~DiscoveryResponder() {
    if (fd_ >= 0) ::close(fd_);
}

bool DiscoveryResponder::Open(std::uint16_t port, const std::string& relayBind, std::uint16_t relayPort, std::string& error) {
    in_addr bind{};
    if (::inet_pton(AF_INET, relayBind.c_str(), &bind) != 1) {
        error = "the relay's bind address '" + relayBind + "' is not an IPv4 address";
        return false;
    }
    relayAddress_ = bind.s_addr;
    relayPort_ = relayPort;
    loopbackOnly_ = IsLoopback(relayAddress_);
    // A relay on loopback is answered for as "the sender's address", which is loopback too.
    if (loopbackOnly_) relayAddress_ = 0;
    fd_ = OpenSocket(false, error);
    if (fd_ < 0) return false;
    // Every responder of the machine binds the same port; each hears the broadcasts.
    int on = 1;
    ::setsockopt(fd_, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    sockaddr_in at{};
    at.sin_family = AF_INET;
    at.sin_addr.s_addr = htonl(INADDR_ANY);
    at.sin_port = htons(port);
    // The reuse option has to be set before this call to have an effect on it.
    if (::bind(fd_, reinterpret_cast<sockaddr*>(&at), sizeof at) != 0) {
        error = "cannot listen for discovery on port " + std::to_string(port) + ": " + std::strerror(errno);
        ::close(fd_);
        fd_ = -1;
        return false;
    }
    // With port 0 the system picks the port, so the real one is read back for Port().
    socklen_t len = sizeof at;
    ::getsockname(fd_, reinterpret_cast<sockaddr*>(&at), &len);
    port_ = ntohs(at.sin_port);
    return true;
}

void DiscoveryResponder::Service() {
    if (fd_ < 0) return;
    // Larger than a valid datagram on purpose: a longer one is then received with n above 16 and
    // fails the size check, where a 16-byte buffer would cut it down to something that looks
    // valid.
    std::uint8_t buffer[64];
    for (;;) {
        sockaddr_in from{};
        socklen_t len = sizeof from;
        ssize_t n = ::recvfrom(fd_, buffer, sizeof buffer, 0, reinterpret_cast<sockaddr*>(&from), &len);
        // An empty queue also ends up here, as a failed non-blocking receive.
        if (n < 0) return;
        auto nonce = DecodeDiscoveryQuery(std::span<const std::uint8_t>(buffer, static_cast<size_t>(n)));
        if (!nonce || from.sin_port == 0) continue;
        // A sender on the network could not reach a loopback relay, so it gets no answer.
        if (loopbackOnly_ && !IsLoopback(from.sin_addr.s_addr)) continue;
        auto answer = EncodeDiscoveryAnswer(*nonce, relayAddress_, relayPort_);
        ::sendto(fd_, answer.data(), answer.size(), 0, reinterpret_cast<sockaddr*>(&from), sizeof from);
    }
}

// The first query leaves right away. If no socket could be made, the object stays usable: Poll
// returns nothing and Done is true from the start.
DiscoveryQuery::DiscoveryQuery(std::vector<UdpEndpoint> targets, double window)
    : targets_(std::move(targets)), started_(SteadySeconds()), window_(window) {
    std::random_device random;
    nonce_ = random();
    std::string error;
    fd_ = OpenSocket(true, error);
    if (fd_ < 0) Debug::LogWarning("Relay discovery: " + error);
    Send();
}

DiscoveryQuery::~DiscoveryQuery() {
    if (fd_ >= 0) ::close(fd_);
}

void DiscoveryQuery::Send() {
    lastSent_ = SteadySeconds();
    if (fd_ < 0) return;
    auto query = EncodeDiscoveryQuery(nonce_);
    for (const auto& target : targets_) {
        sockaddr_in to{};
        to.sin_family = AF_INET;
        to.sin_port = htons(target.port);
        // Only numeric addresses are accepted; a host name is skipped, not resolved.
        if (::inet_pton(AF_INET, target.host.c_str(), &to.sin_addr) != 1) continue;
        ::sendto(fd_, query.data(), query.size(), 0, reinterpret_cast<sockaddr*>(&to), sizeof to);
    }
}

std::vector<UdpEndpoint> DiscoveryQuery::Poll() {
    std::vector<UdpEndpoint> found;
    if (fd_ < 0) return found;
    std::uint8_t buffer[64];
    for (;;) {
        sockaddr_in from{};
        socklen_t len = sizeof from;
        ssize_t n = ::recvfrom(fd_, buffer, sizeof buffer, 0, reinterpret_cast<sockaddr*>(&from), &len);
        if (n < 0) break;
        auto relay = DecodeDiscoveryAnswer(std::span<const std::uint8_t>(buffer, static_cast<size_t>(n)), nonce_,
                                           from.sin_addr.s_addr);
        // A relay answers every resend it hears, so the ones reported earlier are filtered out
        // through seen_.
        if (!relay || std::find(seen_.begin(), seen_.end(), *relay) != seen_.end()) continue;
        seen_.push_back(*relay);
        found.push_back(*relay);
    }
    // Resending depends on Poll being called. With a window of 1 second and frequent calls,
    // queries leave at about 0, 0.25, 0.5 and 0.75 seconds.
    if (!Done() && SteadySeconds() - lastSent_ >= kResendInterval) Send();
    return found;
}

bool DiscoveryQuery::Done() const { return fd_ < 0 || SteadySeconds() - started_ >= window_; }

std::vector<UdpEndpoint> DiscoveryTargets(DiscoveryScope scope, std::uint16_t port) {
    std::vector<UdpEndpoint> targets;
    if (scope == DiscoveryScope::Off) return targets;
    // The broadcast address of the loopback network reaches responders on this machine. Network
    // scope asks there as well as on the local network, and Off gives an empty list, which
    // RegionalTransport takes as discovery switched off.
    targets.push_back({"127.255.255.255", port});
    if (scope == DiscoveryScope::Network) targets.push_back({"255.255.255.255", port});
    return targets;
}

} // namespace engine::net::udp
