/*
 * Fixes the results of small numeric, vector, bit and physics helpers, mostly at the edges of
 * their input: reversed or empty ranges, not-a-number, the sign bit and positions out of range.
 * The table tests are pure arithmetic and need no world. The PhysicsHelpers tests use real game
 * objects, layer names and a local session, because their results depend on transforms, frames and
 * ticks.
 */
#include "game/utilities/Helpers.h"
#include "game/utilities/MathUtils.h"
#include "game/utilities/VectorExtensions.h"
#include "tests/support/LocalSession.h"
#include "tests/support/game/GameKit.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <limits>

using namespace engine;
using namespace engine::physics;
using Helpers::Bits::BitUtil;
using engine::LayerMask;

TEST(MathUtilsTable, RangeMappingsAndClamps) {
    struct Row {
        float got, want;
    };
    // The plain mapping runs past its target: 15 in 0 to 10 is 1.5 of the way, so 100 to 200 gives
    // 250, and the clamped form stops at 200. Targets may run backwards, as in 1 to 0. The power
    // is applied to the fraction, so 0.5 squared is 0.25 and gives 2.5 out of 10. ReverseSafeClamp
    // takes its bounds in either order.
    const Row rows[] = {
        {Orvane::Utilities::MathUtils::MapToRange(5, 0, 10, 100, 200), 150},
        {Orvane::Utilities::MathUtils::MapToRange(15, 0, 10, 100, 200), 250},
        {Orvane::Utilities::MathUtils::MapToRangeClamped(15, 0, 10, 100, 200), 200},
        {Orvane::Utilities::MathUtils::MapToRangeClamped(15, 0, 10, 1, 0), 0},
        {Orvane::Utilities::MathUtils::MapToRangeClamped(-5, 0, 10, 1, 0), 1},
        {Orvane::Utilities::MathUtils::MapToRangePower(0.5f, 2, 0, 1, 0, 10), 2.5f},
        {Orvane::Utilities::MathUtils::MapToRangePowerClamped(0.5f, 2, 0, 1, 0, 10), 2.5f},
        {Orvane::Utilities::MathUtils::MapToRangePowerClamped(2.0f, 2, 0, 1, 0, 10), 10},
        {Orvane::Utilities::MathUtils::ReverseSafeClamp(5, 3, 3), 3},
        {Orvane::Utilities::MathUtils::ReverseSafeClamp(0.5f, 1, 0), 0.5f},
        {Orvane::Utilities::MathUtils::ReverseSafeClamp(-2, 1, 0), 0},
        {Orvane::Utilities::MathUtils::ReverseSafeClamp(7, 1, 0), 1},
        {Orvane::Utilities::ExtensionFloat::Remap(5, 0, 10, 100, 200), 150},
        {Orvane::Utilities::ExtensionFloat::Jiggle(2.5f), 3.5f},
    };
    for (size_t i = 0; i < std::size(rows); ++i) EXPECT_FLOAT_EQ(rows[i].got, rows[i].want) << "row " << i;
}

TEST(MathUtilsTable, ZeroWidthSourcesAreNotGuarded) {
    // An infinity clamps to the nearer bound; not-a-number passes through.
    EXPECT_FLOAT_EQ(Orvane::Utilities::MathUtils::MapToRangeClamped(5, 3, 3, 0, 1), 1);
    // Zero offset over zero width is not-a-number, and since comparisons with it are false, the
    // clamp cannot catch it. Callers whose source range can be empty have to check first.
    EXPECT_TRUE(std::isnan(Orvane::Utilities::MathUtils::MapToRangeClamped(3, 3, 3, 0, 1)));
    EXPECT_TRUE(std::isnan(Orvane::Utilities::MathUtils::ReverseSafeClamp(std::nanf(""), 0, 1)));
}

