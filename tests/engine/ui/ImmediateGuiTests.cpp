/*
 * Checks two kinds of drawing by the geometry they produce. Overlay components issue GUI calls
 * from OnGUI, and GUI::RunPass returns the commands recorded in one pass, so the tests compare
 * rectangles, colours, matrices and order without a screen. The last test reads the quads a
 * UIPolyline builds from its points.
 */
#include "engine/core/Behaviour.h"
#include "engine/core/GameObject.h"
#include "engine/ui/GUI.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UIPolyline.h"
#include "tests/support/WorldFixture.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

using namespace engine;
using namespace engine::ui;

// Lets a test swap what is drawn by assigning a function. With none assigned the overlay takes
// part in the pass but issues nothing.
class Overlay : public Behaviour, public IOnGUI {
    ENGINE_COMPONENT(Overlay)
public:
    std::function<void()> draw;
    void OnGUI() override {
        if (draw) draw();
    }
};

class ImmediateGui : public testkit::WorldFixture {};

TEST_F(ImmediateGui, APassRecordsWhatActiveOverlaysIssueWithAreasColourAndMatrix) {
    auto* overlay = GameObject::Create("debug")->AddComponent<Overlay>();
    auto* hidden = GameObject::Create("hidden")->AddComponent<Overlay>();
    hidden->draw = [] { GUI::Label(Rect(0, 0, 10, 10), "never"); };
    hidden->SetEnabled(false);
    GUIStyle big;
    big.fontSize = 20;
    big.normal.textColor = Color::yellow;
    big.padding = RectOffset(2, 2, 3, 5);
    // Captures big by reference, so the style must outlive the passes that run this function.
    overlay->draw = [&] {
        GUI::SetColor(Color(1, 1, 1, 0.5f));
        GUI::Box(Rect(10, 10, 100, 50), "frame");
        GUILayout::BeginArea(Rect(100, 200, 300, 400));
        GUILayout::Label("first", big);
        GUILayout::Label("second");
        GUIUtility::RotateAroundPivot(90, {150, 250});
        GUI::DrawTexture(Rect(0, 0, 4, 4), WhiteTexture());
        GUILayout::EndArea();
    };
    const auto& pass = GUI::RunPass();
    // The box, two labels and the texture. The disabled overlay adds nothing, and neither do the
    // calls that open and close the area.
    ASSERT_EQ(pass.size(), 4u);
    EXPECT_EQ(pass[0].kind, GUICommand::Kind::Box);
    EXPECT_EQ(pass[0].color, Color(1, 1, 1, 0.5f));
    // Layout labels stack inside the area; their height follows the style.
    EXPECT_EQ(pass[1].rect, Rect(100, 200, 300, 20 * 1.2f + 8));
    EXPECT_EQ(pass[1].color, Color::yellow * Color(1, 1, 1, 0.5f)); // the style colour under GUI::color
    EXPECT_EQ(pass[2].rect.y, 200 + 20 * 1.2f + 8);
    EXPECT_FLOAT_EQ(pass[2].rect.height, 13 * 1.2f);
    // The texture is placed in the area and turned a quarter about the pivot.
    EXPECT_EQ(pass[3].rect, Rect(100, 200, 4, 4));
    // The point is 10 to the right of the pivot (150, 250), so a quarter turn brings it to x = 150
    // and 10 above or below; fabs accepts either direction. The pivot is not shifted by the area's
    // origin of (100, 200), while the recorded rect is.
    Vector3 corner = pass[3].matrix.MultiplyPoint3x4({160, 250, 0});
    EXPECT_NEAR(corner.x, 150, 1e-3);
    EXPECT_NEAR(std::fabs(corner.y - 250), 10, 1e-3);
    EXPECT_EQ(WhiteTexture()->GetPixel(0, 0), Color::white);

    // Each pass starts over: colour and matrix reset, an unbalanced EndArea is refused.
    overlay->draw = [] {
        GUILayout::EndArea();
        GUI::Label(Rect(1, 2, 3, 4), "again");
    };
    const auto& next = GUI::RunPass();
    ASSERT_EQ(next.size(), 1u);
    EXPECT_EQ(next[0].color, Color::white);
    EXPECT_TRUE(next[0].matrix.isIdentity());
    EXPECT_EQ(log.Messages(LogType::Error).size(), 1u);
}

