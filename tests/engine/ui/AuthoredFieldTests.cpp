/*
 * Checks that values set in code or written in content JSON survive cloning, field reading and
 * prefab loading. The first tests build widgets with the fixture's Box and compare a clone, or a
 * slider filled from JSON, with what was authored. The prefab tests write files to a temporary
 * folder, make it the content root, load a prefab through AssetDatabase and instantiate it under
 * parents of several sizes. They then compare world corners, so anchors, pivots and offsets are
 * tested together.
 */
#include "UiFixture.h"

#include "engine/assets/AssetDatabase.h"
#include "engine/assets/TypeRegistry.h"
#include "engine/core/Instantiate.h"
#include "engine/core/FieldJson.h"
#include "engine/render/RenderTypes.h"
#include "engine/ui/Button.h"
#include "engine/ui/Slider.h"
#include "engine/ui/TextComponent.h"
#include "engine/ui/UITypes.h"
#include "tests/support/ScopedRegistries.h"
#include "tests/support/ScopedTestEnvironment.h"

namespace ui_test {
namespace {

class AuthoredFieldTest : public UiFixture {};

TEST_F(AuthoredFieldTest, ACloneKeepsLayoutLooksAndInnerReferences) {
    auto* root = Box("Dialog", {30, -20}, {300, 200});
    // Box leaves the rect with its own size and position for centred anchors. Once the anchors
    // change, both are set again so that the values under test are relative to the new anchors.
    root->SetAnchorMin({0.25f, 0.5f});
    root->SetAnchorMax({0.75f, 0.5f});
    root->SetSizeDelta({10, 200});
    root->SetAnchoredPosition({30, -20});
    auto* okRect = Box("Ok", {-60, 0}, {80, 30}, root);
    auto* okImage = okRect->gameObject()->AddComponent<Image>();
    auto* ok = okRect->gameObject()->AddComponent<Button>();
    auto* cancelRect = Box("Cancel", {60, 0}, {80, 30}, root);
    cancelRect->gameObject()->AddComponent<Image>();
    auto* cancel = cancelRect->gameObject()->AddComponent<Button>();
    ColorBlock colors;
    colors.pressedColor = Color(1, 0, 0, 1);
    colors.fadeDuration = 0.25f;
    ok->SetColors(colors);
    Navigation nav;
    nav.mode = Navigation::Mode::Explicit;
    // A reference from one child of the dialog to its sibling. The clone must point at its own
    // Cancel button, which is what the check on selectOnRight below tells apart from a plain copy
    // of the pointer.
    nav.selectOnRight = cancel;
    ok->SetNavigation(nav);
    auto* label = Box("Label", {0, 0}, {80, 30}, okRect)->gameObject()->AddComponent<Text>();
    // Markup with rich text switched off: the tags must come through the clone as literal text,
    // and the flag must be copied along with it.
    label->SetText("<b>OK</b>");
    label->SetRichText(false);

    GameObject* copy = Instantiate(root->gameObject(), canvasRect->transform());
    auto* copyRoot = RectTransform::Of(copy);
    ExpectNear(copyRoot->anchorMin(), {0.25f, 0.5f});
    ExpectNear(copyRoot->anchorMax(), {0.75f, 0.5f});
    // The anchors span half the 800 wide canvas, so the width is 0.5 * 800 + 10 = 410. Vertically
    // both anchors are at 0.5, which adds nothing, so the height is the size delta of 200.
    ExpectNear(copyRoot->rect().size(), {410, 200});
    ExpectNear(copyRoot->anchoredPosition(), {30, -20});
    auto* copyOk = copy->transform()->Find("Ok")->GetComponent<Button>();
    auto* copyCancel = copy->transform()->Find("Cancel")->GetComponent<Button>();
    EXPECT_EQ(copyOk->colors(), colors);
    EXPECT_EQ(copyOk->navigation().selectOnRight.Get(), copyCancel);
    // The target graphic is not assigned anywhere in this test. The clone's button must use the
    // image on its own object, and the next check rules out the source's image.
    EXPECT_EQ(copyOk->targetGraphic(), copyOk->GetComponent<Image>());
    EXPECT_NE(copyOk->targetGraphic(), okImage);
    auto* copyLabel = copy->transform()->Find("Ok/Label")->GetComponent<Text>();
    EXPECT_EQ(copyLabel->text(), "<b>OK</b>");
    EXPECT_FALSE(copyLabel->richText());
}

TEST_F(AuthoredFieldTest, FieldsReadFromContentJson) {
    auto* rt = Box("Volume", {0, 0}, {200, 20});
    auto* slider = rt->gameObject()->AddComponent<Slider>();
    ReadContext ctx("test.json");
    auto json = nlohmann::json::parse(R"({"minValue": 2, "maxValue": 8, "wholeNumbers": true,
        "direction": "TopToBottom", "colors": {"pressedColor": {"r": 0, "g": 1, "b": 0, "a": 1}}})");
    // Fields are matched by their JSON names against the live slider. A true result means the
    // whole object was read, including the enum given by name and the nested colour block.
    EXPECT_TRUE(FieldsFromJson(ReflectedOf(*slider), json, ctx));
    EXPECT_EQ(slider->minValue(), 2);
    EXPECT_EQ(slider->maxValue(), 8);
    EXPECT_TRUE(slider->wholeNumbers());
    EXPECT_EQ(slider->direction(), Slider::Direction::TopToBottom);
    EXPECT_EQ(slider->colors().pressedColor, Color(0, 1, 0, 1));
    EXPECT_EQ(slider->colors().normalColor, Color::white); // left out: kept
}

TEST_F(AuthoredFieldTest, TypesAreRegisteredByName) {
    RegisterUITypes();
    render::RegisterRenderTypes();
    // These are the full names that content files use in their "type" entries, so a renamed or
    // dropped registration would break the loading of existing prefabs. The name is streamed to
    // show which one failed.
    for (const char* name : {"engine::ui::RectTransform", "engine::ui::Canvas", "engine::ui::Button",
                             "engine::ui::InputField", "engine::ui::UIInputModule", "engine::render::Camera",
                             "engine::render::MeshRenderer"})
        EXPECT_TRUE(TypeRegistry::IsComponent(name)) << name;
}

} // namespace
} // namespace ui_test

