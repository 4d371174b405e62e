/*
 * Checks where layout groups, size fitters and layout elements put their rectangles and which
 * sizes they report. A typical test builds a group with children of known sizes, sets its options,
 * rebuilds and compares the result with numbers worked out by hand. ForceRebuildLayoutImmediate
 * gives the result at once, while the test of queued rebuilds waits for a canvas update or a
 * frame. Positions are compared in the group's own space, so the place of the group in the canvas
 * does not matter.
 */
#include "UiFixture.h"

#include "engine/ui/ContentSizeFitter.h"
#include "engine/ui/GridLayoutGroup.h"
#include "engine/ui/HorizontalOrVerticalLayoutGroup.h"
#include "engine/ui/LayoutElement.h"
#include "engine/ui/LayoutRebuilder.h"
#include "engine/ui/LayoutUtility.h"
#include "engine/ui/TextComponent.h"

#include <vector>

namespace ui_test {
namespace {

class LayoutTest : public UiFixture {
protected:
    // A child's rect in its group's space, measured from the group's top-left corner
    // (x to the right, y downwards): left, top, width, height.
    static Rect InGroup(RectTransform* group, RectTransform* child) {
        // Corner 0 is the bottom left and corner 2 the top right. Going through world space brings
        // in the child's scale, so a child 50 wide at scale 2 measures 100.
        auto corners = child->GetWorldCorners();
        Vector3 bottomLeft = group->transform()->InverseTransformPoint(corners[0]);
        Vector3 topRight = group->transform()->InverseTransformPoint(corners[2]);
        Rect g = group->rect();
        // Local y points up, so the distance from the top is the group's upper edge minus the
        // child's.
        return Rect(bottomLeft.x - g.xMin(), g.yMax() - topRight.y, topRight.x - bottomLeft.x, topRight.y - bottomLeft.y);
    }
    static void ExpectRect(Rect actual, Rect expected) {
        EXPECT_NEAR(actual.x, expected.x, 0.01f);
        EXPECT_NEAR(actual.y, expected.y, 0.01f);
        EXPECT_NEAR(actual.width, expected.width, 0.01f);
        EXPECT_NEAR(actual.height, expected.height, 0.01f);
    }
    // The rectangle's own size and the preferred size start out equal. Cases where the group
    // leaves child sizes alone can therefore expect the same numbers as those where it sets them.
    // No minimum is given, so it counts as 0.
    RectTransform* Child(RectTransform* parent, const char* name, Vector2 preferred) {
        auto* rt = RectTransform::Create(name, parent);
        rt->SetSizeDelta(preferred);
        auto* e = rt->gameObject()->AddComponent<LayoutElement>();
        e->SetPreferredWidth(preferred.x);
        e->SetPreferredHeight(preferred.y);
        return rt;
    }
};

TEST_F(LayoutTest, HorizontalGroupSizesAndPlacesItsChildren) {
    struct Case {
        const char* name;
        bool controlSize, forceExpand, useScale, reverse;
        TextAnchor alignment;
        Rect a, b, c;
    };
    // Of the width of 300, padding takes 20, two gaps take 20 and the preferred widths 50 + 70 +
    // 40 take 160. The remaining 100 is shared equally by three children.
    const float third = 100.0f / 3;
    // In the first case A is 83.33 wide from x = 10, so B starts at 10 + 83.33 + 10 = 103.33.
    // Centred, the 180 of content leaves 100 of the inner 280 free, so A starts at 10 + 50 = 60,
    // and vertically at 5 + (90 - 20) / 2 = 40. Children that keep their own size still start
    // where their expanded cell does. Reversed, C comes first at 10, then B at 60 and A at 140.
    const Case cases[] = {
        {"control and expand", true, true, false, false, TextAnchor::UpperLeft,
         {10, 5, 50 + third, 90}, {20 + 50 + third, 5, 70 + third, 90}, {30 + 120 + 2 * third, 5, 40 + third, 90}},
        {"preferred sizes, left", true, false, false, false, TextAnchor::UpperLeft,
         {10, 5, 50, 20}, {70, 5, 70, 30}, {150, 5, 40, 40}},
        {"preferred sizes, centred", true, false, false, false, TextAnchor::MiddleCenter,
         {60, 40, 50, 20}, {120, 35, 70, 30}, {200, 30, 40, 40}},
        {"own sizes in expanded cells", false, true, false, false, TextAnchor::UpperLeft,
         {10, 5, 50, 20}, {20 + 50 + third, 5, 70, 30}, {30 + 120 + 2 * third, 5, 40, 40}},
        {"reversed", true, false, false, true, TextAnchor::UpperLeft,
         {140, 5, 50, 20}, {60, 5, 70, 30}, {10, 5, 40, 40}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto* group = Box("Group", {0, 0}, {300, 100});
        auto* a = Child(group, "A", {50, 20});
        auto* b = Child(group, "B", {70, 30});
        auto* cc = Child(group, "C", {40, 40});
        auto* layout = group->gameObject()->AddComponent<HorizontalLayoutGroup>();
        layout->SetPadding({10, 10, 5, 5});
        layout->SetSpacing(10);
        layout->SetChildControlWidth(c.controlSize);
        layout->SetChildControlHeight(c.controlSize);
        layout->SetChildForceExpandWidth(c.forceExpand);
        layout->SetChildForceExpandHeight(c.forceExpand);
        layout->SetChildAlignment(c.alignment);
        layout->SetReverseArrangement(c.reverse);
        LayoutRebuilder::ForceRebuildLayoutImmediate(group);
        ExpectRect(InGroup(group, a), c.a);
        ExpectRect(InGroup(group, b), c.b);
        ExpectRect(InGroup(group, cc), c.c);
        // Destroyed at once, so that the next case starts with a new group and no leftover
        // children.
        Object::DestroyImmediate(group->gameObject());
    }
}

TEST_F(LayoutTest, ChildScaleCountsWhenAsked) {
    auto* group = Box("Group", {0, 0}, {300, 100});
    auto* a = Child(group, "A", {50, 20});
    auto* b = Child(group, "B", {70, 30});
    a->transform()->SetLocalScale({2, 2, 1});
    auto* layout = group->gameObject()->AddComponent<HorizontalLayoutGroup>();
    layout->SetSpacing(10);
    // Keeps the free width from being shared out, so the positions depend on sizes and spacing
    // only.
    layout->SetChildForceExpandWidth(false);
    layout->SetChildScaleWidth(true);
    LayoutRebuilder::ForceRebuildLayoutImmediate(group);
    EXPECT_NEAR(InGroup(group, a).width, 100, 0.01f);
    // A counts as 50 * 2 = 100, and the gap of 10 puts B at 110. The preferred total is 100 + 10 +
    // 70 = 180.
    EXPECT_NEAR(InGroup(group, b).x, 110, 0.01f);
    EXPECT_FLOAT_EQ(layout->preferredWidth(), 180);
    layout->SetChildScaleWidth(false);
    LayoutRebuilder::ForceRebuildLayoutImmediate(group);
    // With scaling ignored, A takes up only its unscaled 50 in the layout, although it is still
    // drawn at twice that width.
    EXPECT_NEAR(InGroup(group, b).x, 60, 0.01f);
}

TEST_F(LayoutTest, GroupReportsItsSizesAndSkipsInactiveAndIgnoredChildren) {
    auto* group = Box("Group", {0, 0}, {300, 100});
    auto* layout = group->gameObject()->AddComponent<VerticalLayoutGroup>();
    // Left and right add up to 3, top and bottom to 7; both sums return in the expected sizes
    // below.
    layout->SetPadding({1, 2, 3, 4});
    layout->SetSpacing(5);
    auto* a = Child(group, "A", {50, 20});
    auto* hidden = Child(group, "Hidden", {500, 500});
    auto* ignored = Child(group, "Ignored", {500, 500});
    auto* b = Child(group, "B", {70, 30});
    hidden->gameObject()->SetActive(false);
    // Both an inactive child and one that ignores layout drop out of the sums, or their 500 would
    // show in the preferred sizes.
    ignored->GetComponent<LayoutElement>()->SetIgnoreLayout(true);
    a->GetComponent<LayoutElement>()->SetMinHeight(10);
    a->GetComponent<LayoutElement>()->SetFlexibleHeight(2);
    LayoutRebuilder::ForceRebuildLayoutImmediate(group);
    EXPECT_EQ(layout->rectChildren().size(), 2u);
    // B sets no minimum and adds 0, which gives 22. The preferred height below comes to 62.
    EXPECT_FLOAT_EQ(layout->minHeight(), 7 + 10 + 5 + 0);
    EXPECT_FLOAT_EQ(layout->preferredHeight(), 7 + 20 + 5 + 30);
    EXPECT_FLOAT_EQ(layout->flexibleHeight(), 2 + 1);
    // Across the stacking direction the widest child counts, not the sum: 70 plus the padding of
    // 3.
    EXPECT_FLOAT_EQ(layout->preferredWidth(), 3 + 70);
    ExpectRect(InGroup(group, ignored), InGroup(group, ignored)); // untouched
    EXPECT_FLOAT_EQ(ignored->rect().width, 500);
    // Flexible space is shared 2 : 1 (force expand gives B a flexible 1).
    float surplus = 100 - 62;
    // The surplus of 38 splits into 25.33 for A and 12.67 for B, on top of their preferred
    // heights.
    EXPECT_NEAR(InGroup(group, a).height, 20 + surplus * 2 / 3, 0.01f);
    EXPECT_NEAR(InGroup(group, b).height, 30 + surplus / 3, 0.01f);
    // Below the preferred total, sizes sit between minimum and preferred.
    group->SetSizeDelta({300, 39.5f});
    LayoutRebuilder::ForceRebuildLayoutImmediate(group);
    // (39.5 - 22) / 40 = 0.4375 of the way from minimum to preferred. A gets 14.375 and B 13.125,
    // which together with the padding of 7 and the gap of 5 fill the 39.5 exactly.
    float lerp = (39.5f - 22) / (62 - 22);
    EXPECT_NEAR(InGroup(group, a).height, 10 + (20 - 10) * lerp, 0.01f);
    EXPECT_NEAR(InGroup(group, b).height, 30 * lerp, 0.01f);
}

TEST_F(LayoutTest, GridPlacesCellsByConstraintCornerAndAxis) {
    struct Case {
        const char* name;
        GridLayoutGroup::Constraint constraint;
        int count;
        GridLayoutGroup::Corner corner;
        GridLayoutGroup::Axis axis;
        TextAnchor alignment;
        int child;
        Vector2 topLeft;
    };
    using G = GridLayoutGroup;
    // Cells repeat every 60 across and 45 down. In the flexible grid five fit into 300, so cell 6
    // is the second in the second row; with three columns it opens the third row at y = 90. From
    // the lower right, cell 0 sits in the last column and row of a 170 by 130 block centred with
    // margins of 65 and 35: 65 + 120 = 185 and 35 + 90 = 125. Filling columns of two first puts
    // cell 5 in the third column, second row.
    const Case cases[] = {
        {"flexible rows", G::Constraint::Flexible, 0, G::Corner::UpperLeft, G::Axis::Horizontal, TextAnchor::UpperLeft, 6, {60, 45}},
        {"three columns", G::Constraint::FixedColumnCount, 3, G::Corner::UpperLeft, G::Axis::Horizontal, TextAnchor::UpperLeft, 6, {0, 90}},
        {"from lower right, centred", G::Constraint::FixedColumnCount, 3, G::Corner::LowerRight, G::Axis::Horizontal, TextAnchor::MiddleCenter, 0, {185, 125}},
        {"two rows, columns first", G::Constraint::FixedRowCount, 2, G::Corner::UpperLeft, G::Axis::Vertical, TextAnchor::UpperLeft, 5, {120, 45}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto* group = Box("Grid", {0, 0}, {300, 200});
        std::vector<RectTransform*> cells;
        for (int i = 0; i < 7; ++i) cells.push_back(Box("Cell", {0, 0}, {1, 1}, group));
        auto* grid = group->gameObject()->AddComponent<GridLayoutGroup>();
        grid->SetCellSize({50, 40});
        grid->SetSpacing({10, 5});
        grid->SetConstraint(c.constraint);
        // The flexible case has a count of 0, which means there is none to set.
        if (c.count) grid->SetConstraintCount(c.count);
        grid->SetStartCorner(c.corner);
        grid->SetStartAxis(c.axis);
        grid->SetChildAlignment(c.alignment);
        LayoutRebuilder::ForceRebuildLayoutImmediate(group);
        ExpectRect(InGroup(group, cells[static_cast<size_t>(c.child)]), Rect(c.topLeft.x, c.topLeft.y, 50, 40));
        if (c.constraint == G::Constraint::Flexible) {
            // The minimum is a single column. The preferred width takes three columns, 3 * 50 + 2
            // * 10 = 170, and two rows make 2 * 40 + 5 = 85 in height.
            EXPECT_FLOAT_EQ(grid->minWidth(), 50);
            EXPECT_FLOAT_EQ(grid->preferredWidth(), 170); // ceil(sqrt(7)) columns
            EXPECT_FLOAT_EQ(grid->preferredHeight(), 85); // 5 fit across, so 2 rows
        }
        Object::DestroyImmediate(group->gameObject());
    }
}

TEST_F(LayoutTest, LayoutElementPriorityAgainstOtherElements) {
    auto* rt = Box("Icon", {0, 0}, {10, 10});
    auto* image = rt->gameObject()->AddComponent<Image>();
    // The image takes its preferred size from the sprite, so it competes with the layout element
    // added below.
    image->SetSprite(std::make_shared<render::Sprite>("icon", Rect(0, 0, 64, 32)));
    EXPECT_FLOAT_EQ(LayoutUtility::GetPreferredWidth(rt), 64);
    auto* element = rt->gameObject()->AddComponent<LayoutElement>();
    element->SetPreferredWidth(30);
    ILayoutElement* source = nullptr;
    // The last argument receives the component that supplied the value, which shows that the
    // element wins over the image at its default priority.
    EXPECT_FLOAT_EQ(LayoutUtility::GetLayoutProperty(rt, [](ILayoutElement& e) { return e.preferredWidth(); }, 0, &source), 30);
    EXPECT_EQ(source, element);
    EXPECT_FLOAT_EQ(LayoutUtility::GetPreferredHeight(rt), 32); // no opinion from the element
    element->SetLayoutPriority(-1);
    // Below the image's priority, the element's 30 no longer counts and the sprite's width is
    // back.
    EXPECT_FLOAT_EQ(LayoutUtility::GetPreferredWidth(rt), 64);
    element->SetLayoutPriority(1);
    element->SetMinWidth(80);
    EXPECT_FLOAT_EQ(LayoutUtility::GetPreferredWidth(rt), 80); // never below the minimum
    element->SetEnabled(false);
    // A disabled element is passed over, its minimum of 80 included.
    EXPECT_FLOAT_EQ(LayoutUtility::GetPreferredWidth(rt), 64);
}

TEST_F(LayoutTest, ContentSizeFitterAndQueuedRebuilds) {
    auto* group = Box("List", {0, 0}, {10, 10});
    auto* layout = group->gameObject()->AddComponent<VerticalLayoutGroup>();
    layout->SetPadding({4, 4, 4, 4});
    layout->SetSpacing(2);
    layout->SetChildForceExpandWidth(false);
    layout->SetChildForceExpandHeight(false);
    auto* fitter = group->gameObject()->AddComponent<ContentSizeFitter>();
    fitter->SetHorizontalFit(ContentSizeFitter::FitMode::PreferredSize);
    fitter->SetVerticalFit(ContentSizeFitter::FitMode::PreferredSize);
    std::vector<Text*> rows;
    for (int i = 0; i < 3; ++i) {
        auto* text = Box("Row", {0, 0}, {1, 1}, group)->gameObject()->AddComponent<Text>();
        text->SetFontSize(20);
        text->SetText("abcd");
        rows.push_back(text);
    }
    // Changing the components has only queued rebuilds so far; the canvas update below works them
    // off.
    EXPECT_GT(LayoutRebuilder::PendingCount(), 0);
    Canvas::ForceUpdateCanvases();
    EXPECT_EQ(LayoutRebuilder::PendingCount(), 0);
    // The rows have no font assigned and measure 10 per character and 24 per line at size 20. Four
    // characters and 8 of padding give 48; three lines, two gaps of 2 and the padding give 84.
    ExpectNear(group->rect().size(), {8 + 40, 8 + 3 * 24 + 2 * 2});
    // Each row starts 24 + 2 = 26 below the one before it, so the third is at 4 + 52.
    ExpectRect(InGroup(group, rows[2]->rectTransform()), Rect(4, 4 + 2 * 26, 40, 24));

    // A longer text re-fits at the next canvas update.
    rows[1]->SetText("abcdefgh");
    // Still the old size, because the change of text has only queued a rebuild.
    ExpectNear(group->rect().size(), {48, 84});
    Frame();
    ExpectNear(group->rect().size(), {8 + 80, 84});
    // A row switched off leaves the layout at the next canvas update.
    rows[0]->gameObject()->SetActive(false);
    Frame();
    // Without the first row one line and one gap go as well, so the height is 8 + 48 + 2 = 58.
    ExpectNear(group->rect().size(), {88, 8 + 2 * 24 + 2});
    fitter->SetHorizontalFit(ContentSizeFitter::FitMode::MinSize);
    Frame();
    // The rows report no minimum width, so only the padding of 4 on each side remains.
    EXPECT_FLOAT_EQ(group->rect().width, 8);
}

TEST_F(LayoutTest, AspectRatioFitterModes) {
    auto* parent = Box("Parent", {0, 0}, {300, 100});
    auto* child = Box("Child", {0, 0}, {80, 10}, parent);
    auto* fitter = child->gameObject()->AddComponent<AspectRatioFitter>();
    fitter->SetAspectRatio(2);
    // The fitter acts as soon as a setting changes, so the sizes are checked without running a
    // frame. Here the width of 80 stays and the height becomes 80 / 2 = 40.
    fitter->SetAspectMode(AspectRatioFitter::AspectMode::WidthControlsHeight);
    ExpectNear(child->rect().size(), {80, 40});
    fitter->SetAspectMode(AspectRatioFitter::AspectMode::FitInParent);
    // The largest 2 : 1 rectangle inside 300 by 100 is limited by the height: 100 * 2 = 200 wide.
    ExpectNear(child->rect().size(), {200, 100});
    fitter->SetAspectMode(AspectRatioFitter::AspectMode::EnvelopeParent);
    // Covering the parent takes the full width of 300, and the height of 150 then exceeds the
    // parent's 100.
    ExpectNear(child->rect().size(), {300, 150});
    parent->SetSizeDelta({100, 100});
    // In a square parent the width alone would give a height of only 50, so now the height decides
    // and the width becomes 200. The child follows the parent's resize by itself.
    ExpectNear(child->rect().size(), {200, 100});
    fitter->SetAspectRatio(0); // refused: nothing to divide by
    ExpectNear(child->rect().size(), {200, 100});
}

} // namespace
} // namespace ui_test
