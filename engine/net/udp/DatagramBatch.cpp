#include "engine/net/udp/DatagramBatch.h"

#include <cerrno>
#include <cstring>

namespace engine::net::udp {

namespace {
thread_local DatagramBatch* t_active = nullptr;

int SystemSendMany(int socket, mmsghdr* messages, unsigned count) {
    return ::sendmmsg(socket, messages, count, MSG_NOSIGNAL);
}
int SystemReceiveMany(int socket, mmsghdr* messages, unsigned count) {
    return ::recvmmsg(socket, messages, count, MSG_DONTWAIT, nullptr);
}
} // namespace

DatagramBatch::DatagramBatch(int socket, size_t capacity, SendMany send, ReceiveMany receive)
    : socket_(socket), capacity_(capacity < 1 ? 1 : capacity), send_(send ? std::move(send) : SendMany(SystemSendMany)),
      receive_(receive ? std::move(receive) : ReceiveMany(SystemReceiveMany)), sendStore_(capacity_ * kMaxDatagramBytes),
      sendSlots_(capacity_), receiveStore_(capacity_ * kMaxDatagramBytes), receiveSlots_(capacity_), headers_(capacity_),
      vectors_(capacity_) {}

bool DatagramBatch::Queue(const sockaddr_in& to, std::span<const iovec> parts) {
    size_t length = 0;
    for (const iovec& part : parts) length += part.iov_len;
    if (length > kMaxDatagramBytes) return false;
    if (queued_ == capacity_) Flush();
    // The parts may be freed as soon as this returns (ENet lets go of a sent unreliable
    // message at once): the batch keeps a copy.
    Slot& slot = sendSlots_[queued_];
    std::uint8_t* data = SlotData(sendStore_, queued_);
    size_t at = 0;
    for (const iovec& part : parts) {
        if (part.iov_len) std::memcpy(data + at, part.iov_base, part.iov_len);
        at += part.iov_len;
    }
    slot.address = to;
    slot.length = length;
    ++queued_;
    return true;
}

void DatagramBatch::Describe(size_t i, Slot& slot, std::uint8_t* data, size_t length) {
    vectors_[i] = iovec{data, length};
    msghdr& h = headers_[i].msg_hdr;
    h = msghdr{};
    h.msg_name = &slot.address;
    h.msg_namelen = sizeof slot.address;
    h.msg_iov = &vectors_[i];
    h.msg_iovlen = 1;
    headers_[i].msg_len = 0;
}

void DatagramBatch::Flush() {
    size_t next = 0;
    while (next < queued_) {
        const size_t count = queued_ - next;
        for (size_t i = 0; i < count; ++i) {
            Slot& slot = sendSlots_[next + i];
            Describe(i, slot, SlotData(sendStore_, next + i), slot.length);
        }
        ++counters_.sendCalls;
        const int sent = send_(socket_, headers_.data(), static_cast<unsigned>(count));
        if (sent > 0) {
            // The kernel may take part of a batch: the rest goes in the next call.
            counters_.sent += static_cast<std::uint64_t>(sent);
            next += static_cast<size_t>(sent);
            continue;
        }
        if (sent < 0 && errno == EINTR) continue;
        // The first datagram of what is left was refused: count it and go on behind it.
        const int error = sent < 0 ? errno : EIO;
        if (error == EAGAIN || error == EWOULDBLOCK || error == ENOBUFS) {
            ++counters_.dropped;
        } else {
            ++counters_.failed;
            counters_.lastError = error;
        }
        ++next;
    }
    queued_ = 0;
}

int DatagramBatch::Receive(sockaddr_in& from, void* buffer, size_t capacity) {
    // A datagram too large or a read in error costs its sender's place and nothing more: it is
    // counted and the next one comes, so a flood of them cannot end the caller's pass. The
    // reads a call makes are bounded, so a flood cannot hold it either.
    for (int reads = 0;;) {
        while (HasReceived()) {
            const size_t i = nextReceived_++;
            const Slot& slot = receiveSlots_[i];
            if (slot.truncated || slot.length > capacity) {
                ++counters_.discarded;
                continue;
            }
            from = slot.address;
            std::memcpy(buffer, SlotData(receiveStore_, i), slot.length);
            return static_cast<int>(slot.length);
        }
        if (reads++ == kMaxReadsPerReceive) return 0;
        received_ = nextReceived_ = 0;
        for (size_t i = 0; i < capacity_; ++i) Describe(i, receiveSlots_[i], SlotData(receiveStore_, i), kMaxDatagramBytes);
        ++counters_.receiveCalls;
        int got = receive_(socket_, headers_.data(), static_cast<unsigned>(capacity_));
        while (got < 0 && errno == EINTR) got = receive_(socket_, headers_.data(), static_cast<unsigned>(capacity_));
        if (got < 0) {
            if (errno != EAGAIN && errno != EWOULDBLOCK) {
                ++counters_.receiveErrors;
                counters_.lastReceiveError = errno;
            }
            return 0;
        }
        if (got == 0) return 0;
        for (int i = 0; i < got; ++i) {
            Slot& slot = receiveSlots_[static_cast<size_t>(i)];
            slot.length = headers_[static_cast<size_t>(i)].msg_len;
            slot.truncated = (headers_[static_cast<size_t>(i)].msg_hdr.msg_flags & MSG_TRUNC) != 0;
        }
        received_ = static_cast<size_t>(got);
        counters_.received += static_cast<std::uint64_t>(got);
    }
}

DatagramBatch::Scope::Scope(DatagramBatch& batch) : previous_(t_active) { t_active = &batch; }

DatagramBatch::Scope::~Scope() {
    if (t_active) t_active->Flush();
    t_active = previous_;
}

DatagramBatch* DatagramBatch::Active(int socket) { return t_active && t_active->Socket() == socket ? t_active : nullptr; }

} // namespace engine::net::udp
