/*
 * Exercises DatagramBatch over real loopback UDP sockets and, where a test needs one particular
 * answer from the kernel, over lambdas that replace its send or receive call. On the sending side,
 * datagrams are queued in two parts through QueueText, pushed out by Flush, and checked at the
 * receiving socket or in the list the lambda recorded, together with the counters in Stats. On the
 * receiving side, plain sockets send and Receive is called until each datagram is accounted for. A
 * Socket is declared before the batch that uses its descriptor, so the descriptor is closed only
 * after the batch is gone.
 */
#include "engine/net/udp/DatagramBatch.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>
#include <vector>

using engine::net::udp::DatagramBatch;

namespace {

// A UDP socket on 127.0.0.1 at a port the system chose.
struct Socket {
    int fd = -1;
    sockaddr_in address{};
    Socket() {
        fd = ::socket(AF_INET, SOCK_DGRAM, 0);
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        EXPECT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
        // The port was still zero at bind, which asks the system for a free one. Reading the name
        // back puts the chosen port into address, so it can serve as a destination and be compared
        // with a received sender.
        socklen_t length = sizeof address;
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
    }
    ~Socket() { ::close(fd); }
    // A copy would close the same descriptor a second time.
    Socket(const Socket&) = delete;
    Socket& operator=(const Socket&) = delete;

    // The next datagram, waiting for it (the bound is a failure guard only).
    std::string Read() {
        pollfd p{fd, POLLIN, 0};
        // On a timeout the returned text differs from what the tests send, so the caller's
        // comparison fails instead of hanging.
        if (::poll(&p, 1, 10000) != 1) return "<nothing arrived>";
        // The 16 spare bytes let a datagram above the limit show up as too long; a buffer of
        // exactly the limit would cut it to a legal size.
        char buffer[DatagramBatch::kMaxDatagramBytes + 16];
        ssize_t got = ::recv(fd, buffer, sizeof buffer, 0);
        return got < 0 ? "<error>" : std::string(buffer, static_cast<size_t>(got));
    }
    void SendTo(const sockaddr_in& to, const std::string& text) const {
        // A failed ASSERT returns only from SendTo, which must therefore be void; the calling test
        // carries on and fails later on what is missing.
        ASSERT_EQ(::sendto(fd, text.data(), text.size(), 0, reinterpret_cast<const sockaddr*>(&to), sizeof to),
                  static_cast<ssize_t>(text.size()));
    }
};

// Queues `text` in two parts, so a datagram is put together from what ENet hands over.
bool QueueText(DatagramBatch& batch, const sockaddr_in& to, const std::string& text) {
    // Odd lengths put the extra byte in the second part, and a one-character text such as "0"
    // gives an empty first part, so Queue also meets a part of length zero.
    const size_t half = text.size() / 2;
    iovec parts[2] = {{const_cast<char*>(text.data()), half}, {const_cast<char*>(text.data() + half), text.size() - half}};
    return batch.Queue(to, parts);
}

// Looks at the first iovec alone, so a test comparing whole texts also checks that the batch
// joined the two queued parts into one buffer.
std::string Text(mmsghdr& m) {
    const iovec& v = m.msg_hdr.msg_iov[0];
    return std::string(static_cast<const char*>(v.iov_base), v.iov_len);
}

} // namespace

TEST(DatagramBatch, DatagramsReachTheirReceiversInOrderInFewCalls) {
    Socket sender, first, second;
    DatagramBatch batch(sender.fd, 8);
    const int count = 50;
    for (int i = 0; i < count; ++i) ASSERT_TRUE(QueueText(batch, i % 2 ? second.address : first.address, "datagram " + std::to_string(i)));
    // 50 datagrams make six full batches of 8, sent while queueing, and 2 left over for this
    // Flush: seven calls.
    batch.Flush();
    EXPECT_EQ(batch.Queued(), 0u);
    EXPECT_EQ(batch.Stats().sent, static_cast<std::uint64_t>(count));
    EXPECT_EQ(batch.Stats().dropped + batch.Stats().failed, 0u);
    // A full batch goes out as it fills: 50 datagrams in batches of 8.
    EXPECT_EQ(batch.Stats().sendCalls, 7u);
    // Each socket holds only its own 25 datagrams, so reading them in turn restores the numbering;
    // a swap at either one breaks a comparison.
    for (int i = 0; i < count; ++i) EXPECT_EQ((i % 2 ? second : first).Read(), "datagram " + std::to_string(i));
}

