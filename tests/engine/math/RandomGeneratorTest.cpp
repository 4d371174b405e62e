/*
 * Checks the seeded generator for repeatable sequences, half-open ranges and rejected arguments.
 * Seeds are fixed, so the statistical checks give the same outcome on every run.
 */
#include "engine/base/Exceptions.h"
#include "engine/math/RandomGenerator.h"

#include <gtest/gtest.h>

#include <array>
#include <set>

using namespace engine;

TEST(RandomGenerator, TheSameSeedGivesTheSameSequenceAndOtherSeedsDiffer) {
    RandomGenerator a(42), b(42), c(43);
    bool differs = false;
    for (int i = 0; i < 100; ++i) {
        int x = a.Next();
        EXPECT_EQ(x, b.Next());
        // Two seeds may agree on a single draw by chance, so one difference in 100 draws is
        // enough.
        differs = differs || x != c.Next();
    }
    EXPECT_TRUE(differs);
}

TEST(RandomGenerator, DrawsStayInTheirRangesAndReachBothEnds) {
    RandomGenerator r(7);
    std::set<int> seen;
    double low = 1, high = 0;
    for (int i = 0; i < 4000; ++i) {
        int k = r.Next(-2, 3);
        ASSERT_GE(k, -2);
        ASSERT_LT(k, 3);
        seen.insert(k);
        ASSERT_LT(r.Next(4), 4);
        ASSERT_GE(r.Next(), 0);
        double d = r.NextDouble();
        ASSERT_GE(d, 0.0);
        ASSERT_LT(d, 1.0);
        low = std::min(low, d);
        high = std::max(high, d);
        float f = r.NextSingle();
        // A double just below 1 can round up to 1.0f when narrowed, so the upper bound is checked
        // for floats separately.
        ASSERT_TRUE(f >= 0.0f && f < 1.0f);
    }
    EXPECT_EQ(seen, (std::set<int>{-2, -1, 0, 1, 2}));
    EXPECT_LT(low, 0.01);
    EXPECT_GT(high, 0.99);
    // An empty range returns its lower bound; only a reversed or negative one throws, as the next
    // test shows.
    EXPECT_EQ(r.Next(5, 5), 5);
    EXPECT_EQ(r.Next(0), 0);
    // The full int range does not overflow.
    int wide = r.Next(INT32_MIN, INT32_MAX);
    EXPECT_LT(wide, INT32_MAX);
}

TEST(RandomGenerator, BadRangesRaise) {
    RandomGenerator r(1);
    EXPECT_THROW(r.Next(-1), ArgumentOutOfRangeException);
    EXPECT_THROW(r.Next(3, 2), ArgumentOutOfRangeException);
    // Thirteen is not a multiple of 4 or 8, so filling by whole words leaves a tail. The array
    // starts as zeros, so an untouched buffer would hold one distinct value and fail.
    std::array<std::uint8_t, 13> bytes{};
    r.NextBytes(bytes);
    EXPECT_NE(std::set<std::uint8_t>(bytes.begin(), bytes.end()).size(), 1u);
}