namespace ui_test {
namespace {

// A prefab made for no particular screen: its root stretches over its parent, and its children
// keep their authored offsets from the anchors whatever size the root takes.
TEST_F(AuthoredFieldTest, APrefabsChildrenStayAtTheirAnchorsOnAnyParent) {
    RegisterUITypes();
    testkit::TempFolder folder;
    testkit::WriteFile(folder / "Panel.prefab.json", R"({"type": "prefab", "root": {"name": "Panel",
        "components": [{"type": "engine::ui::RectTransform", "fields": {"anchorMin": [0, 0], "anchorMax": [1, 1], "sizeDelta": [0, 0]}}],
        "children": [
          {"name": "Title", "transform": {"localPosition": [0, -75, 0]}, "components": [{"type": "engine::ui::RectTransform",
            "fields": {"anchorMin": [0.5, 1], "anchorMax": [0.5, 1], "pivot": [0.5, 1], "sizeDelta": [400, 50]}}]},
          {"name": "Next", "transform": {"localPosition": [-20, 20, 0]}, "components": [{"type": "engine::ui::RectTransform",
            "fields": {"anchorMin": [1, 0], "anchorMax": [1, 0], "pivot": [1, 0], "sizeDelta": [120, 40]}}]}]}})");
    // Set before the load, because the prefab is named by a path relative to the content root.
    // Being declared after folder, it is destroyed before the folder it points to.
    testkit::ScopedContentRoot content(folder.path().string());
    GameObject* prefab = AssetDatabase::LoadPrefab("Panel.prefab.json");
    ASSERT_NE(prefab, nullptr) << log.Messages(LogType::Error).size();
    for (Vector2 size : {Vector2(1920, 1080), Vector2(1280, 720), Vector2(800, 600)}) {
        SCOPED_TRACE(size.x);
        // Each size gets a new parent, destroyed at the end of the round along with the panel
        // under it, so no round sees the objects of an earlier one.
        auto* parent = Box("Screen", {0, 0}, size);
        GameObject* panel = Instantiate(prefab, parent->transform());
        auto* title = RectTransform::Of(panel->transform()->Find("Title")->gameObject());
        auto* next = RectTransform::Of(panel->transform()->Find("Next")->gameObject());
        // Anchors from 0 to 1 with a zero size delta make the root exactly as large as its parent.
        ExpectNear(RectTransform::Of(panel)->rect().size(), size);
        ExpectNear(title->anchoredPosition(), {0, -75});
        ExpectNear(next->anchoredPosition(), {-20, 20});
        const auto parentCorners = parent->GetWorldCorners();
        // Corner 1 is the top left and corner 3 the bottom right. With a parent 1080 high,
        // measured from its centre, the top is at 540 and the title's top edge at 540 - 75 = 465.
        // The pivot of [0.5, 1] is what makes the offset apply to that edge.
        EXPECT_NEAR(title->GetWorldCorners()[1].y, parentCorners[1].y - 75, 0.01f) << "75 below the top";
        // For a 1920 wide parent the right edge is 960 from the centre, so this corner is at 940.
        // The pivot [1, 0] puts the offset on the panel's bottom right corner.
        EXPECT_NEAR(next->GetWorldCorners()[3].x, parentCorners[3].x - 20, 0.01f) << "20 left of the right edge";
        EXPECT_NEAR(next->GetWorldCorners()[3].y, parentCorners[3].y + 20, 0.01f) << "20 above the bottom";
        Object::DestroyImmediate(parent->gameObject());
    }
}

