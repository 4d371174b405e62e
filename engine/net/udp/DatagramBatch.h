#pragma once
// The datagrams of one UDP socket gathered into few system calls: sends are copied into a
// batch and handed to the kernel together (sendmmsg), receives are read several at a time
// (recvmmsg) and handed out one by one. A relay sends one datagram per receiver per tick and
// reads one per sender per tick, so per-call costs would otherwise be paid per datagram.
//
// Datagrams leave in the order they were queued. A batch the kernel takes only in part is sent
// on from where it stopped; a datagram the kernel refuses is counted (dropped when its buffer
// was full, failed otherwise, with the last error kept) and the ones behind it still go: UDP
// may lose a datagram, and the link above resends what must arrive. Nothing queued is kept
// past Flush.
//
// The system calls are injected so tests can make them take part of a batch or fail.
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/uio.h>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>
#include <vector>

namespace engine::net::udp {

class DatagramBatch {
public:
    // sendmmsg/recvmmsg in shape: the count handled, or -1 with errno set.
    using SendMany = std::function<int(int socket, mmsghdr* messages, unsigned count)>;
    using ReceiveMany = std::function<int(int socket, mmsghdr* messages, unsigned count)>;

    // The largest datagram a batch holds (a bigger one is refused by Queue).
    static constexpr size_t kMaxDatagramBytes = 4096;
    // Reads of the socket one Receive makes at most while it skips datagrams that do not fit.
    static constexpr int kMaxReadsPerReceive = 4;

    struct Counters {
        std::uint64_t sent = 0;      // datagrams the kernel took
        std::uint64_t sendCalls = 0; // system calls made to send them
        std::uint64_t dropped = 0;   // refused because the socket's buffer was full
        std::uint64_t failed = 0;    // refused for another reason
        int lastError = 0;           // errno of the last failed one
        std::uint64_t received = 0;
        std::uint64_t receiveCalls = 0;
        std::uint64_t discarded = 0;     // arrived too large for a slot or the caller's buffer
        std::uint64_t receiveErrors = 0; // reads the socket answered with an error
        int lastReceiveError = 0;
    };

    // `capacity`: datagrams gathered before a send is forced, and read per receive call.
    explicit DatagramBatch(int socket, size_t capacity = 64, SendMany send = {}, ReceiveMany receive = {});
    DatagramBatch(const DatagramBatch&) = delete;
    DatagramBatch& operator=(const DatagramBatch&) = delete;

    int Socket() const { return socket_; }

    // Queues a datagram made of `parts` to `to`; a full batch is sent first. False (nothing
    // queued) when the parts together exceed kMaxDatagramBytes.
    bool Queue(const sockaddr_in& to, std::span<const iovec> parts);
    size_t Queued() const { return queued_; }
    // Sends everything queued; the batch is empty afterwards.
    void Flush();

    // The next datagram that arrived: its length, copied into `buffer` (with its sender in
    // `from`); 0 when none waits, or when the socket answered with an error (counted). A
    // datagram that does not fit `capacity` or a slot is counted and skipped.
    int Receive(sockaddr_in& from, void* buffer, size_t capacity);
    // Whether datagrams already read wait to be handed out.
    bool HasReceived() const { return nextReceived_ < received_; }

    const Counters& Stats() const { return counters_; }

    // Makes `batch` the one the sockets of this thread use for its socket while the scope
    // lives (the ENet glue reads it); the scope's end sends what is queued.
    class Scope {
    public:
        explicit Scope(DatagramBatch& batch);
        ~Scope();
        Scope(const Scope&) = delete;
        Scope& operator=(const Scope&) = delete;

    private:
        DatagramBatch* previous_;
    };
    // The batch of this thread for `socket`, if a scope made one.
    static DatagramBatch* Active(int socket);

private:
    struct Slot {
        sockaddr_in address{};
        size_t length = 0;
        bool truncated = false;
    };
    std::uint8_t* SlotData(std::vector<std::uint8_t>& store, size_t i) { return store.data() + i * kMaxDatagramBytes; }
    // Header `i` of the next system call: `length` bytes at `data`, to or from the slot's address.
    void Describe(size_t i, Slot& slot, std::uint8_t* data, size_t length);

    int socket_;
    size_t capacity_;
    SendMany send_;
    ReceiveMany receive_;
    Counters counters_;
    // Outgoing.
    std::vector<std::uint8_t> sendStore_;
    std::vector<Slot> sendSlots_;
    size_t queued_ = 0;
    // Incoming: `received_` read, the first `nextReceived_` of them handed out.
    std::vector<std::uint8_t> receiveStore_;
    std::vector<Slot> receiveSlots_;
    size_t received_ = 0;
    size_t nextReceived_ = 0;
    std::vector<mmsghdr> headers_;
    std::vector<iovec> vectors_;
};

} // namespace engine::net::udp
