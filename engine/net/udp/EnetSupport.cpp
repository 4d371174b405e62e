#include "engine/net/udp/EnetSupport.h"

#include "engine/net/udp/DatagramBatch.h"
#include "engine/net/udp/StateChannel.h"

#include <enet/time.h>

#include <dlfcn.h>
#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/asan_interface.h>
#endif

#include <algorithm>
#include <chrono>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <thread>
#include <vector>

namespace engine::net::udp::detail {

namespace {

// ENet takes three blocks from the heap for every datagram it reads or sends (the packet, its
// bytes, the command) and gives them back within the same service call. A relay reads and
// sends dozens per call, more than the C library's small per-thread cache holds, so every
// block went the slow way. Blocks up to 2 KiB are kept on lists of their thread by size class
// instead, a few hundred of each at most. A kept block is poisoned for the address sanitiser,
// so a use after ENet let go of it is still caught.
namespace blocks {
constexpr size_t kClassBytes[] = {64, 128, 256, 512, 1024, 2048};
constexpr int kClasses = 6;
constexpr int kKeptPerClass = 512;
constexpr std::uint32_t kUnpooled = 0xFFu;
// In front of every block, keeping the caller's part aligned as the heap's is.
struct alignas(std::max_align_t) Header {
    std::uint32_t sizeClass;
};

void Poison(void* block, size_t bytes) {
#if defined(__SANITIZE_ADDRESS__)
    __asan_poison_memory_region(block, bytes);
#else
    (void)block;
    (void)bytes;
#endif
}
void Unpoison(void* block, size_t bytes) {
#if defined(__SANITIZE_ADDRESS__)
    __asan_unpoison_memory_region(block, bytes);
#else
    (void)block;
    (void)bytes;
#endif
}

// Trivial, so it stays usable after the drain below ran at the thread's end.
struct ThreadLists {
    void* head[kClasses];
    int count[kClasses];
    bool closed;
};
thread_local ThreadLists t_lists{};

struct Drain {
    ~Drain() {
        for (int c = 0; c < kClasses; ++c)
            while (void* block = t_lists.head[c]) {
                Unpoison(block, kClassBytes[c]);
                t_lists.head[c] = *static_cast<void**>(block);
                std::free(static_cast<Header*>(block) - 1);
            }
        t_lists.closed = true;
    }
};
// Made on the thread's first kept block, so its lists are freed when the thread ends.
thread_local Drain t_drain;

std::uint32_t ClassOf(size_t size) {
    for (int c = 0; c < kClasses; ++c)
        if (size <= kClassBytes[c]) return static_cast<std::uint32_t>(c);
    return kUnpooled;
}

void* ENET_CALLBACK Allocate(size_t size) {
    const std::uint32_t c = ClassOf(size);
    if (c != kUnpooled && !t_lists.closed) {
        if (void* block = t_lists.head[c]) {
            Unpoison(block, kClassBytes[c]);
            t_lists.head[c] = *static_cast<void**>(block);
            --t_lists.count[c];
            return block;
        }
    }
    auto* header = static_cast<Header*>(std::malloc(sizeof(Header) + (c != kUnpooled ? kClassBytes[c] : size)));
    if (!header) return nullptr;
    header->sizeClass = c;
    return header + 1;
}

void ENET_CALLBACK Release(void* memory) {
    if (!memory) return;
    Header* header = static_cast<Header*>(memory) - 1;
    const std::uint32_t c = header->sizeClass;
    if (c != kUnpooled && !t_lists.closed && t_lists.count[c] < kKeptPerClass) {
        (void)&t_drain;
        *static_cast<void**>(memory) = t_lists.head[c];
        t_lists.head[c] = memory;
        ++t_lists.count[c];
        Poison(memory, kClassBytes[c]);
        return;
    }
    std::free(header);
}
} // namespace blocks

struct EnetLibrary {
    EnetLibrary() {
        ENetCallbacks callbacks{blocks::Allocate, blocks::Release, nullptr};
        if (enet_initialize_with_callbacks(ENET_VERSION, &callbacks) != 0) throw std::runtime_error("ENet could not be initialised");
    }
    ~EnetLibrary() { enet_deinitialize(); }
};

thread_local DatagramLoss* t_loss = nullptr;

// The peer id and session of a datagram's header.
struct DatagramHeader {
    enet_uint16 peerId = 0;
    enet_uint8 session = 0;
};
std::optional<DatagramHeader> ReadHeader(const ENetHost* host) {
    if (host->receivedDataLength < sizeof(enet_uint16)) return std::nullopt;
    enet_uint16 bits = 0;
    std::memcpy(&bits, host->receivedData, sizeof bits);
    bits = ENET_NET_TO_HOST_16(bits);
    DatagramHeader h;
    h.session = static_cast<enet_uint8>((bits & ENET_PROTOCOL_HEADER_SESSION_MASK) >> ENET_PROTOCOL_HEADER_SESSION_SHIFT);
    h.peerId = bits & static_cast<enet_uint16>(~(ENET_PROTOCOL_HEADER_FLAG_MASK | ENET_PROTOCOL_HEADER_SESSION_MASK));
    return h;
}

// A datagram addressed to no peer: only a connect command is taken from one.
bool ToNoPeer(const ENetHost* host) {
    auto h = ReadHeader(host);
    return h && h->peerId == ENET_PROTOCOL_MAXIMUM_PEER_ID;
}

// The slot of the connected peer a datagram comes from, by the checks ENet makes before it
// reads one (slot, address, session); none for a connect or a stranger's datagram.
std::optional<size_t> SenderSlot(const ENetHost* host) {
    auto h = ReadHeader(host);
    if (!h || h->peerId >= host->peerCount) return std::nullopt;
    const ENetPeer& peer = host->peers[h->peerId];
    if (peer.state == ENET_PEER_STATE_DISCONNECTED || peer.state == ENET_PEER_STATE_ZOMBIE) return std::nullopt;
    if (host->receivedAddress.host != peer.address.host || host->receivedAddress.port != peer.address.port) return std::nullopt;
    if (peer.outgoingPeerID < ENET_PROTOCOL_MAXIMUM_PEER_ID && h->session != peer.incomingSessionID) return std::nullopt;
    return h->peerId;
}

int ENET_CALLBACK InterceptDatagram(ENetHost* host, ENetEvent*) {
    if (!t_loss) return 0;
    t_loss->largest = std::max<std::uint64_t>(t_loss->largest, host->receivedDataLength);
    if (t_loss->connects && ToNoPeer(host) && !t_loss->connects->AllowConnect(host->receivedAddress.host)) {
        ++t_loss->connectsRefused;
        return 1;
    }
    // 1: consumed (dropped); 0: ENet reads it as usual.
    if (t_loss->Drop()) return 1;
    if (auto slot = SenderSlot(host)) {
        if (t_loss->heard.size() < host->peerCount) t_loss->heard.resize(host->peerCount, 0);
        t_loss->heard[*slot] = enet_time_get();
    }
    return 0;
}

class Lingerer {
public:
    static Lingerer& Instance() {
        static Lingerer lingerer;
        return lingerer;
    }
    ~Lingerer() {
        std::unique_lock lock(mutex_);
        if (thread_.joinable()) {
            std::thread t = std::move(thread_);
            lock.unlock();
            t.join();
        }
    }