TEST(DatagramBatch, APartlyTakenBatchIsSentOnFromWhereItStopped) {
    Socket sender, receiver;
    std::vector<std::string> wire;
    std::vector<unsigned> offered;
    // The kernel takes at most three datagrams a call.
    DatagramBatch batch(sender.fd, 16, [&](int, mmsghdr* m, unsigned n) {
        offered.push_back(n);
        const unsigned took = std::min(n, 3u);
        for (unsigned i = 0; i < took; ++i) wire.push_back(Text(m[i]));
        return static_cast<int>(took);
    });
    for (int i = 0; i < 10; ++i) ASSERT_TRUE(QueueText(batch, receiver.address, std::to_string(i)));
    // The ten datagrams fit in a batch of 16, so the first send happens here. Each call takes
    // three from the front, and the batch must offer the remaining 10, 7, 4 and 1 in turn, without
    // repeating or skipping any.
    batch.Flush();
    EXPECT_EQ(wire, (std::vector<std::string>{"0", "1", "2", "3", "4", "5", "6", "7", "8", "9"}));
    EXPECT_EQ(offered, (std::vector<unsigned>{10, 7, 4, 1}));
    EXPECT_EQ(batch.Stats().sent, 10u);
    EXPECT_EQ(batch.Stats().sendCalls, 4u);
}

struct RefusalCase {
    // Used as the suffix of the generated test's name, so it must be unique and made of letters
    // and digits.
    const char* name;
    int error;
    std::uint64_t dropped;
    std::uint64_t failed;
    // Set only for the errors counted as failed; a dropped or interrupted send is expected to
    // leave it at zero.
    int lastError;
};

class DatagramBatchRefusal : public testing::TestWithParam<RefusalCase> {};

// The kernel refuses datagram "2" once; what it refused is counted by kind and the rest go.
TEST_P(DatagramBatchRefusal, IsCountedAndTheDatagramsBehindItStillGo) {
    const RefusalCase& c = GetParam();
    Socket sender, receiver;
    std::vector<std::string> wire;
    bool refused = false;
    DatagramBatch batch(sender.fd, 8, [&](int, mmsghdr* m, unsigned n) {
        for (unsigned i = 0; i < n; ++i) {
            if (Text(m[i]) == "2" && !refused) {
                // The first call is offered "0" to "4" and returns 2, with no error yet. The next
                // call has "2" in front and only then returns -1 with errno set, as sendmmsg does:
                // an error is reported when no datagram was taken.
                if (i > 0) return static_cast<int>(i); // the kernel reports what it took first
                // Makes the refusal happen once, so a batch that offers "2" again gets it through.
                refused = true;
                errno = c.error;
                return -1;
            }
            wire.push_back(Text(m[i]));
        }
        return static_cast<int>(n);
    });
    for (int i = 0; i < 5; ++i) ASSERT_TRUE(QueueText(batch, receiver.address, std::to_string(i)));
    batch.Flush();
    // EINTR says nothing about the datagram itself, so "2" must be offered again and all five
    // arrive. After the other errors "2" is given up and four arrive.
    const bool retried = c.error == EINTR;
    EXPECT_EQ(wire, retried ? (std::vector<std::string>{"0", "1", "2", "3", "4"}) : (std::vector<std::string>{"0", "1", "3", "4"}));
    EXPECT_EQ(batch.Stats().sent, retried ? 5u : 4u);
    EXPECT_EQ(batch.Stats().dropped, c.dropped);
    EXPECT_EQ(batch.Stats().failed, c.failed);
    EXPECT_EQ(batch.Stats().lastError, c.lastError);
    EXPECT_EQ(batch.Queued(), 0u);
}

// A full buffer is a passing state and counts as dropped; an unreachable or forbidden destination
// counts as failed and keeps its errno.
INSTANTIATE_TEST_SUITE_P(Errors, DatagramBatchRefusal,
                         testing::Values(RefusalCase{"FullBuffer", EAGAIN, 1, 0, 0}, RefusalCase{"NoBufferSpace", ENOBUFS, 1, 0, 0},
                                         RefusalCase{"Unreachable", ENETUNREACH, 0, 1, ENETUNREACH},
                                         RefusalCase{"Denied", EACCES, 0, 1, EACCES}, RefusalCase{"Interrupted", EINTR, 0, 0, 0}),
                         [](const testing::TestParamInfo<RefusalCase>& info) { return std::string(info.param.name); });

TEST(DatagramBatch, ARealRefusalIsSurfacedAndTheOthersArrive) {
    Socket sender, receiver;
    DatagramBatch batch(sender.fd, 8);
    sockaddr_in nowhere{};
    nowhere.sin_family = AF_INET;
    nowhere.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    nowhere.sin_port = 0; // port 0 cannot be sent to
    ASSERT_TRUE(QueueText(batch, receiver.address, "before"));
    // Placed between two good datagrams, so the batch has to deal with a partial send first and
    // then with a refusal at the front.
    ASSERT_TRUE(QueueText(batch, nowhere, "lost"));
    ASSERT_TRUE(QueueText(batch, receiver.address, "after"));
    batch.Flush();
    EXPECT_EQ(batch.Stats().sent, 2u);
    EXPECT_EQ(batch.Stats().failed, 1u);
    // Which errno the kernel picks for port 0 is left open.
    EXPECT_NE(batch.Stats().lastError, 0);
    EXPECT_EQ(receiver.Read(), "before");
    EXPECT_EQ(receiver.Read(), "after");
}