// How a panel reaches the screen: whatever the order in which its parents got their real
// size, it ends at its anchors.
TEST_F(AuthoredFieldTest, APanelInsideStretchedParentsEndsAtItsAnchorsHoweverItArrives) {
    RegisterUITypes();
    testkit::TempFolder folder;
    const char* stretch = R"({"type": "engine::ui::RectTransform", "fields": {"anchorMin": [0, 0], "anchorMax": [1, 1], "sizeDelta": [0, 0]}})";
    const std::string panel = std::string(R"({"name": "Log", "transform": {"localPosition": [-24, 24, 0]}, "components": [
        {"type": "engine::ui::RectTransform", "fields": {"anchorMin": [1, 0], "anchorMax": [1, 0], "pivot": [1, 0], "sizeDelta": [400, 300]}}]})");
    testkit::WriteFile(folder / "Log.prefab.json", std::string(R"({"type": "prefab", "root": {"name": "LogRoot", "components": [)") +
                                                       stretch + R"(], "children": [)" + panel + "]}}");
    // The log nested in a stretched group of a stretched screen prefab.
    testkit::WriteFile(folder / "Screen.prefab.json",
                       std::string(R"({"type": "prefab", "root": {"name": "ScreenRoot", "components": [)") + stretch +
                           R"(], "children": [{"name": "Group", "components": [)" + stretch +
                           R"(], "children": [{"prefab": "Log.prefab.json"}, )" + panel + "]}]}}");
    testkit::ScopedContentRoot content(folder.path().string());
    GameObject* screen = AssetDatabase::LoadPrefab("Screen.prefab.json");
    ASSERT_NE(screen, nullptr);
    EXPECT_EQ(log.Count(LogType::Error), 0u);

    struct Case {
        const char* how;
        // Puts a copy of the screen prefab under `parent`, whose size is `size` in the end.
        GameObject* (*place)(GameObject* prefab, RectTransform* parent, Vector2 size);
    };
    // The lambdas capture nothing, which lets them convert to the plain function pointer in Case.
    // Whatever they need must come in through the parameters.
    const Case cases[] = {
        {"made under its sized parent",
         [](GameObject* prefab, RectTransform* parent, Vector2 size) {
             parent->SetSizeDelta(size);
             return Instantiate(prefab, parent->transform());
         }},
        {"made alone, then moved under its parent",
         [](GameObject* prefab, RectTransform* parent, Vector2 size) {
             parent->SetSizeDelta(size);
             GameObject* copy = Instantiate(prefab);
             copy->transform()->SetParent(parent->transform(), false);
             return copy;
         }},
        {"under a parent that gets its size afterwards",
         [](GameObject* prefab, RectTransform* parent, Vector2 size) {
             // With a parent of zero size, the stretched levels between have no size either when
             // the copy is made. The authored offset of (-24, 24) must survive that and still hold
             // once the parent grows.
             parent->SetSizeDelta({0, 0});
             GameObject* copy = Instantiate(prefab, parent->transform());
             parent->SetSizeDelta(size);
             return copy;
         }},
        {"moved under its parent before it wakes",
         [](GameObject* prefab, RectTransform* parent, Vector2 size) {
             parent->SetSizeDelta(size);
             // With the parent switched off, the copy becomes inactive in the hierarchy as it
             // moves in, and active again with the parent, which has its final size by then.
             parent->gameObject()->SetActive(false);
             GameObject* copy = Instantiate(prefab);
             copy->transform()->SetParent(parent->transform(), false);
             parent->gameObject()->SetActive(true);
             return copy;
         }},
    };
    for (const Case& c : cases)
        for (Vector2 size : {Vector2(1920, 1080), Vector2(800, 600)}) {
            SCOPED_TRACE(std::string(c.how) + " " + std::to_string(int(size.x)));
            // Starts at a size that no case ends with, so each place function has to set the real
            // one itself.
            auto* parent = Box("Screen", {0, 0}, {10, 10});
            GameObject* copy = c.place(screen, parent, size);
            // Read after place has run, since the parent was still 10 x 10 before it.
            const auto corners = parent->GetWorldCorners();
            int logs = 0;
            // The flag asks for inactive objects too, so a panel left switched off would still be
            // checked and counted.
            for (auto* rt : copy->GetComponentsInChildren<RectTransform>(true)) {
                if (rt->gameObject()->name() != "Log") continue;
                ++logs;
                ExpectNear(rt->anchoredPosition(), {-24, 24});
                const auto mine = rt->GetWorldCorners();
                // At 800 x 600, measured from the parent's centre, the corner is expected at (400
                // - 24, -300 + 24) = (376, -276).
                EXPECT_NEAR(mine[3].x, corners[3].x - 24, 0.01f) << "24 left of the right edge";
                EXPECT_NEAR(mine[3].y, corners[3].y + 24, 0.01f) << "24 above the bottom";
            }
            // Without this count the test would pass if the loop found no Log at all.
            EXPECT_EQ(logs, 2) << "the nested one and the screen's own";
            Object::DestroyImmediate(parent->gameObject());
        }
}

} // namespace
} // namespace ui_test