// The overlays a pass reaches follow every change since the last, in the scenes' order; one
// enabled by another's OnGUI draws from the next pass.
TEST_F(ImmediateGui, EachPassDrawsTheOverlaysActiveNowInHierarchyOrder) {
    // Each call runs a new pass and joins the texts in drawing order, so a call is also a step in
    // the test.
    auto labels = [] {
        std::string out;
        for (const auto& command : GUI::RunPass()) out += (out.empty() ? "" : " ") + command.text;
        return out;
    };
    auto overlay = [](GameObject* go, const std::string& text) {
        auto* o = go->AddComponent<Overlay>();
        o->draw = [text] { GUI::Label(Rect(0, 0, 1, 1), text); };
        return o;
    };
    auto* a = GameObject::Create("a");
    auto* b = GameObject::Create("b");
    auto* onA = overlay(a, "a");
    auto* onB = overlay(b, "b");
    EXPECT_EQ(labels(), "a b");
    // A second pass with nothing changed must give the same list.
    EXPECT_EQ(labels(), "a b");

    b->transform()->SetParent(a->transform()); // now a's child, still after it
    auto* c = GameObject::Create("c");
    overlay(c, "c");
    c->transform()->SetParent(a->transform());
    // Moves c ahead of b among the children of a, so the order follows the hierarchy and not the
    // order of creation.
    c->transform()->SetSiblingIndex(0);
    EXPECT_EQ(labels(), "a c b");
    overlay(b, "b2");
    // Two overlays on one object draw in the order they were added.
    EXPECT_EQ(labels(), "a c b b2");
    c->SetActive(false);
    onB->SetEnabled(false);
    EXPECT_EQ(labels(), "a b2");
    onA->draw = [onB] {
        GUI::Label(Rect(0, 0, 1, 1), "a");
        // The pass under way does not pick up onB, so the next result is still "a b2". It appears
        // as "b" in the pass after that.
        onB->SetEnabled(true);
    };
    EXPECT_EQ(labels(), "a b2");
    c->SetActive(true);
    // Removes onA, and with it the function that holds a pointer to onB, before b is destroyed
    // below.
    Object::DestroyImmediate(a->GetComponents<Overlay>().front());
    EXPECT_EQ(labels(), "c b b2");
    Object::DestroyImmediate(b);
    EXPECT_EQ(labels(), "c");
}

TEST_F(ImmediateGui, PolylineSegmentsAreQuadsOfTheLineThickness) {
    auto* rt = RectTransform::Create("wave");
    rt->SetSizeDelta({200, 100});
    auto* line = rt->gameObject()->AddComponent<UIPolyline>();
    line->SetLineThickness(4);
    line->SetPoints({{0, 0}, {10, 0}, {10, 0}, {10, 20}});
    auto quads = line->BuildQuads();
    // Four vertices per segment: three pairs of neighbouring points, less the one of zero length,
    // give 2 * 4 = 8.
    ASSERT_EQ(quads.size(), 8u); // the repeated point makes no segment
    // Half the thickness of 4 goes to each side, so a line along y = 0 has its edges at 2 and -2.
    // The second segment runs upwards at x = 10, which puts its right edge at 12.
    EXPECT_EQ(quads[0], Vector2(0, 2));
    EXPECT_EQ(quads[1], Vector2(0, -2));
    EXPECT_EQ(quads[6], Vector2(12, 20));
    line->loop = true;
    // Closing the line from the last point to the first adds one segment, so 3 * 4 = 12.
    EXPECT_EQ(line->BuildQuads().size(), 12u);
    line->loop = false;
    line->relativeSize = true;
    line->SetPoints({{0, 0}, {1, 1}});
    auto relative = line->BuildQuads();
    ASSERT_EQ(relative.size(), 4u);
    // The last two vertices lie on either side of the line's end, so their midpoint is the end
    // itself. In relative mode the point (1, 1) must land on the rect's upper right corner.
    Vector2 end = (relative[2] + relative[3]) * 0.5f;
    EXPECT_NEAR(end.x, rt->rect().xMax(), 1e-4);
    EXPECT_NEAR(end.y, rt->rect().yMax(), 1e-4);
    line->SetLineThickness(-3);
    EXPECT_EQ(line->lineThickness(), 0);
    line->SetPoints({{5, 5}});
    EXPECT_TRUE(line->BuildQuads().empty());
}

} // namespace
