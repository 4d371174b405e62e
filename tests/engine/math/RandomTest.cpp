/*
 * Checks the static random functions, whose state belongs to whichever world store is currently in
 * scope. Tests open a scope on a store, seed it and draw; changing the scope changes the sequence
 * being advanced. Integer ranges exclude their top, while float ranges include both ends.
 */
#include "engine/base/Exceptions.h"
#include "engine/math/Random.h"
#include "engine/base/WorldLocal.h"

#include <gtest/gtest.h>

#include <climits>
#include <set>
#include <vector>

using namespace engine;

namespace {
// Each test draws from its own world so it neither sees nor disturbs other tests.
class RandomTest : public ::testing::Test {
protected:
    WorldLocalStore world;
    // Declared after the store so that it is destroyed first, while the store it points to still
    // exists.
    WorldStoreScope scope{&world};
};

std::vector<int> Draws(int count) {
    std::vector<int> out;
    for (int i = 0; i < count; ++i) out.push_back(Random::Range(0, 1000000));
    return out;
}
} // namespace

TEST_F(RandomTest, IntRangeExcludesTopAndReachesEveryValue) {
    Random::InitState(1);
    std::set<int> seen;
    for (int i = 0; i < 2000; ++i) {
        int v = Random::Range(-3, 4);
        ASSERT_GE(v, -3);
        ASSERT_LT(v, 4);
        seen.insert(v);
    }
    EXPECT_EQ(seen.size(), 7u);
    EXPECT_EQ(Random::Range(5, 5), 5);
    // A reversed integer range gives its first bound here, whereas the float version in the next
    // test draws between the two bounds.
    EXPECT_EQ(Random::Range(5, 2), 5);
    for (int i = 0; i < 200; ++i) {
        // The span of 4294967295 does not fit in a signed int, so computing it as one would
        // overflow.
        int v = Random::Range(INT_MIN, INT_MAX);
        ASSERT_LT(v, INT_MAX);
    }
}

TEST_F(RandomTest, FloatRangeAndValueIncludeBothEnds) {
    Random::InitState(2);
    for (int i = 0; i < 2000; ++i) {
        float v = Random::value();
        ASSERT_GE(v, 0.0f);
        ASSERT_LE(v, 1.0f);
        float r = Random::Range(-2.5f, 7.0f);
        ASSERT_GE(r, -2.5f);
        ASSERT_LE(r, 7.0f);
        float inverted = Random::Range(3.0f, 1.0f);
        ASSERT_GE(inverted, 1.0f);
        ASSERT_LE(inverted, 3.0f);
    }
    // The ends are reachable: states whose next raw output has all 23 low bits clear / set.
    Random::SetState(RandomState(0, 1, 1, 0));
    EXPECT_EQ(Random::Range(10.0f, 20.0f), 10.0f);
    // 0x7FFFF0 ^ (0x7FFFF0 >> 19) is 0x7FFFF0 ^ 0xF = 0x7FFFFF, which has all 23 low bits set. The
    // ones in the middle keep the state in the lower-end case above from being all zero, which
    // SetState refuses.
    Random::SetState(RandomState(0, 1, 1, 0x7FFFF0));
    EXPECT_EQ(Random::Range(10.0f, 20.0f), 20.0f);
    // Set again because the draw above moved the state on.
    Random::SetState(RandomState(0, 1, 1, 0x7FFFF0));
    EXPECT_EQ(Random::value(), 1.0f);
}

TEST_F(RandomTest, GeometricDraws) {
    Random::InitState(3);
    for (int i = 0; i < 500; ++i) {
        ASSERT_LE(Random::insideUnitSphere().sqrMagnitude(), 1.0f);
        ASSERT_LE(Random::insideUnitCircle().sqrMagnitude(), 1.0f);
        ASSERT_NEAR(Random::onUnitSphere().magnitude(), 1.0f, 1e-5f);
        Quaternion q = Random::rotation();
        ASSERT_NEAR(Quaternion::Dot(q, q), 1.0f, 1e-5f);
        // Hue varies while saturation is 1 and value 0.5, so the largest component must equal 0.5
        // for any hue.
        Color c = Random::ColorHSV(0, 1, 1, 1, 0.5f, 0.5f);
        ASSERT_NEAR(c.maxColorComponent(), 0.5f, 1e-6f);
        ASSERT_EQ(c.a, 1.0f);
    }
}

TEST(Random, SameSeedSameSequenceAndWorldsAreIndependent) {
    // The draws interleave as 5 from a, 3 from b, 2 from a and 4 from b. Both worlds end with
    // seven numbers from seed 42, and these match only if neither advanced the other.
    WorldLocalStore a, b, c;
    std::vector<int> fromA, fromB;
    {
        WorldStoreScope s(&a);
        Random::InitState(42);
        fromA = Draws(5);
    }
    {
        WorldStoreScope s(&b);
        Random::InitState(42);
        fromB = Draws(3);
    }
    {
        // Drawing in b did not advance a.
        WorldStoreScope s(&a);
        auto more = Draws(2);
        fromA.insert(fromA.end(), more.begin(), more.end());
    }
    {
        WorldStoreScope s(&b);
        auto more = Draws(4);
        fromB.insert(fromB.end(), more.begin(), more.end());
    }
    fromB.resize(7);
    ASSERT_EQ(fromA.size(), 7u);
    EXPECT_EQ(fromA, fromB);

    std::vector<int> fromC;
    {
        WorldStoreScope s(&c);
        Random::InitState(43);
        fromC = Draws(7);
    }
    EXPECT_NE(fromA, fromC);

    // Fresh stores start from the same default seed.
    WorldLocalStore d, e;
    std::vector<int> fromD, fromE;
    {
        WorldStoreScope s(&d);
        fromD = Draws(4);
    }
    {
        WorldStoreScope s(&e);
        fromE = Draws(4);
    }
    EXPECT_EQ(fromD, fromE);
}

TEST_F(RandomTest, StateCanBeSavedAndRestored) {
    Random::InitState(7);
    // One draw before saving puts the state in mid-sequence, so restoring it cannot be mistaken
    // for seeding again.
    Random::value();
    RandomState saved = Random::state();
    auto first = Draws(5);
    Random::SetState(saved);
    EXPECT_EQ(Draws(5), first);
    RandomState before = Random::state();
    EXPECT_THROW(Random::SetState(RandomState(0, 0, 0, 0)), ArgumentException);
    // The refused state must leave the current one untouched, so a caller that catches the
    // exception can go on drawing.
    EXPECT_EQ(Random::state(), before);
}