TEST(MathUtilsTable, WrapAndApproximateComparisons) {
    // The result stays within 0 to length - 1 even for negative input, where the % operator alone
    // would give -1.
    EXPECT_EQ(Orvane::Utilities::MathUtils::Wrap(-1, 4), 3);
    EXPECT_EQ(Orvane::Utilities::MathUtils::Wrap(5, 4), 1);
    // A length of zero has no valid index and would divide by zero, so the answer is fixed at 0.
    EXPECT_EQ(Orvane::Utilities::MathUtils::Wrap(7, 0), 0);
    EXPECT_EQ(Orvane::Utilities::MathUtils::Wrap(-8, 4), 0);
    // INT_MIN % -1 is undefined in C++ because the quotient overflows, so this pair needs an
    // answer of its own.
    EXPECT_EQ(Orvane::Utilities::MathUtils::Wrap(INT_MIN, -1), 0);
    // The tolerance is inclusive: a difference of exactly 0.5 still passes.
    EXPECT_TRUE(Orvane::Utilities::ExtensionFloat::FastApproximatelyTo(1, 1.5f, 0.5f));
    EXPECT_FALSE(Orvane::Utilities::ExtensionFloat::FastApproximatelyTo(1, 1.6f, 0.5f));
    EXPECT_FALSE(Orvane::Utilities::ExtensionFloat::FastApproximatelyTo(std::nanf(""), 1, 10));
    // One axis outside the tolerance is enough to fail, here z with a difference of 0.2.
    EXPECT_FALSE(Orvane::Utilities::ExtensionVectors::FastTheSame(Vector3(1, 2, 3), Vector3(1, 2, 3.2f), 0.1f));
    EXPECT_TRUE(Orvane::Utilities::ExtensionVectors::FastTheSame(Vector3(1, 2, 3), Vector3(1.05f, 2, 2.95f), 0.1f));
    EXPECT_FALSE(Orvane::Utilities::ExtensionVectors::FastTheSame(Vector2(0, 0), Vector2(0, 0.5f), 0.1f));
    // Height is ignored, so only the offsets 3 and 4 count and give 5.
    EXPECT_FLOAT_EQ(Orvane::Utilities::Vector3Extensions::Distance2D(Vector3(0, 100, 0), Vector3(3, -7, 4)), 5);
}

TEST(BitUtilTable, OverrideBitSetsAndClearsAndRejectsPositionsOutside) {
    // 10 is binary 1010; clearing bit 1 leaves 1000, which is 8.
    EXPECT_EQ(BitUtil::OverrideBit(10, 1, false), 8);
    EXPECT_EQ(BitUtil::OverrideBit(8, 1, true), 10);
    EXPECT_EQ(BitUtil::OverrideBit(8, 1, false), 8);
    // Bit 31 is the sign bit: setting it alone gives the smallest int, and clearing it in -1 gives
    // the largest.
    EXPECT_EQ(BitUtil::OverrideBit(0, 31, true), std::numeric_limits<int>::min());
    EXPECT_EQ(BitUtil::OverrideBit(-1, 31, false), std::numeric_limits<int>::max());
    // Shifting a 32-bit int by 32 or by -1 is undefined, so both positions are rejected with an
    // exception.
    EXPECT_THROW(BitUtil::OverrideBit(0, 32, true), engine::Exception);
    EXPECT_THROW(BitUtil::OverrideBit(0, -1, true), engine::Exception);
}

class PhysicsHelpers : public testkit::GameWorldFixture {};

TEST_F(PhysicsHelpers, LayerFlagsByName) {
    // Layer 8 stands for the mask bit 1 << 8, which is 256. The starting mask of 1 is layer 0,
    // cleared below under the name Default.
    LayerMask::SetLayerName(8, "Player");
    LayerMask mask{1};
    mask = BitUtil::Flag(mask, "Player", true);
    EXPECT_EQ(mask.value, 1 | 256);
    mask = BitUtil::Flag(mask, "Default", false);
    EXPECT_EQ(mask.value, 256);
    EXPECT_THROW(BitUtil::Flag(mask, "Nowhere", true), engine::Exception);
}