    void Add(ENetHost* host, ENetPeer* peer, double seconds, std::shared_ptr<void> enet) {
        std::lock_guard lock(mutex_);
        auto until = std::chrono::steady_clock::now() + std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                                                             std::chrono::duration<double>(seconds));
        items_.push_back(Item{host, peer, until, std::move(enet)});
        if (running_) return;
        if (thread_.joinable()) thread_.join(); // it has finished: running_ is false
        running_ = true;
        thread_ = std::thread([this] { Run(); });
    }

private:
    struct Item {
        ENetHost* host;
        ENetPeer* peer;
        std::chrono::steady_clock::time_point until;
        std::shared_ptr<void> enet;
    };

    void Run() {
        for (;;) {
            {
                std::lock_guard lock(mutex_);
                auto now = std::chrono::steady_clock::now();
                for (auto it = items_.begin(); it != items_.end();) {
                    ENetEvent ev;
                    bool done = false;
                    int got;
                    while (!done && (got = enet_host_service(it->host, &ev, 0)) != 0) {
                        if (got < 0) done = true;
                        else if (ev.type == ENET_EVENT_TYPE_RECEIVE) enet_packet_destroy(ev.packet);
                        else if (ev.type == ENET_EVENT_TYPE_DISCONNECT) done = true;
                    }
                    if (done || now >= it->until || it->peer->state == ENET_PEER_STATE_DISCONNECTED) {
                        enet_host_destroy(it->host);
                        it = items_.erase(it);
                    } else {
                        ++it;
                    }
                }
                if (items_.empty()) {
                    running_ = false;
                    return;
                }
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
    }

    std::mutex mutex_;
    std::vector<Item> items_;
    std::thread thread_;
    bool running_ = false;
};

} // namespace

void Linger(ENetHost* host, ENetPeer* peer, double seconds) {
    Lingerer::Instance().Add(host, peer, seconds, AcquireEnet());
}

std::shared_ptr<void> AcquireEnet() {
    static std::mutex mutex;
    static std::weak_ptr<EnetLibrary> current;
    std::lock_guard lock(mutex);
    if (auto held = current.lock()) return held;
    auto made = std::make_shared<EnetLibrary>();
    current = made;
    return made;
}

QueueMeter* QueueMeter::Make(QueueMeter* parent) {
    auto* m = new QueueMeter;
    m->parent = parent;
    if (parent) ++parent->holders;
    return m;
}

void QueueMeter::Release(QueueMeter* meter) {
    while (meter && --meter->holders == 0) {
        QueueMeter* parent = meter->parent;
        delete meter;
        meter = parent;
    }
}

namespace {
void ENET_CALLBACK PacketLetGo(ENetPacket* packet) {
    auto* meter = static_cast<QueueMeter*>(packet->userData);
    for (QueueMeter* m = meter; m; m = m->parent) m->bytes -= packet->dataLength;
    QueueMeter::Release(meter);
}
} // namespace

bool SendMessage(ENetPeer* peer, std::span<const std::uint8_t> message, QueueMeter* meter) {
    enet_uint32 flags = IsUnreliableMessage(message) ? ENET_PACKET_FLAG_UNRELIABLE_FRAGMENT : ENET_PACKET_FLAG_RELIABLE;
    ENetPacket* packet = enet_packet_create(message.data(), message.size(), flags);
    if (!packet) return false;
    if (meter) {
        for (QueueMeter* m = meter; m; m = m->parent) m->bytes += packet->dataLength;
        ++meter->holders;
        packet->userData = meter;
        packet->freeCallback = PacketLetGo;
    }
    if (enet_peer_send(peer, kChannel, packet) != 0) {
        enet_packet_destroy(packet);
        return false;
    }
    return true;
}

enet_uint32 DatagramLoss::LastHeard(const ENetHost* host, const ENetPeer* peer, enet_uint32 since) const {
    enet_uint32 last = since;
    auto later = [&](enet_uint32 t) {
        if (t != 0 && ENET_TIME_LESS(last, t)) last = t;
    };
    later(peer->lastReceiveTime);
    const auto slot = static_cast<size_t>(peer - host->peers);
    if (slot < heard.size()) later(heard[slot]);
    return last;
}

DatagramLoss::Scope::Scope(DatagramLoss* loss) : previous_(t_loss) { t_loss = loss; }
DatagramLoss::Scope::~Scope() { t_loss = previous_; }

void SetMtu(ENetHost* host, enet_uint32 mtu) {
    host->mtu = mtu;
    for (size_t i = 0; i < host->peerCount; ++i) host->peers[i].mtu = mtu;
}

void InstallLossHook(ENetHost* host) { host->intercept = InterceptDatagram; }

} // namespace engine::net::udp::detail

// ENet reaches its socket through these three calls (by the dynamic linker, so the ones here
// are the ones it uses). While a host is serviced inside a DatagramBatch scope for its socket,
// its sends are gathered and its receives read in batches; any other socket goes to ENet's own.
namespace {
template <class F>
F Next(const char* name) {
    // The definition after this one in the link order: ENet's.
    return reinterpret_cast<F>(dlsym(RTLD_NEXT, name));
}

using SendFn = int (*)(ENetSocket, const ENetAddress*, const ENetBuffer*, size_t);
using ReceiveFn = int (*)(ENetSocket, ENetAddress*, ENetBuffer*, size_t);
using WaitFn = int (*)(ENetSocket, enet_uint32*, enet_uint32);

sockaddr_in ToSockaddr(const ENetAddress& a) {
    sockaddr_in s{};
    s.sin_family = AF_INET;
    s.sin_addr.s_addr = a.host;
    s.sin_port = ENET_HOST_TO_NET_16(a.port);
    return s;
}
} // namespace

int enet_socket_send(ENetSocket socket, const ENetAddress* address, const ENetBuffer* buffers, size_t bufferCount) {
    using engine::net::udp::DatagramBatch;
    if (DatagramBatch* batch = DatagramBatch::Active(socket); batch && address) {
        // ENet's buffer is laid out as an iovec on this platform.
        static_assert(sizeof(ENetBuffer) == sizeof(iovec));
        std::span<const iovec> parts(reinterpret_cast<const iovec*>(buffers), bufferCount);
        size_t length = 0;
        for (const iovec& part : parts) length += part.iov_len;
        if (batch->Queue(ToSockaddr(*address), parts)) return static_cast<int>(length);
    }
    static const SendFn next = Next<SendFn>("enet_socket_send");
    return next ? next(socket, address, buffers, bufferCount) : -1;
}

int enet_socket_receive(ENetSocket socket, ENetAddress* address, ENetBuffer* buffers, size_t bufferCount) {
    using engine::net::udp::DatagramBatch;
    if (DatagramBatch* batch = DatagramBatch::Active(socket); batch && bufferCount == 1) {
        sockaddr_in from{};
        const int got = batch->Receive(from, buffers[0].data, buffers[0].dataLength);
        if (got > 0 && address) {
            address->host = from.sin_addr.s_addr;
            address->port = ENET_NET_TO_HOST_16(from.sin_port);
        }
        return got;
    }
    static const ReceiveFn next = Next<ReceiveFn>("enet_socket_receive");
    return next ? next(socket, address, buffers, bufferCount) : -1;
}

int enet_socket_wait(ENetSocket socket, enet_uint32* condition, enet_uint32 timeout) {
    using engine::net::udp::DatagramBatch;
    if (DatagramBatch* batch = DatagramBatch::Active(socket)) {
        // What ENet sent goes out before it sleeps, and what was read already needs no wait.
        batch->Flush();
        if (batch->HasReceived() && condition && (*condition & ENET_SOCKET_WAIT_RECEIVE)) {
            *condition = ENET_SOCKET_WAIT_RECEIVE;
            return 0;
        }
    }
    static const WaitFn next = Next<WaitFn>("enet_socket_wait");
    return next ? next(socket, condition, timeout) : -1;
}
