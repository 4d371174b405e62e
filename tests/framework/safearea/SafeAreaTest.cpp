/*
 * Checks how the safe-area components turn the screen's safe rectangle into anchors, pivot, scale
 * and size. A typical test sets the screen and a canvas of equal size, adds a component to an
 * element below the canvas, runs a layout pass and reads the RectTransform back. Expected anchors
 * are fractions of the screen width, so an inset of 200 on 2000 pixels is 0.1. Most layouts are
 * forced at once; the relative size test instead lets frames detect the change.
 */
#include "engine/core/GameObject.h"
#include "engine/render/Screen.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/LayoutRebuilder.h"
#include "engine/ui/RectTransform.h"
#include "framework/safearea/SafeArea.h"
#include "tests/support/WorldFixture.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using namespace engine;
using namespace engine::ui;
using namespace KestrumGames::UI::Common;

class SafeAreaTest : public testkit::WorldFixture {
protected:
    void SetScreen(int width, int height, Rect safeArea) {
        render::Screen::Set({width, height, 96.0f, safeArea});
        // Keeps one canvas unit equal to one pixel, so expectations can use screen numbers
        // directly as parent sizes.
        canvasRect->SetSizeDelta(Vector2(static_cast<float>(width), static_cast<float>(height)));
    }
    RectTransform* Element(const char* name, RectTransform* parent = nullptr) {
        return RectTransform::Create(name, parent ? parent : canvasRect);
    }
    // Built in a member initialiser, which runs after the WorldFixture base is constructed and
    // before the test body.
    RectTransform* canvasRect = [] {
        auto* rt = RectTransform::Create("Canvas");
        rt->gameObject()->AddComponent<Canvas>();
        return rt;
    }();
};

TEST_F(SafeAreaTest, NarrowsToTheWidestSupportedAspectRatioCentred) {
    // At height 1080 the 21:9 limit is 2520 wide. A width of 2800 has 280 too many, and half of
    // that, 140, becomes the left offset.
    const struct {
        int width;
        Rect expected;
    } cases[] = {
        {2400, Rect(0, 0, 2400, 1080)}, // 2.22: unchanged
        {2520, Rect(0, 0, 2520, 1080)}, // exactly 21:9: unchanged
        {2800, Rect(140, 0, 2520, 1080)},
    };
    for (const auto& c : cases) {
        SetScreen(c.width, 1080, Rect(0, 0, static_cast<float>(c.width), 1080));
        Rect s = SafeAreaUtility::GetSafeArea();
        EXPECT_NEAR(s.x, c.expected.x, 0.01f) << c.width;
        EXPECT_NEAR(s.width, c.expected.width, 0.01f) << c.width;
        EXPECT_EQ(s.height, 1080.0f);
    }
    // The cache follows the platform's rectangle, also back to an earlier one.
    SetScreen(2400, 1080, Rect(0, 0, 2400, 1080));
    EXPECT_EQ(SafeAreaUtility::GetSafeArea().width, 2400.0f);
}

TEST_F(SafeAreaTest, MarginSetterCoversTheUnsafeStrip) {
    // The screen is 2:1, below the 21:9 limit, so no narrowing mixes with the inset. The right
    // inset is 0, which collapses an unmirrored right strip to zero width at anchor 1. With
    // mirroring it borrows the left 100 pixels and starts at 0.95. The left strip already has the
    // larger inset, so mirroring leaves it alone.
    SetScreen(2000, 1000, Rect(100, 0, 1900, 1000)); // 100-pixel left inset only
    const struct {
        bool mirror;
        SafeAreaMarginRectSetter::MarginLocation location;
        float minX, maxX;
    } cases[] = {
        {true, SafeAreaMarginRectSetter::MarginLocation::Right, 1 - 100.0f / 2000, 1},
        {false, SafeAreaMarginRectSetter::MarginLocation::Right, 1, 1},
        {false, SafeAreaMarginRectSetter::MarginLocation::Left, 0, 100.0f / 2000},
        {true, SafeAreaMarginRectSetter::MarginLocation::Left, 0, 100.0f / 2000},
    };
    for (const auto& c : cases) {
        // A new element per case, so anchors written by the previous case can't satisfy this one.
        auto* rt = Element("Margin");
        auto* setter = rt->gameObject()->AddComponent<SafeAreaMarginRectSetter>();
        setter->mirrorSafeArea = c.mirror;
        setter->marginLocation = c.location;
        LayoutRebuilder::ForceRebuildLayoutImmediate(rt);
        EXPECT_NEAR(rt->anchorMin().x, c.minX, 1e-5f);
        EXPECT_NEAR(rt->anchorMax().x, c.maxX, 1e-5f);
        EXPECT_EQ(rt->anchorMin().y, 0.0f);
        EXPECT_EQ(rt->anchorMax().y, 1.0f);
    }
}