TEST_F(PhysicsHelpers, CapsuleEndPointsFollowAxisAndTransform) {
    auto* go = GameObject::Create("capsule");
    auto* capsule = go->AddComponent<CapsuleCollider>();
    capsule->SetHeight(2);
    capsule->SetRadius(0.5f);
    // The points are the centres of the round ends, not the tips: half the height minus the
    // radius, 1 - 0.5, puts them 0.5 from the centre along y.
    auto [top, bottom] = Helpers::Physics::PhysicsUtil::GetPoints(*capsule);
    EXPECT_TRUE(Orvane::Utilities::ExtensionVectors::FastTheSame(top, Vector3(0, 0.5f, 0), 1e-6f));
    EXPECT_TRUE(Orvane::Utilities::ExtensionVectors::FastTheSame(bottom, Vector3(0, -0.5f, 0), 1e-6f));

    capsule->SetDirection(2);
    capsule->SetCenter(Vector3(0, 1, 0));
    go->transform()->SetPosition(Vector3(10, 0, 0));
    go->transform()->SetLocalScale(Vector3(2, 2, 2));
    go->transform()->SetRotation(Quaternion::Euler(0, 90, 0));
    // The centre's y of 1 is doubled by the scale and untouched by a turn about y, which gives 2.
    // The position then adds 10 to x.
    std::tie(top, bottom) = Helpers::Physics::PhysicsUtil::GetPoints(*capsule);
    // Local z of 0.5 becomes world x of +1 (rotated 90 degrees about y, scaled twice).
    EXPECT_TRUE(Orvane::Utilities::ExtensionVectors::FastTheSame(top, Vector3(11, 2, 0), 1e-5f));
    EXPECT_TRUE(Orvane::Utilities::ExtensionVectors::FastTheSame(bottom, Vector3(9, 2, 0), 1e-5f));

    // The collider itself refuses a fourth axis, so the end points never see one.
    EXPECT_THROW(capsule->SetDirection(3), engine::ArgumentOutOfRangeException);
    // A refused value leaves the earlier direction in place.
    EXPECT_EQ(capsule->direction(), 2);
}

TEST_F(PhysicsHelpers, DestroyAllChildrenTakesEffectAtTheEndOfTheFrame) {
    auto* root = GameObject::Create("root");
    for (const char* name : {"a", "b", "c"}) GameObject::Create(name)->transform()->SetParent(root->transform());
    auto* grandchild = GameObject::Create("deep");
    // The extra level shows that whole subtrees go, not just the direct children.
    grandchild->transform()->SetParent(root->transform()->GetChild(0));
    Helpers::Common::CommonUtil::DestroyAllChildren(*root->transform());
    // The children still count until the frame ends, so code that refills the parent at once will
    // see old and new ones together.
    EXPECT_EQ(root->transform()->childCount(), 3);
    Frame();
    EXPECT_EQ(root->transform()->childCount(), 0);
    EXPECT_EQ(GameObject::Find("deep"), nullptr);
    EXPECT_TRUE(root->IsAlive());
}

TEST_F(PhysicsHelpers, InterpolationWindowIsTheLastTickAndTheFractionOfTheNext) {
    testkit::LocalSession session(32);
    int from = -1, to = -1;
    float alpha = -1;
    Orvane::Utilities::ReflectionUtility::GetInterpolationData(session.runner(), from, to, alpha);
    // Before the first tick there is no earlier one to blend from, so both ends are 0.
    EXPECT_EQ(std::tie(from, to), std::make_tuple(0, 0));
    EXPECT_EQ(alpha, 0.0f);
    // Frames of one and a half ticks.
    Frame(1.5f / 32);
    Orvane::Utilities::ReflectionUtility::GetInterpolationData(session.runner(), from, to, alpha);
    // One and a half ticks have passed: tick 1 is the last whole one, and the remaining half
    // becomes alpha.
    EXPECT_EQ(std::tie(from, to), std::make_tuple(0, 1));
    EXPECT_FLOAT_EQ(alpha, 0.5f);
    Frame(1.5f / 32);
    Orvane::Utilities::ReflectionUtility::GetInterpolationData(session.runner(), from, to, alpha);
    // Three ticks in total leave no remainder, so the window ends at tick 3 with alpha near 0.
    // Adding up frame times can leave a tiny error, hence the tolerance.
    EXPECT_EQ(std::tie(from, to), std::make_tuple(2, 3));
    EXPECT_NEAR(alpha, 0.0f, 1e-5f);
}
