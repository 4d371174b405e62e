/*
 * Checks four independent helpers: MD5 hashing with hex conversion, generation of unique names, a
 * seeded random sequence, and operations on the children of a transform. The first three are pure
 * value checks driven by tables. The transform tests need a running world, because they depend on
 * when destruction takes effect and on children being changed while they are visited.
 */
#include "framework/utilities/Utilities.h"

#include "engine/text/Parse.h"

#include "tests/support/WorldFixture.h"

#include <gtest/gtest.h>

#include <set>
#include <unordered_set>

using namespace KestrumGames::Common::Utility;

namespace {

std::vector<std::uint8_t> Bytes(std::string_view text) { return {text.begin(), text.end()}; }

// The published vectors include the empty input and an 80-character one, which is longer than
// MD5's 64-byte block and so needs more than one round of block processing.
TEST(HashUtilityTest, Md5OfTheRfc1321TestSuite) {
    struct Case {
        const char* input;
        const char* digest;
    };
    const Case suite[] = {
        {"", "d41d8cd98f00b204e9800998ecf8427e"},
        {"a", "0cc175b9c0f1b6a831c399e269772661"},
        {"abc", "900150983cd24fb0d6963f7d28e17f72"},
        {"message digest", "f96b697d7cb7938d525a2f31aaf161d0"},
        {"abcdefghijklmnopqrstuvwxyz", "c3fcd3d76192e4007dfb496cca67e13b"},
        {"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789", "d174ab98d277d9f5a5611c2c9f419d9f"},
        {"12345678901234567890123456789012345678901234567890123456789012345678901234567890",
         "57edf4a22be3c955ac49da2e2107b67a"},
    };
    for (const auto& c : suite) EXPECT_EQ(HashUtility::CreateHash(Bytes(c.input)), c.digest) << c.input;
}

// Output is lower-case, while input may be in either case. An odd digit at the end is dropped:
// "00AB1" yields 00 and AB, and the lone 1 is ignored. A character that is not a hex digit throws.
TEST(HashUtilityTest, HexTextAndBack) {
    EXPECT_EQ(HashUtility::HashBytesToString(std::vector<std::uint8_t>{0x00, 0xAB}), "00ab");
    EXPECT_EQ(HashUtility::HashBytesToString(std::vector<std::uint8_t>{}), "");
    EXPECT_EQ(HashUtility::HashStringToBytes("00AB1"), (std::vector<std::uint8_t>{0x00, 0xAB}));
    EXPECT_EQ(HashUtility::HashStringToBytes("fF"), (std::vector<std::uint8_t>{0xFF}));
    EXPECT_THROW(HashUtility::HashStringToBytes("0g"), engine::FormatException);
}

TEST(NameUtilityTest, CountsUpTheLastNumber) {
    struct Case {
        std::set<std::string> taken;
        std::string name, expected;
    };
    // A free name comes back unchanged. A taken name without a trailing number gets " (1)", and
    // one with a number is counted up from it: x9 skips x10 and x11 and ends at x12. The number is
    // rewritten as an integer, so Item007 loses its zeros and becomes Item8. Only the last number
    // counts, as a1b2 shows.
    const Case cases[] = {
        {{}, "Room", "Room"},
        {{"Room"}, "Room", "Room (1)"},
        {{"Room", "Room (1)"}, "Room", "Room (2)"},
        {{"Item7"}, "Item7", "Item8"},
        {{"Item007"}, "Item007", "Item8"},
        {{"a1b2"}, "a1b2", "a1b3"},
        {{"x9", "x10", "x11"}, "x9", "x12"},
    };
    for (const auto& c : cases) EXPECT_EQ(NameUtility::IncrementUniqueName(c.taken, c.name), c.expected) << c.name;

    // Slot5 is taken and the search starts at 6, so filling 6 to 1005 uses up exactly 1000
    // attempts. The message names the stem without its number.
    std::unordered_set<std::string> full{"Slot5"};
    for (int i = 6; i <= 1005; ++i) full.insert("Slot" + std::to_string(i));
    try {
        NameUtility::IncrementUniqueName(full, "Slot5");
        ADD_FAILURE() << "all 1000 numbers are taken";
    } catch (const engine::ArgumentException& e) {
        EXPECT_STREQ(e.what(), "Failed to generate unique name from Slot after 1000 attempts");
    }
    // 99999999999 does not fit in a 32-bit int (largest value 2147483647), so the number cannot be
    // parsed and the call throws instead of wrapping.
    EXPECT_THROW(NameUtility::IncrementUniqueName(std::set<std::string>{"n99999999999"}, "n99999999999"),
                 engine::OverflowException);
}

// The exact values are pinned because a given seed has to reproduce the same sequence; a change to
// the formula would show here.
TEST(DeterministicRandomTest, SineSequence) {
    DeterministicRandom random(0);
    std::vector<int> values;
    for (int i = 0; i < 5; ++i) values.push_back(random.Next(0, 10));
    EXPECT_EQ(values, (std::vector<int>{0, 7, 9, 2, 9}));
    // The seed is the whole state and goes up by one per call: 0 becomes 5 after five draws.
    EXPECT_EQ(random.seed, 5);

    DeterministicRandom a(42), b(42);
    for (int i = 0; i < 50; ++i) {
        int v = a.Next(5, 10);
        // The second argument is a count, not an upper bound: Next(5, 10) covers the ten values 5
        // to 14.
        EXPECT_TRUE(v >= 5 && v <= 14) << v;
        EXPECT_EQ(v, b.Next(5, 10));
    }
}

class TransformExtensionsTest : public testkit::WorldFixture {};

TEST_F(TransformExtensionsTest, DestroyAllChildrenDetachesAtOnceAndDestroysAtTheEndOfTheFrame) {
    auto* root = engine::GameObject::Create("root");
    // Ref handles can be asked whether their object is still alive, which a raw pointer could not
    // answer after the destruction.
    std::vector<engine::Ref<engine::GameObject>> children;
    for (int i = 0; i < 3; ++i) {
        auto* child = engine::GameObject::Create("child" + std::to_string(i));
        child->transform()->SetParent(root->transform());
        children.emplace_back(child);
    }
    auto* kept = engine::GameObject::Create("kept");
    kept->transform()->SetParent(root->transform());

    // Detaching at once lets the caller rely on childCount immediately, although the objects
    // themselves live until the frame ends.
    TransformExtensions::DestroyAllChildrenExcept(root->transform(), kept);
    EXPECT_EQ(root->transform()->childCount(), 1);
    for (auto& c : children) EXPECT_TRUE(c.IsAlive()) << "destroyed only at the end of the frame";
    Frame();
    for (auto& c : children) EXPECT_FALSE(c.IsAlive());

    TransformExtensions::DestroyAllChildren(root->transform());
    EXPECT_EQ(root->transform()->childCount(), 0);
    // A null parent is accepted and does nothing.
    TransformExtensions::DestroyAllChildren(nullptr);
}

TEST_F(TransformExtensionsTest, ForEachActiveChildUsesEachChildsOwnFlagAndASnapshot) {
    auto* root = engine::GameObject::Create("root");
    auto* on = engine::GameObject::Create("on");
    auto* off = engine::GameObject::Create("off", false);
    on->transform()->SetParent(root->transform());
    off->transform()->SetParent(root->transform());
    // With the root inactive no child is active in the hierarchy, yet "on" must still be visited:
    // the filter reads the child's own flag.
    root->SetActive(false);

    std::vector<std::string> visited;
    // The callback changes the very list being walked. Neither the new child nor "off", switched
    // on during the visit, is reached, because the selection was made before the first callback.
    TransformExtensions::ForEachActiveChild(root->transform(), [&](engine::Transform* t) {
        visited.push_back(t->gameObject()->name());
        engine::GameObject::Create("added")->transform()->SetParent(root->transform());
        off->SetActive(true);
    });
    EXPECT_EQ(visited, (std::vector<std::string>{"on"}));

    visited.clear();
    // The snapshot now holds on, off and added. Destroying off during the first visit leaves a
    // dead entry in it, which must be passed over rather than dereferenced.
    TransformExtensions::ForEachChild(root->transform(), [&](engine::Transform* t) {
        visited.push_back(t->gameObject()->name());
        if (visited.size() == 1) engine::Object::DestroyImmediate(off);
    });
    EXPECT_EQ(visited, (std::vector<std::string>{"on", "added"})) << "a child destroyed on the way is skipped";
}

} // namespace