TEST_F(SafeAreaTest, HorizontalGroupSplitsTheBandAndLetsTheOuterColumnsEscape) {
    SetScreen(2000, 1000, Rect(200, 0, 1500, 1000)); // band 0.1 .. 0.85
    auto* groupRect = Element("Group");
    // The columns exist before the group is added, because the group already looks at its children
    // then: the childless test gets its warning without any layout pass.
    RectTransform* cols[] = {Element("A", groupRect), Element("B", groupRect), Element("C", groupRect)};
    auto* group = groupRect->gameObject()->AddComponent<SafeAreaHorizontalGroup>();
    group->leftSideEscapesSafeArea = true;
    group->rightSideEscapesSafeArea = true;
    ASSERT_EQ(group->subcontainerRects().size(), 3u);
    LayoutRebuilder::ForceRebuildLayoutImmediate(groupRect);
    // The band is 0.75 wide, so each column gets 0.25 and the borders fall at 0.1, 0.35, 0.6 and
    // 0.85. Escaping moves just the two outer edges, to 0 and 1; the inner borders stay where the
    // band put them.
    EXPECT_NEAR(cols[0]->anchorMin().x, 0.0f, 1e-5f);
    EXPECT_NEAR(cols[0]->anchorMax().x, 0.35f, 1e-5f);
    EXPECT_NEAR(cols[1]->anchorMin().x, 0.35f, 1e-5f);
    EXPECT_NEAR(cols[1]->anchorMax().x, 0.6f, 1e-5f);
    EXPECT_NEAR(cols[2]->anchorMin().x, 0.6f, 1e-5f);
    EXPECT_NEAR(cols[2]->anchorMax().x, 1.0f, 1e-5f);
    EXPECT_EQ(cols[1]->anchorMax().y, 1.0f);
    // The group itself spans the full width, which makes its children's anchors equal to screen
    // fractions.
    EXPECT_EQ(groupRect->anchorMin().x, 0.0f);
    EXPECT_EQ(groupRect->anchorMax().x, 1.0f);

    // Mirrored: both sides take the larger inset (300), three equal columns in 0.15 .. 0.85.
    group->mirrorSafeArea = true;
    // With escaping left on, the outer edges would sit at 0 and 1 and hide the mirrored band.
    group->leftSideEscapesSafeArea = false;
    group->rightSideEscapesSafeArea = false;
    LayoutRebuilder::ForceRebuildLayoutImmediate(groupRect);
    EXPECT_NEAR(cols[0]->anchorMin().x, 0.15f, 1e-5f);
    EXPECT_NEAR(cols[2]->anchorMax().x, 0.85f, 1e-5f);
}

TEST_F(SafeAreaTest, HorizontalGroupWithoutChildrenWarnsAndLaysOutNothing) {
    auto* groupRect = Element("Lonely");
    groupRect->gameObject()->AddComponent<SafeAreaHorizontalGroup>();
    auto warnings = log.Messages(LogType::Warning);
    // An assertion, because the next line indexes the list.
    ASSERT_EQ(warnings.size(), 1u);
    EXPECT_EQ(warnings[0], "SafeAreaHorizontalGroup: \"Lonely\" has no children!");
    // A rebuild with no columns to share the band among must still complete.
    LayoutRebuilder::ForceRebuildLayoutImmediate(groupRect);
    EXPECT_EQ(groupRect->anchorMax().x, 1.0f);
}

