/*
 * Checks the lookup between layer numbers, layer names and bit masks. The names live in static
 * state behind LayerMask, so the fixture resets them before and after a test to keep one test's
 * names out of the next. The first test follows accepted names through lookups and masks, the
 * second follows refused ones.
 */
#include "engine/base/Exceptions.h"
#include "engine/assets/LayerMask.h"

#include <gtest/gtest.h>

using namespace engine;

namespace {
class LayerMaskTest : public ::testing::Test {
protected:
    void SetUp() override { LayerMask::ResetLayerNames(); }
    void TearDown() override { LayerMask::ResetLayerNames(); }
};
} // namespace

TEST_F(LayerMaskTest, NamesResolveToIndicesAndMasks) {
    LayerMask::SetLayerName(8, "Interactable");
    LayerMask::SetLayerName(31, "Hidden");
    EXPECT_EQ(LayerMask::NameToLayer("Default"), 0);
    EXPECT_EQ(LayerMask::NameToLayer("Ignore Raycast"), 2);
    EXPECT_EQ(LayerMask::NameToLayer("Interactable"), 8);
    EXPECT_EQ(LayerMask::NameToLayer("Hidden"), 31);
    // An unknown or empty name gives -1 instead of throwing, and GetMask below skips such a name.
    EXPECT_EQ(LayerMask::NameToLayer("Nowhere"), -1);
    EXPECT_EQ(LayerMask::NameToLayer(""), -1);
    EXPECT_EQ(LayerMask::LayerToName(8), "Interactable");
    EXPECT_EQ(LayerMask::LayerToName(9), "");
    // The top bit is a valid layer: the mask is negative as an int.
    EXPECT_EQ(LayerMask::GetMask("Interactable", "Hidden", "Nowhere"), static_cast<int>((1u << 8) | (1u << 31)));
    EXPECT_TRUE(LayerMask(LayerMask::GetMask("Hidden")).Contains(31));
    EXPECT_FALSE(LayerMask(LayerMask::GetMask("Hidden")).Contains(8));
}

TEST_F(LayerMaskTest, BadNamingIsRefusedAndChangesNothing) {
    LayerMask::SetLayerName(8, "Player");
    EXPECT_THROW(LayerMask::SetLayerName(2, "Mine"), ArgumentException);
    // A name belongs to one layer at a time: 8 already holds "Player", so 9 is refused and stays
    // unnamed.
    EXPECT_THROW(LayerMask::SetLayerName(9, "Player"), ArgumentException);
    EXPECT_THROW(LayerMask::SetLayerName(32, "Far"), ArgumentOutOfRangeException);
    EXPECT_THROW(LayerMask::LayerToName(-1), ArgumentOutOfRangeException);
    EXPECT_EQ(LayerMask::LayerToName(2), "Ignore Raycast");
    EXPECT_EQ(LayerMask::NameToLayer("Player"), 8);
    EXPECT_EQ(LayerMask::LayerToName(9), "");
}
