/*
 * Checks how canvases size themselves, how canvas settings pass down a hierarchy, and how graphics
 * get their tint, depth and material. The tests build boxes and panels under the fixture's canvas,
 * change one input such as the screen size or a group flag, and read the result back. Screen and
 * canvas changes pass through a Frame() or Canvas::ForceUpdateCanvases() before layout is read,
 * while group, depth and material results are read straight after the change. The screen size, DPI
 * and time scale are set through static calls, so they are shared state rather than members of one
 * object.
 */
#include "UiFixture.h"

#include "engine/ui/CanvasGroup.h"
#include "engine/ui/CanvasRenderer.h"
#include "engine/ui/CanvasScaler.h"
#include "engine/ui/UITypes.h"
#include "engine/assets/AssetDatabase.h"
#include "engine/core/Instantiate.h"
#include "tests/support/ScopedRegistries.h"
#include "tests/support/ScopedTestEnvironment.h"

#include <filesystem>
#include <fstream>

namespace ui_test {
namespace {

using render::Screen;

class CanvasTest : public UiFixture {};

TEST_F(CanvasTest, OverlayCanvasFollowsTheScreen) {
    // The starting screen is 800 x 600. The canvas rect has that size and its transform sits at
    // the middle, (400, 300), so world coordinates here equal screen pixels with the origin at the
    // bottom left.
    ExpectNear(canvasRect->rect().size(), {800, 600});
    ExpectNear(Vector2(canvasRect->transform()->position()), {400, 300});
    // With a size of zero and anchors at opposite corners, the box has no extent of its own and
    // takes the whole parent rect. It shows that children follow the resize too.
    auto* stretched = Box("Stretched", {0, 0}, {0, 0});
    stretched->SetAnchorMin({0, 0});
    stretched->SetAnchorMax({1, 1});

    Screen::SetSize(1280, 720);
    Frame();
    ExpectNear(canvasRect->rect().size(), {1280, 720});
    // GetWorldCorners() runs bottom left, top left, top right, bottom right, so index 2 is the
    // corner that moves with both width and height.
    ExpectNear(stretched->GetWorldCorners()[2], {1280, 720, 0});
    EXPECT_EQ(canvas->pixelRect(), Rect(0, 0, 1280, 720));
}

TEST_F(CanvasTest, ScalerModes) {
    Screen::SetSize(1600, 900);
    auto* scaler = canvasRect->gameObject()->AddComponent<CanvasScaler>();
    // With a 1600 x 900 screen and an 800 x 600 reference, the width ratio is 2 and the height
    // ratio 1.5. Expand takes the smaller and Shrink the larger. Points give 144 / 72 = 2, and a
    // DPI of 0 falls back to 96 pixels per inch. Fields that a mode does not use are left as {} or
    // 0.
    const struct {
        const char* name;
        CanvasScaler::ScaleMode mode;
        CanvasScaler::ScreenMatchMode match;
        float matchWeight;
        float dpi;
        CanvasScaler::Unit unit;
        float expected;
    } cases[] = {
        {"constant", CanvasScaler::ScaleMode::ConstantPixelSize, {}, 0, 96, {}, 1.5f},
        {"match width", CanvasScaler::ScaleMode::ScaleWithScreenSize, CanvasScaler::ScreenMatchMode::MatchWidthOrHeight, 0, 96, {}, 2.0f},
        {"match height", CanvasScaler::ScaleMode::ScaleWithScreenSize, CanvasScaler::ScreenMatchMode::MatchWidthOrHeight, 1, 96, {}, 1.5f},
        // Halfway in log space: sqrt(2 × 1.5).
        {"blend", CanvasScaler::ScaleMode::ScaleWithScreenSize, CanvasScaler::ScreenMatchMode::MatchWidthOrHeight, 0.5f, 96, {}, 1.7320508f},
        {"expand", CanvasScaler::ScaleMode::ScaleWithScreenSize, CanvasScaler::ScreenMatchMode::Expand, 0, 96, {}, 1.5f},
        {"shrink", CanvasScaler::ScaleMode::ScaleWithScreenSize, CanvasScaler::ScreenMatchMode::Shrink, 0, 96, {}, 2.0f},
        {"physical points", CanvasScaler::ScaleMode::ConstantPhysicalSize, {}, 0, 144, CanvasScaler::Unit::Points, 2.0f},
        {"physical, no dpi", CanvasScaler::ScaleMode::ConstantPhysicalSize, {}, 0, 0, CanvasScaler::Unit::Inches, 96.0f},
    };
    // One scaler serves all the rows, so every setting is written again on each pass and nothing
    // carries over from the row before.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Screen::SetDpi(c.dpi);
        scaler->uiScaleMode = c.mode;
        scaler->scaleFactor = 1.5f;
        scaler->referenceResolution = {800, 600};
        scaler->screenMatchMode = c.match;
        scaler->matchWidthOrHeight = c.matchWeight;
        scaler->physicalUnit = c.unit;
        // Applies the scaler now, without running a frame.
        Canvas::ForceUpdateCanvases();
        EXPECT_NEAR(canvas->scaleFactor(), c.expected, 1e-4f);
        // The canvas rect is measured in canvas units, so it shrinks as the factor grows: a factor
        // of 2 gives 800 x 450. The tolerance is wider here because these values are in the
        // hundreds.
        ExpectNear(canvasRect->rect().size(), Vector2(1600, 900) / c.expected, 1e-2f);
    }
    // A reference with a zero side leaves the factor alone instead of dividing by it.
    scaler->uiScaleMode = CanvasScaler::ScaleMode::ScaleWithScreenSize;
    scaler->referenceResolution = {0, 600};
    Canvas::ForceUpdateCanvases();
    // 96 is the factor left by the last table row, so this expectation depends on the row order.
    EXPECT_NEAR(canvas->scaleFactor(), 96.0f, 1e-4f);
}

// Content gives a UI object's position relative to its anchors, whatever the size the parent
// had while loading; a scaled canvas keeps its reference layout at every screen size.
TEST_F(CanvasTest, ContentPositionsStayRelativeToTheAnchorsAtEveryScreenSize) {
    testkit::TempFolder content;
    std::filesystem::create_directories(content.path() / "prefabs");
    // The stream is a temporary, closed at the end of this statement, so the file is completely
    // written before LoadPrefab reads it.
    std::ofstream(content / "prefabs/Hud.prefab.json") << R"({"type": "prefab", "root": {"name": "Hud",
      "components": [
        {"type": "engine::ui::RectTransform", "fields": {"sizeDelta": [1920, 1080]}},
        {"type": "engine::ui::Canvas"},
        {"type": "engine::ui::CanvasScaler", "fields": {"uiScaleMode": "ScaleWithScreenSize", "referenceResolution": [1920, 1080]}}],
      "children": [
        {"name": "Corner", "components": [
          {"type": "engine::ui::RectTransform", "fields": {"anchorMin": [1, 0], "anchorMax": [1, 0], "pivot": [1, 0], "sizeDelta": [100, 50]}}]},
        {"name": "Subtitle", "transform": {"localPosition": [0, 15, 0]}, "components": [
          {"type": "engine::ui::RectTransform", "fields": {"anchorMin": [0, 0], "anchorMax": [1, 0.3], "sizeDelta": [-100, -70]}}]}]}})";
    // The content root has to point at the temporary folder, and the UI types have to be
    // registered, before the relative path and the type names in the prefab can be resolved.
    testkit::ScopedContentRoot root(content.path().string());
    RegisterUITypes();
    auto* prefab = AssetDatabase::LoadPrefab("prefabs/Hud.prefab.json");
    ASSERT_NE(prefab, nullptr);
    auto* hud = Instantiate(prefab);
    auto* corner = RectTransform::Of(hud->transform()->Find("Corner")->gameObject());
    auto* subtitle = RectTransform::Of(hud->transform()->Find("Subtitle")->gameObject());
    // The loaded localPosition of (0, 15, 0) arrives as an offset from the anchors, before any of
    // the screen sizes below is applied.
    ExpectNear(subtitle->anchoredPosition(), {0, 15});
    for (Vector2 screen : {Vector2(800, 600), Vector2(1280, 720), Vector2(1920, 1080)}) {
        SCOPED_TRACE(screen.x);
        Screen::SetSize(int(screen.x), int(screen.y));
        Frame();
        const float scale = screen.x / 1920.0f; // matching the width
        // The anchors and the pivot are both at the bottom right, so this corner stays on the
        // screen's corner at any scale. Only the opposite corner, checked next, depends on the 100
        // x 50 size.
        ExpectNear(corner->GetWorldCorners()[3], {screen.x, 0, 0}, 1e-2f);
        ExpectNear(corner->GetWorldCorners()[1], {screen.x - 100 * scale, 50 * scale, 0}, 1e-2f);
        // The bottom 30 % of the canvas, 35 units in from its top and bottom, raised 15.
        const float canvasHeight = screen.y / scale;
        // At 800 x 600 the scale is 0.41667 and the canvas is 1440 units high. The lower edge is
        // at 50 units, about 20.8 px, and the upper edge at 432 - 35 + 15 = 412 units, about 171.7
        // px. The width delta of -100 takes 50 units off each side.
        ExpectNear(subtitle->GetWorldCorners()[0], {50 * scale, (35 + 15) * scale, 0}, 1e-2f);
        ExpectNear(subtitle->GetWorldCorners()[2], {screen.x - 50 * scale, (0.3f * canvasHeight - 35 + 15) * scale, 0}, 1e-2f);
    }
}