TEST_F(SafeAreaTest, RectSetterScalesTheFullWidthElementIntoTheBand) {
    SetScreen(2400, 1000, Rect(300, 0, 2000, 1000));
    auto* rt = Element("Panel");
    // These horizontal anchors and the width of 50 are there to be overwritten: the setter works
    // on a full-width element.
    rt->SetAnchorMin(Vector2(0.2f, 0.5f));
    rt->SetAnchorMax(Vector2(0.4f, 0.5f));
    rt->SetSizeDelta(Vector2(50, 80));
    auto* setter = rt->gameObject()->AddComponent<SafeAreaRectSetter>();
    setter->top = 10;
    setter->bottom = 30;
    LayoutRebuilder::ForceRebuildLayoutImmediate(rt);
    // The scale is 2000 / 2400 and applies to both axes, which keeps proportions.
    EXPECT_NEAR(rt->transform()->localScale().x, 0.8333333f, 1e-5f);
    EXPECT_NEAR(rt->transform()->localScale().y, 0.8333333f, 1e-5f);
    // The insets are 300 left and 100 right, so the pivot is 300 / 400. Shrinking by 400 around it
    // moves the left edge in by 0.75 * 400 = 300, exactly onto the band.
    EXPECT_NEAR(rt->pivot().x, 0.75f, 1e-5f);
    EXPECT_EQ(rt->anchorMin().x, 0.0f);
    EXPECT_EQ(rt->anchorMax().x, 1.0f);
    EXPECT_EQ(rt->sizeDelta(), Vector2(0, 80)); // equal anchor y: the vertical pass does nothing
    EXPECT_EQ(rt->anchoredPosition().y, 0.0f);

    // Stretched vertically: centred between the margins, sized against the parent's height.
    rt->SetAnchorMin(Vector2(0, 0));
    rt->SetAnchorMax(Vector2(1, 1));
    LayoutRebuilder::ForceRebuildLayoutImmediate(rt);
    const float k = 2000.0f / 2400.0f;
    // Half the difference of the margins: (30 - 10) / 2 = 10 upwards.
    EXPECT_NEAR(rt->anchoredPosition().y, 10.0f, 1e-4f);
    // The first part is 200, the growth that undoes the scale, since 1200 * 0.8333 = 1000. The
    // margin part takes off 33.33, leaving about 166.67.
    EXPECT_NEAR(rt->sizeDelta().y, (1000 - 1000 * k) / k - k * 40, 1e-3f);
    EXPECT_EQ(rt->pivot().y, 0.5f);

    // A zero scale y skips the size write instead of writing a non-number.
    rt->transform()->SetLocalScale(Vector3(0.5f, 0, 1));
    // Called directly because the horizontal pass sets the scale, so a full rebuild would replace
    // the zero before the vertical pass divides by it.
    setter->SetLayoutVertical();
    EXPECT_TRUE(std::isfinite(rt->sizeDelta().y));
}

TEST_F(SafeAreaTest, RelativeSizeSetterFollowsTheBandWidth) {
    SetScreen(2000, 1000, Rect(0, 0, 1600, 1000));
    auto* rt = Element("Sized");
    rt->SetSizeDelta(Vector2(7, 9));
    auto* setter = rt->gameObject()->AddComponent<SafeAreaRelativeSizeSetter>();
    // The band is 1600 / 2000 = 0.8 of the screen, giving 500 * 0.8 = 400 and 300 * 0.8 = 240. The
    // height follows the width ratio too; the safe height is the full 1000 and would have left
    // 300.
    setter->unscaledWidth = 500;
    setter->unscaledHeight = 300;

    // Both scalings off: no rebuild asked, nothing written.
    LayoutRebuilder::RebuildPending();
    // The queue was emptied just above, so the pending count speaks of this change and not of
    // requests left from creating the element.
    render::Screen::SetSafeArea(Rect(0, 0, 1500, 1000));
    Frame();
    EXPECT_EQ(LayoutRebuilder::PendingCount(), 0);
    EXPECT_EQ(rt->sizeDelta(), Vector2(7, 9));

    setter->enableWidthScaling = true;
    setter->enableHeightScaling = true;
    // Moves the width from 1500 back to 1600, so there is a change for the setter to notice now
    // that scaling is on.
    render::Screen::SetSafeArea(Rect(0, 0, 1600, 1000));
    Frame(); // change seen, rebuild asked, laid out at the frame's layout pass
    Frame();
    EXPECT_NEAR(rt->sizeDelta().x, 400.0f, 1e-3f);
    EXPECT_NEAR(rt->sizeDelta().y, 240.0f, 1e-3f);
}

} // namespace
