/*
 * Checks the allocator behind enet_malloc and enet_free once AcquireEnet has run: a freed block is
 * kept and handed out again for its size class. The fixture acquires ENet before each test body
 * and holds it until the test object is destroyed, after the blocks have been freed. Blocks also
 * cross threads here, and a thread ends while it still keeps some.
 */
#include "engine/net/udp/EnetSupport.h"

#include <gtest/gtest.h>

#include <cstring>
#include <thread>
#include <vector>

namespace {

struct EnetBlocks : testing::Test {
    std::shared_ptr<void> enet = engine::net::udp::detail::AcquireEnet();
};

} // namespace

TEST_F(EnetBlocks, ABlockLetGoOfIsTakenAgainForTheSameSizeClassAndLargeOnesStillWork) {
    void* first = enet_malloc(100);
    ASSERT_NE(first, nullptr);
    std::memset(first, 0xAB, 100);
    enet_free(first);
    void* again = enet_malloc(80); // the same class of sizes
    EXPECT_EQ(again, first);
    void* other = enet_malloc(1000); // another class: a block of its own
    EXPECT_NE(other, again);
    std::memset(other, 1, 1000);

    std::vector<char> expected(64 * 1024, 7);
    void* large = enet_malloc(expected.size());
    ASSERT_NE(large, nullptr);
    std::memcpy(large, expected.data(), expected.size());
    EXPECT_EQ(std::memcmp(large, expected.data(), expected.size()), 0);
    enet_free(large);
    enet_free(other);
    enet_free(again);
}

TEST_F(EnetBlocks, BlocksKeptByAThreadThatEndsAreFreedAndBlocksMayMoveBetweenThreads) {
    // The leak checker fails this program if the ending thread's blocks stay behind.
    std::vector<void*> made;
    // The index stays below 600, so the sizes run from 16 to 615 bytes.
    for (int i = 0; i < 600; ++i) made.push_back(enet_malloc(static_cast<size_t>(16 + i % 2000)));
    std::thread([&] {
        for (void* block : made) enet_free(block); // let go of on another thread than made on
        std::vector<void*> own;
        for (int i = 0; i < 100; ++i) own.push_back(enet_malloc(200));
        for (void* block : own) enet_free(block);
    }).join();
    void* after = enet_malloc(200);
    ASSERT_NE(after, nullptr);
    enet_free(after);
}

#if defined(__SANITIZE_ADDRESS__)
TEST_F(EnetBlocks, AUseOfAKeptBlockIsStillCaughtByTheSanitiser) {
    // This style runs the test program anew for the death test instead of only forking, which
    // matters once threads have been used.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_DEATH(
        {
            auto* block = static_cast<volatile char*>(enet_malloc(100));
            enet_free(const_cast<char*>(block));
            block[8] = 1;
        },
        "use-after-poison");
}
#endif