TEST_F(CanvasTest, NestedCanvasesShareTheRoot) {
    auto* inner = Box("Inner", {0, 0}, {100, 100});
    auto* nested = inner->gameObject()->AddComponent<Canvas>();
    // The factor is set on the root only. The nested canvas has to report 3 and the root's render
    // mode as its own.
    canvas->SetScaleFactor(3);
    EXPECT_FALSE(nested->isRootCanvas());
    EXPECT_EQ(nested->rootCanvas(), canvas);
    EXPECT_EQ(nested->scaleFactor(), 3);
    EXPECT_EQ(nested->renderMode(), RenderMode::ScreenSpaceOverlay);
    EXPECT_EQ(nested->sortingCanvas(), canvas);
    // Sorting is the one thing a nested canvas can take over: with this flag it becomes its own
    // sorting canvas.
    nested->overrideSorting = true;
    EXPECT_EQ(nested->sortingCanvas(), nested);
    nested->SetEnabled(false);
    // A disabled canvas is passed over, so the search from its own object goes on to the parent
    // canvas.
    EXPECT_EQ(Canvas::FindFor(inner->gameObject()), canvas);
}

TEST_F(CanvasTest, CanvasGroupsCombineUpTheHierarchy) {
    auto* outer = Box("Outer", {0, 0}, {100, 100});
    auto* inner = Box("Inner", {0, 0}, {50, 50}, outer);
    auto* leaf = Box("Leaf", {0, 0}, {10, 10}, inner);
    auto* outerGroup = outer->gameObject()->AddComponent<CanvasGroup>();
    auto* innerGroup = inner->gameObject()->AddComponent<CanvasGroup>();
    // Both groups have alpha 0.5, so the leaf inherits 0.5 x 0.5 = 0.25 while both count. If the
    // inner group ignores its parents, or the outer one is disabled, only the inner 0.5 is left
    // and the outer flags no longer close anything.
    const struct {
        const char* name;
        bool outerInteractable, outerBlocks, innerIgnoresParents, outerEnabled;
        bool interactable, raycasts;
        float alpha;
    } cases[] = {
        {"all open", true, true, false, true, true, true, 0.25f},
        {"outer closed", false, false, false, true, false, false, 0.25f},
        {"inner ignores outer", false, false, true, true, true, true, 0.5f},
        {"outer disabled", false, false, false, false, true, true, 0.5f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        outerGroup->SetInteractable(c.outerInteractable);
        outerGroup->SetBlocksRaycasts(c.outerBlocks);
        outerGroup->SetAlpha(0.5f);
        outerGroup->SetEnabled(c.outerEnabled);
        innerGroup->SetAlpha(0.5f);
        innerGroup->SetIgnoreParentGroups(c.innerIgnoresParents);
        EXPECT_EQ(CanvasGroup::GroupsAllowInteraction(leaf->gameObject()), c.interactable);
        EXPECT_EQ(CanvasGroup::GroupsAllowRaycasts(leaf->gameObject()), c.raycasts);
        EXPECT_FLOAT_EQ(CanvasGroup::InheritedAlpha(leaf->gameObject()), c.alpha);
    }
    // Alpha is clamped when set, so 3 is stored as 1.
    outerGroup->SetAlpha(3);
    EXPECT_EQ(outerGroup->alpha(), 1);
}

TEST_F(CanvasTest, CrossFadeMovesTheTintOverRealTime) {
    Image* image = Panel("Image", {0, 0}, {10, 10});
    image->SetColor(Color(1, 0, 0, 1));
    // The tint starts at white, and the two flags make the fade run on real time and include
    // alpha. After 0.1 of 0.2 seconds each channel is halfway from 1 to 0.
    image->CrossFadeColor(Color(0, 0, 0, 0), 0.2f, true, true);
    Frame(0.1f);
    Color half = image->canvasRenderer()->GetColor();
    EXPECT_NEAR(half.r, 0.5f, 1e-4f);
    EXPECT_NEAR(half.a, 0.5f, 1e-4f);
    // The rendered colour is the image's own colour times the tint: 1 x 0.5 for red. The fade
    // itself leaves the image's colour alone.
    EXPECT_NEAR(image->renderedColor().r, 0.5f, 1e-4f);
    Frame(0.1f);
    EXPECT_FALSE(image->canvasRenderer()->isFading());
    EXPECT_EQ(image->canvasRenderer()->GetColor(), Color(0, 0, 0, 0));
    // Alpha only keeps the colour; RGB only keeps the alpha.
    image->CrossFadeColor(Color(1, 1, 1, 1), 0, true, false, true);
    // A duration of 0 applies the colour at once, so no frame is needed before reading it.
    EXPECT_EQ(image->canvasRenderer()->GetColor(), Color(1, 1, 1, 0));
    image->CrossFadeAlpha(1, 0, true);
    EXPECT_EQ(image->canvasRenderer()->GetColor(), Color(1, 1, 1, 1));
    // Scaled fades stop while time is frozen.
    Time::SetTimeScale(0);
    image->CrossFadeColor(Color(0, 0, 0, 1), 0.2f, false, true);
    Frame(0.1f);
    EXPECT_EQ(image->canvasRenderer()->GetColor(), Color(1, 1, 1, 1));
    // The time scale is global and has to be put back, or scaled time would stay frozen for
    // whatever runs next.
    Time::SetTimeScale(1);
}

TEST_F(CanvasTest, GraphicDepthFollowsDrawOrder) {
    Image* back = Panel("Back", {0, 0}, {10, 10});
    Image* front = Panel("Front", {0, 0}, {10, 10});
    Image* child = Panel("Child", {0, 0}, {10, 10}, back->rectTransform());
    // Depth counts in draw order, a parent before its children and those before the parent's next
    // sibling: Back, Child, Front.
    EXPECT_LT(back->depth(), child->depth());
    EXPECT_LT(child->depth(), front->depth());
    front->rectTransform()->transform()->SetAsFirstSibling();
    // Moving Front to first place makes it the first graphic drawn, and the new depth can be read
    // without a frame. A disabled graphic is not drawn and reports -1.
    EXPECT_EQ(front->depth(), 0);
    front->SetEnabled(false);
    EXPECT_EQ(front->depth(), -1);
    // Material: the default until one is set; a copy is independent.
    EXPECT_EQ(back->material(), Graphic::defaultGraphicMaterial());
    // Copies the shared default material instead of changing it. Setting the property on the
    // default itself would reach every graphic that still uses it.
    auto own = std::make_shared<render::Material>(*back->material());
    own->SetFloat("_HueShift", 0.25f);
    back->SetMaterial(own);
    EXPECT_EQ(back->materialForRendering()->GetFloat("_HueShift"), 0.25f);
    EXPECT_FALSE(Graphic::defaultGraphicMaterial()->HasProperty("_HueShift"));
}

} // namespace
} // namespace ui_test