TEST(DatagramBatch, ADatagramLargerThanABatchSlotIsRefusedAndNothingIsQueued) {
    Socket sender, receiver;
    DatagramBatch batch(sender.fd, 4);
    EXPECT_FALSE(QueueText(batch, receiver.address, std::string(DatagramBatch::kMaxDatagramBytes + 1, 'x')));
    EXPECT_EQ(batch.Queued(), 0u);
    // Exactly the limit is still accepted, so the bound is inclusive.
    EXPECT_TRUE(QueueText(batch, receiver.address, std::string(DatagramBatch::kMaxDatagramBytes, 'y')));
    batch.Flush();
    EXPECT_EQ(receiver.Read(), std::string(DatagramBatch::kMaxDatagramBytes, 'y'));
}

TEST(DatagramBatch, ReceivedDatagramsAreHandedOutInOrderWithTheirSenders) {
    Socket reader, one, two;
    DatagramBatch batch(reader.fd, 8);
    char buffer[64];
    sockaddr_in from{};
    // The socket was created blocking, so this returns at once only if the batch sees to it that
    // its reads do not wait.
    EXPECT_EQ(batch.Receive(from, buffer, sizeof buffer), 0); // nothing waits
    const int count = 20;
    for (int i = 0; i < count; ++i) (i % 2 ? two : one).SendTo(reader.address, "in " + std::to_string(i));
    std::vector<std::string> got;
    std::vector<std::uint16_t> ports;
    pollfd p{reader.fd, POLLIN, 0};
    while (static_cast<int>(got.size()) < count) {
        int length = batch.Receive(from, buffer, sizeof buffer);
        ASSERT_GE(length, 0);
        // Zero means nothing is waiting right now, so the loop polls and tries again; a negative
        // length would end the test.
        if (length == 0) {
            ASSERT_EQ(::poll(&p, 1, 10000), 1) << "only " << got.size() << " datagrams arrived";
            continue;
        }
        got.emplace_back(buffer, static_cast<size_t>(length));
        // Kept in network byte order, the same as address.sin_port, so the two compare without
        // conversion.
        ports.push_back(from.sin_port);
    }
    for (int i = 0; i < count; ++i) {
        EXPECT_EQ(got[static_cast<size_t>(i)], "in " + std::to_string(i));
        EXPECT_EQ(ports[static_cast<size_t>(i)], (i % 2 ? two : one).address.sin_port);
    }
    // One read can bring up to 8 datagrams; 20 calls for 20 datagrams would mean they were fetched
    // one at a time.
    EXPECT_LT(batch.Stats().receiveCalls, static_cast<std::uint64_t>(count));
    EXPECT_FALSE(batch.HasReceived());
}

TEST(DatagramBatch, DatagramsThatDoNotFitAreCountedAndSkipped) {
    Socket reader, writer;
    DatagramBatch batch(reader.fd, 8);
    writer.SendTo(reader.address, std::string(40, 'a'));
    writer.SendTo(reader.address, std::string(DatagramBatch::kMaxDatagramBytes + 8, 'b'));
    writer.SendTo(reader.address, "fits");
    char buffer[16];
    sockaddr_in from{};
    std::vector<std::string> got;
    pollfd p{reader.fd, POLLIN, 0};
    // Too large for the caller's buffer, then too large for the batch's slot: neither is handed
    // out nor reported as an error that would end the caller's reading.
    while (batch.Stats().discarded + got.size() < 3) {
        int length = batch.Receive(from, buffer, sizeof buffer);
        ASSERT_GE(length, 0);
        if (length == 0) {
            ASSERT_EQ(::poll(&p, 1, 10000), 1) << "only " << got.size() << " datagrams arrived";
            continue;
        }
        got.emplace_back(buffer, static_cast<size_t>(length));
    }
    EXPECT_EQ(got, std::vector<std::string>{"fits"});
    EXPECT_EQ(batch.Stats().discarded, 2u);
}

TEST(DatagramBatch, AReadInErrorIsCountedAndTheNextReadGoesOn) {
    int calls = 0;
    char payload[] = "after";
    // The descriptor can be -1 because reads go to this lambda and nothing is queued for sending.
    DatagramBatch batch(-1, 4, {}, [&](int, mmsghdr* messages, unsigned) {
        if (++calls == 1) {
            errno = ECONNREFUSED;
            return -1;
        }
        // Fills in what recvmmsg would: the bytes in the slot, their length, and flags without a
        // truncation mark.
        std::memcpy(messages[0].msg_hdr.msg_iov[0].iov_base, payload, 5);
        messages[0].msg_len = 5;
        messages[0].msg_hdr.msg_flags = 0;
        return 1;
    });
    char buffer[16];
    sockaddr_in from{};
    // A failed read looks like an empty socket to the caller and shows only in the counters, so
    // the caller's read loop does not stop over it.
    EXPECT_EQ(batch.Receive(from, buffer, sizeof buffer), 0);
    EXPECT_EQ(batch.Stats().receiveErrors, 1u);
    EXPECT_EQ(batch.Stats().lastReceiveError, ECONNREFUSED);
    ASSERT_EQ(batch.Receive(from, buffer, sizeof buffer), 5);
    EXPECT_EQ(std::string(buffer, 5), "after");
}
