/*
 * Checks rect layout arithmetic and the conversions between screen pixels and a rect's local
 * space. The first fixture hangs children under a 200 x 100 parent whose local corners are (-100,
 * -50) and (100, 50), and most expected numbers there are worked out from those corners. The
 * screen tests use the 800 x 600 overlay canvas of UiFixture, whose centre is pixel (400, 300), or
 * a camera created in the test. Layout is set through anchors, pivot, size delta and anchored
 * position, then read back as rects, corners or local positions.
 */
#include "UiFixture.h"

#include "engine/render/Camera.h"
#include "engine/ui/CanvasScaler.h"
#include "engine/ui/RectTransformUtility.h"

#include <vector>

namespace ui_test {
namespace {

using render::Camera;

class RectTransformTest : public testkit::WorldFixture {
protected:
    // A 200 x 100 parent centred on its origin.
    RectTransform* parent = [] {
        auto* p = RectTransform::Create("Parent");
        p->SetSizeDelta({200, 100});
        return p;
    }();
};

struct Layout {
    const char* name;
    Vector2 anchorMin, anchorMax, pivot, sizeDelta, anchoredPosition;
    // Relative to the pivot, so its position is minus pivot times size: pivot (1, 1) with size 30
    // x 30 starts at (-30, -30).
    Rect rect;
    // Measured from the parent's pivot, here its centre, whereas anchoredPosition is measured from
    // the anchors.
    Vector2 localPosition;
};

// The size is the anchor span plus sizeDelta: full stretch gives 200 - 20 by 100 - 10, or 180 x
// 90. The local position is the anchor point plus the anchored position: the bottom-left corner
// gives (-100 + 5, -50 + 5), or (-95, -45).
TEST_F(RectTransformTest, RectAndLocalPositionFollowAnchorsPivotAndSize) {
    const Layout cases[] = {
        {"centred", {.5f, .5f}, {.5f, .5f}, {.5f, .5f}, {40, 20}, {10, 5}, {-20, -10, 40, 20}, {10, 5}},
        {"stretched with margins", {0, 0}, {1, 1}, {.5f, .5f}, {-20, -10}, {0, 0}, {-90, -45, 180, 90}, {0, 0}},
        {"bottom-left corner", {0, 0}, {0, 0}, {0, 0}, {30, 30}, {5, 5}, {0, 0, 30, 30}, {-95, -45}},
        {"top-right corner", {1, 1}, {1, 1}, {1, 1}, {30, 30}, {-5, -5}, {-30, -30, 30, 30}, {95, 45}},
        {"horizontal band", {0, .5f}, {1, .5f}, {.5f, 1}, {0, 20}, {0, 10}, {-100, -20, 200, 20}, {0, 10}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto* rt = RectTransform::Create("Child", parent);
        rt->SetAnchorMin(c.anchorMin);
        rt->SetAnchorMax(c.anchorMax);
        rt->SetPivot(c.pivot);
        rt->SetSizeDelta(c.sizeDelta);
        rt->SetAnchoredPosition(c.anchoredPosition);
        Rect r = rt->rect();
        ExpectNear(r.position(), c.rect.position());
        ExpectNear(r.size(), c.rect.size());
        ExpectNear(Vector2(rt->transform()->localPosition()), c.localPosition);
        // Reading the anchored position back shows that the stored local position converts to it
        // again without drift.
        ExpectNear(rt->anchoredPosition(), c.anchoredPosition);
    }
}

TEST_F(RectTransformTest, WorldCornersGoThroughTheHierarchy) {
    parent->transform()->SetPosition({100, 50, 0});
    parent->transform()->SetLocalScale({2, 2, 1});
    auto* rt = RectTransform::Create("Child", parent);
    rt->SetSizeDelta({40, 20});
    rt->SetAnchoredPosition({10, 5});
    // Corners run clockwise from the bottom left. The child's local corner (10 - 20, 5 - 10) =
    // (-10, -5) doubles to (-20, -10) and lands at (80, 40) once the parent's position is added.
    auto corners = rt->GetWorldCorners();
    ExpectNear(corners[0], {80, 40, 0});  // bottom left
    ExpectNear(corners[1], {80, 80, 0});  // top left
    ExpectNear(corners[2], {160, 80, 0}); // top right
    ExpectNear(corners[3], {160, 40, 0}); // bottom right

    // A quarter turn about z turns the corners with it: local (-10, -5) scaled to (-20, -10) becomes (10, -20).
    parent->transform()->SetRotation(Quaternion::Euler(0, 0, 90));
    ExpectNear(rt->GetWorldCorners()[0], {110, 30, 0});
}

TEST_F(RectTransformTest, OffsetsAreTheCornersRelativeToTheAnchors) {
    auto* rt = RectTransform::Create("Child", parent);
    rt->SetAnchorMin({0, 0});
    rt->SetAnchorMax({1, 1});
    rt->SetSizeDelta({-20, -10});
    // With full stretch and a centred pivot, a size delta of (-20, -10) is shared by opposite
    // edges, giving margins of 10 and 5 on each side.
    ExpectNear(rt->offsetMin(), {10, 5});
    ExpectNear(rt->offsetMax(), {-10, -5});

    // Each setter moves its own corner and leaves the opposite one in place. The left edge goes to
    // -100 + 30 = -70 and the top to 50 - 40 = 10, leaving 170 x 60.
    rt->SetOffsetMin({30, 0});
    rt->SetOffsetMax({0, -40});
    ExpectNear(rt->rect().size(), {170, 60});
    auto corners = rt->GetLocalCorners();
    Vector3 bottomLeft = rt->transform()->localPosition() + corners[0];
    Vector3 topRight = rt->transform()->localPosition() + corners[2];
    ExpectNear(bottomLeft, {-70, -50, 0});
    ExpectNear(topRight, {100, 10, 0});
}

TEST_F(RectTransformTest, EdgeInsetAndSizeWithCurrentAnchors) {
    auto* rt = RectTransform::Create("Child", parent);
    // Each call fixes one axis, so the second must not disturb the first. The left edge ends at
    // -90 with width 50; the top ends at 45, so with height 20 the bottom is at 25.
    rt->SetInsetAndSizeFromParentEdge(RectTransform::Edge::Left, 10, 50);
    rt->SetInsetAndSizeFromParentEdge(RectTransform::Edge::Top, 5, 20);
    Vector3 bottomLeft = rt->transform()->localPosition() + rt->GetLocalCorners()[0];
    ExpectNear(bottomLeft, {-100 + 10, 50 - 5 - 20.0f, 0});
    ExpectNear(rt->rect().size(), {50, 20});

    auto* band = RectTransform::Create("Band", parent);
    band->SetAnchorMin({0.25f, 0});
    band->SetAnchorMax({0.75f, 1});
    // The anchors span half of the parent's 200 units, so reaching a width of 120 takes a size
    // delta of 120 - 100 = 20.
    band->SetSizeWithCurrentAnchors(RectTransform::Axis::Horizontal, 120);
    EXPECT_FLOAT_EQ(band->sizeDelta().x, 20);
    EXPECT_FLOAT_EQ(band->rect().width, 120);
}

// Counts size notifications on its object.
class SizeProbe : public UIBehaviour {
public:
    int changes = 0;

protected:
    void OnRectTransformDimensionsChange() override { ++changes; }
};

// Resizing the parent must reach children whose anchors are apart and only shift those whose
// anchors coincide. A moved child whose size stays the same gets no size notification.
TEST_F(RectTransformTest, ParentResizeKeepsAnchoredPositionsAndNotifiesResizedChildren) {
    auto* stretched = RectTransform::Create("Stretched", parent);
    stretched->SetAnchorMin({0, 0});
    stretched->SetAnchorMax({1, 1});
    stretched->SetSizeDelta({-20, -20});
    auto* cornered = RectTransform::Create("Cornered", parent);
    cornered->SetAnchorMin({0, 0});
    cornered->SetAnchorMax({0, 0});
    cornered->SetPivot({0, 0});
    cornered->SetAnchoredPosition({5, 5});
    // The probes are added after the layout calls, so their counts cover the parent's resize and
    // not the setup.
    auto* stretchedProbe = stretched->gameObject()->AddComponent<SizeProbe>();
    auto* corneredProbe = cornered->gameObject()->AddComponent<SizeProbe>();

    parent->SetSizeDelta({400, 100});

    // The parent now reaches from -200 to 200. The stretched child is 400 - 20 wide and starts at
    // -200 + 10, while the cornered one starts at -200 + 5.
    EXPECT_FLOAT_EQ(stretched->rect().width, 380);
    ExpectNear(stretched->GetWorldCorners()[0], {-190, -40, 0});
    ExpectNear(cornered->anchoredPosition(), {5, 5});
    ExpectNear(cornered->GetWorldCorners()[0], {-195, -45, 0});
    EXPECT_EQ(stretchedProbe->changes, 1);
    EXPECT_EQ(corneredProbe->changes, 0);
}

TEST_F(RectTransformTest, PivotAndAnchorChangesKeepTheAnchoredPosition) {
    auto* rt = RectTransform::Create("Child", parent);
    rt->SetSizeDelta({40, 20});
    rt->SetAnchoredPosition({10, 0});
    rt->SetPivot({0, 0});
    ExpectNear(rt->anchoredPosition(), {10, 0});
    // The pivot is now the bottom-left corner, so that corner sits where the pivot stays, at (10,
    // 0). The rect itself has moved, since its anchored position was kept.
    ExpectNear(rt->transform()->localPosition() + rt->GetLocalCorners()[0], {10, 0, 0});
    rt->SetAnchorMin({1, 1});
    rt->SetAnchorMax({1, 1});
    ExpectNear(rt->anchoredPosition(), {10, 0});
    // The anchors are now at the parent's corner (100, 50), and adding the kept (10, 0) gives
    // (110, 50).
    ExpectNear(Vector2(rt->transform()->localPosition()), {110, 50});
}

TEST_F(RectTransformTest, MovingTheTransformMovesTheAnchoredPosition) {
    auto* rt = RectTransform::Create("Child", parent);
    rt->SetAnchorMin({0, 0});
    rt->SetAnchorMax({0, 0});
    // The bottom-left anchors lie at (-100, -50), so (-90, -40) is 10 units from them on both
    // axes. Depth has no anchor and passes through unchanged in both directions.
    rt->transform()->SetLocalPosition({-90, -40, 3});
    ExpectNear(rt->anchoredPosition3D(), {10, 10, 3});
    rt->SetAnchoredPosition3D({1, 2, -4});
    ExpectNear(rt->transform()->localPosition(), {-99, -48, -4});
}

class ScreenConversionTest : public UiFixture {};

TEST_F(ScreenConversionTest, OverlayCanvasMapsPixelsToCanvasUnits) {
    auto* box = Box("Box", {100, 50}, {40, 40});
    Vector2 local;
    // The box centre is at pixel (400 + 100, 300 + 50) = (500, 350), so (505, 355) is 5 units off
    // it on each axis. The null camera goes with an overlay canvas.
    ASSERT_TRUE(RectTransformUtility::ScreenPointToLocalPointInRectangle(box, {505, 355}, nullptr, local));
    ExpectNear(local, {5, 5});
    // The box reaches from x = 480 to x = 520. The third padding component below trims the right
    // edge to 515, which is why 518 then misses.
    EXPECT_TRUE(RectTransformUtility::RectangleContainsScreenPoint(box, {520, 350}));  // edge counts
    EXPECT_FALSE(RectTransformUtility::RectangleContainsScreenPoint(box, {521, 350}));
    // A padding insets the rect.
    EXPECT_FALSE(RectTransformUtility::RectangleContainsScreenPoint(box, {518, 350}, nullptr, {0, 0, 5, 0}));
    ExpectNear(RectTransformUtility::WorldToScreenPoint(nullptr, box->transform()->position()), {500, 350});

    canvas->SetScaleFactor(2);
    // Canvas units are now two pixels: the same anchored position sits twice as far out.
    ASSERT_TRUE(RectTransformUtility::ScreenPointToLocalPointInRectangle(box, {600, 400}, nullptr, local));
    ExpectNear(local, {0, 0});
    // The canvas still covers 800 x 600 pixels, which at scale 2 is 400 x 300 units.
    ExpectNear(canvasRect->rect().size(), {400, 300});
}

TEST_F(ScreenConversionTest, ThroughAPerspectiveCamera) {
    auto* camGo = GameObject::Create("Camera");
    camGo->transform()->SetPosition({0, 0, -10});
    auto* cam = camGo->AddComponent<Camera>();
    auto* rect = RectTransform::Create("WorldRect");
    rect->SetSizeDelta({4, 4});

    Vector2 local;
    // The camera looks along +z from z = -10, so the ray through the middle of the screen meets
    // the rect at its origin.
    ASSERT_TRUE(RectTransformUtility::ScreenPointToLocalPointInRectangle(rect, {400, 300}, cam, local));
    ExpectNear(local, {0, 0});
    Vector2 screen = RectTransformUtility::WorldToScreenPoint(cam, {1, 0.5f, 0});
    // The pixel comes from projecting a known point on the rect, so casting it back must return
    // that point without the test knowing the field of view.
    ASSERT_TRUE(RectTransformUtility::ScreenPointToLocalPointInRectangle(rect, screen, cam, local));
    ExpectNear(local, {1, 0.5f});
    EXPECT_TRUE(RectTransformUtility::RectangleContainsScreenPoint(rect, screen, cam));

    // Seen edge-on the plane is never met; behind the camera it is met behind the ray's start.
    rect->transform()->SetRotation(Quaternion::Euler(0, 90, 0));
    EXPECT_FALSE(RectTransformUtility::ScreenPointToLocalPointInRectangle(rect, {400, 300}, cam, local));
    rect->transform()->SetRotation(Quaternion::identity);
    rect->transform()->SetPosition({0, 0, -20});
    EXPECT_FALSE(RectTransformUtility::ScreenPointToLocalPointInRectangle(rect, {400, 300}, cam, local));
    EXPECT_FALSE(RectTransformUtility::RectangleContainsScreenPoint(rect, {400, 300}, cam));
}

TEST_F(ScreenConversionTest, CameraCanvasCoversTheCameraView) {
    auto* camGo = GameObject::Create("Camera");
    camGo->transform()->SetPosition({5, 0, 0});
    camGo->transform()->SetRotation(Quaternion::Euler(0, 30, 0));
    auto* cam = camGo->AddComponent<Camera>();
    canvas->SetRenderMode(RenderMode::ScreenSpaceCamera);
    canvas->SetWorldCamera(cam);
    canvas->SetPlaneDistance(50);

    auto corners = canvasRect->GetWorldCorners();
    ExpectNear(RectTransformUtility::WorldToScreenPoint(cam, corners[0]), {0, 0}, 0.05f);
    ExpectNear(RectTransformUtility::WorldToScreenPoint(cam, corners[2]), {800, 600}, 0.05f);
    // The z of a screen point is the depth along the view direction, so a corner has the plane
    // distance of 50 and not its longer straight-line distance.
    EXPECT_NEAR(cam->WorldToScreenPoint(corners[1]).z, 50, 1e-3f);

    // A child keeps its canvas-unit layout: screen pixel (600, 400) is 200 x 100 units off centre.
    auto* box = Box("Box", {200, 100}, {10, 10});
    Vector2 local;
    ASSERT_TRUE(RectTransformUtility::ScreenPointToLocalPointInRectangle(box, {600, 400}, cam, local));
    ExpectNear(local, {0, 0}, 0.01f);
    // The pixel rect still describes the screen, however large the canvas has to be in the world.
    EXPECT_EQ(canvas->pixelRect(), Rect(0, 0, 800, 600));
}

TEST_F(ScreenConversionTest, RelativeBoundsOfAChildTree) {
    auto* holder = Box("Holder", {0, 0}, {100, 100});
    Box("A", {-30, 0}, {20, 20}, holder);
    Box("B", {40, 25}, {10, 30}, holder);
    // A covers x from -40 to -20 and B from 35 to 45, both inside the holder, so the holder's own
    // 100 x 100 rect sets the bounds.
    Bounds b = RectTransformUtility::CalculateRelativeRectTransformBounds(holder->transform());
    ExpectNear(b.min(), {-50, -50, 0});
    ExpectNear(b.max(), {50, 50, 0});
    auto* a = holder->transform()->Find("A");
    // With two arguments, the second tree is measured in the space of the first. A's centre is at
    // x = -30, so B's span of 35 to 45 becomes 65 to 75.
    Bounds inA = RectTransformUtility::CalculateRelativeRectTransformBounds(a, holder->transform()->Find("B"));
    ExpectNear(inA.min(), {65, 10, 0});
    ExpectNear(inA.max(), {75, 40, 0});
}

} // namespace
} // namespace ui_test
