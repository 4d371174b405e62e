/*
 * Checks what the pointer hits and which events follow. Some tests call RaycastAll directly and
 * compare names from front to back; others script mouse or touch input, run a frame and compare
 * the trace that the probes share. Most positions are given from the centre of the screen and
 * converted by Screen(). Among plain siblings, the panel made later lies in front. Moving onto a
 * probed panel writes events of its own, so tests often clear the trace before the part they
 * check.
 */
#include "EventProbe.h"
#include "UiFixture.h"

#include "engine/base/Exceptions.h"
#include "engine/render/Camera.h"
#include "engine/ui/Button.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Mask.h"

#include <vector>

namespace ui_test {
namespace {

class PointerEventTest : public UiFixture {
protected:
    PointerEventTest() { Frame(); } // the input module takes over on the first frame

    // Probes made here write to the fixture's one trace, so it also shows the order of events
    // between different objects.
    EventProbe* Probe(Image* image) { return image->gameObject()->AddComponent<EventProbe>(&trace); }
    // Works on event data of its own and runs no frame, so the scripted pointer and the trace stay
    // as they are.
    std::vector<std::string> HitsAt(Vector2 screen) {
        PointerEventData data(eventSystem);
        data.position = screen;
        std::vector<RaycastResult> results;
        eventSystem->RaycastAll(data, results);
        std::vector<std::string> names;
        for (auto& r : results) names.push_back(r.gameObject->name());
        return names;
    }
    void MoveTo(Vector2 fromCenter) {
        input->MoveMouse(Screen(fromCenter));
        Frame();
    }
};

using Names = std::vector<std::string>;

TEST_F(PointerEventTest, RaycastAllSortsFrontToBack) {
    Image* back = Panel("Back", {0, 0}, {100, 100});
    Panel("BackChild", {0, 0}, {50, 50}, back->rectTransform());
    Panel("Front", {0, 0}, {100, 100});
    // This panel and the next two are made after Front and would head the list if they took part:
    // one is no raycast target, one is disabled, and one has a group that lets rays through.
    Panel("NoTarget", {0, 0}, {100, 100})->SetRaycastTarget(false);
    Panel("Off", {0, 0}, {100, 100})->SetEnabled(false);
    Image* shielded = Panel("Shielded", {0, 0}, {100, 100});
    shielded->gameObject()->AddComponent<CanvasGroup>()->SetBlocksRaycasts(false);
    EXPECT_EQ(HitsAt(Screen({10, 10})), (Names{"Front", "BackChild", "Back"}));
    // BackChild reaches only 25 from the centre and the larger panels 50, so (40, 40) misses the
    // child and (60, 0) misses everything.
    EXPECT_EQ(HitsAt(Screen({40, 40})), (Names{"Front", "Back"}));
    EXPECT_EQ(HitsAt(Screen({60, 0})), Names{});

    // A nested canvas drawn on its own sorting order comes first, even placed earlier.
    RectTransform* popup = Box("Popup", {0, 0}, {100, 100});
    popup->transform()->SetAsFirstSibling();
    auto* popupCanvas = popup->gameObject()->AddComponent<Canvas>();
    popupCanvas->overrideSorting = true;
    popupCanvas->sortingOrder = 10;
    popup->gameObject()->AddComponent<GraphicRaycaster>();
    // It reaches 10 from the centre, so the point (5, 5) checked at the end lies inside it, as it
    // does inside the other small panels.
    Panel("PopupPanel", {0, 0}, {20, 20}, popup);
    // A second overlay canvas with a lower order goes behind.
    auto* underRect = RectTransform::Create("Under");
    auto* under = underRect->gameObject()->AddComponent<Canvas>();
    under->sortingOrder = -1;
    underRect->gameObject()->AddComponent<GraphicRaycaster>();
    Panel("UnderPanel", {0, 0}, {20, 20}, underRect);
    // A camera canvas is behind every overlay whatever its order.
    auto* camGo = GameObject::Create("Camera");
    camGo->transform()->SetPosition({0, 0, -10});
    auto* camRect = RectTransform::Create("CameraCanvas");
    auto* camCanvas = camRect->gameObject()->AddComponent<Canvas>();
    camCanvas->SetRenderMode(RenderMode::ScreenSpaceCamera);
    camCanvas->SetWorldCamera(camGo->AddComponent<render::Camera>());
    // Far above the popup's 10, so only the render mode can explain why this canvas comes last.
    camCanvas->sortingOrder = 100;
    camRect->gameObject()->AddComponent<GraphicRaycaster>();
    Panel("CameraPanel", {0, 0}, {20, 20}, camRect);

    EXPECT_EQ(HitsAt(Screen({5, 5})), (Names{"PopupPanel", "Front", "BackChild", "Back", "UnderPanel", "CameraPanel"}));
}

TEST_F(PointerEventTest, WorldCanvasesAreHitThroughTheCameraNearestFirst) {
    auto* camGo = GameObject::Create("Main Camera");
    // No canvas below is given a camera of its own; the rays go through the one with this tag.
    camGo->SetTag("MainCamera");
    camGo->AddComponent<render::Camera>();
    auto worldCanvas = [&](const char* name, float z, float yaw) {
        auto* rt = RectTransform::Create(name);
        rt->gameObject()->AddComponent<Canvas>()->SetRenderMode(RenderMode::WorldSpace);
        rt->gameObject()->AddComponent<GraphicRaycaster>();
        rt->SetSizeDelta({4, 4});
        rt->transform()->SetPosition({0, 0, z});
        rt->transform()->SetRotation(Quaternion::Euler(0, yaw, 0));
        Panel(std::string(name) + "Panel", {0, 0}, {4, 4}, rt);
        return rt;
    };
    // Far is made before Near, so creation order alone could not give the expected result.
    worldCanvas("Far", 20, 0);
    worldCanvas("Near", 10, 0);
    // The nearest of the three, but turned by 180 degrees: it shows its back and is not hit.
    worldCanvas("Backwards", 5, 180);
    PointerEventData data(eventSystem);
    data.position = {400, 300};
    std::vector<RaycastResult> results;
    eventSystem->RaycastAll(data, results);
    ASSERT_EQ(results.size(), 2u);
    EXPECT_EQ(results[0].gameObject->name(), "NearPanel");
    EXPECT_EQ(results[1].gameObject->name(), "FarPanel");
    EXPECT_NEAR(results[0].distance, 10 - 0.3f, 1e-3f); // from the near plane
    ExpectNear(results[0].worldPosition, {0, 0, 10});
    // Outside the camera's view nothing is hit.
    data.position = {900, 300};
    // The list still holds the two earlier hits, so the call has to clear it even when it finds
    // nothing.
    eventSystem->RaycastAll(data, results);
    EXPECT_TRUE(results.empty());
}

TEST_F(PointerEventTest, OnlyTheCurrentEventSystemProcesses) {
    Image* panel = Panel("Panel", {0, 0}, {100, 100});
    Probe(panel);
    auto* otherGo = GameObject::Create("Other EventSystem");
    auto* other = otherGo->AddComponent<EventSystem>();
    auto otherInput = std::make_shared<ScriptedUIInput>();
    otherGo->AddComponent<UIInputModule>()->SetInputSource(otherInput);
    // Adding a second event system does not displace the first.
    EXPECT_EQ(EventSystem::current(), eventSystem);
    otherInput->MoveMouse(Screen({0, 0}));
    Frames(2);
    EXPECT_EQ(trace.Joined(), "");
    // Disabling the current system hands over to the other, whose pointer already rests on the
    // panel. Two frames leave its module time to take over and process.
    eventSystem->SetEnabled(false);
    EXPECT_EQ(EventSystem::current(), other);
    Frames(2);
    EXPECT_EQ(trace.Joined(), "Panel:Enter");
}

TEST_F(PointerEventTest, MasksClipHitsToTheirRect) {
    Image* viewport = Panel("Viewport", {0, 0}, {100, 100});
    viewport->gameObject()->AddComponent<RectMask2D>();
    // Spans y from 30 to 90 while the viewport ends at 50: (0, 45) is inside both, (0, 70) only in
    // the part that the mask cuts off.
    Panel("Item", {0, 60}, {40, 60}, viewport->rectTransform());
    EXPECT_EQ(HitsAt(Screen({0, 45})), (Names{"Item", "Viewport"}));
    EXPECT_EQ(HitsAt(Screen({0, 70})), Names{});
    viewport->GetComponent<RectMask2D>()->SetEnabled(false);
    EXPECT_EQ(HitsAt(Screen({0, 70})), Names{"Item"});
}

TEST_F(PointerEventTest, EnterAndExitFollowTheHierarchy) {
    Image* outer = Panel("Outer", {0, 0}, {200, 200});
    Image* inner = Panel("Inner", {50, 0}, {50, 50}, outer->rectTransform());
    Image* sibling = Panel("Sibling", {300, 0}, {50, 50});
    Probe(outer);
    Probe(inner);
    Probe(sibling);
    // The steps form one path, so their order matters: each expectation starts where the previous
    // step left the pointer. Going from Inner to (-50, 0) stays within Outer, which therefore gets
    // neither an exit nor a second enter.
    const struct {
        Vector2 at;
        const char* events;
    } steps[] = {
        {{50, 0}, "Inner:Enter Outer:Enter"},
        {{55, 5}, ""},
        {{-50, 0}, "Inner:Exit"},
        {{300, 0}, "Outer:Exit Sibling:Enter"},
        {{1000, 0}, "Sibling:Exit"},
    };
    for (const auto& s : steps) {
        trace.Clear();
        MoveTo(s.at);
        EXPECT_EQ(trace.Joined(), s.events);
    }
    MoveTo({50, 0});
    EXPECT_TRUE(eventSystem->IsPointerOverGameObject());
    // The module going away leaves everything.
    trace.Clear();
    module->SetEnabled(false);
    // No frame runs here: disabling the module sends the exits itself, child before parent.
    EXPECT_EQ(trace.Joined(), "Inner:Exit Outer:Exit");
}

TEST_F(PointerEventTest, ClickNeedsPressAndReleaseOnTheSameHandler) {
    Image* a = Panel("A", {-100, 0}, {50, 50});
    Image* b = Panel("B", {100, 0}, {50, 50});
    EventProbe* probeA = Probe(a);
    Probe(b);
    MoveTo({-100, 0});
    trace.Clear();
    // Press and release fall into the same frame, and both still produce their events.
    input->ClickMouse();
    Frame(0.1f);
    EXPECT_EQ(trace.Joined(), "A:Down A:Up A:Click");
    input->ClickMouse();
    Frame(0.1f);
    EXPECT_EQ(probeA->lastClickCount, 2);
    // Two clicks 0.1 s apart count as a run; after this further 0.5 s the count starts again at 1.
    Frame(0.5f);
    input->ClickMouse();
    Frame(0.1f);
    EXPECT_EQ(probeA->lastClickCount, 1);

    trace.Clear();
    input->PressMouse();
    Frame();
    // Move and release arrive in one frame. A gets the Up because it took the press, but no Click
    // follows, since the pointer is over B by then.
    input->MoveMouse(Screen({100, 0}));
    input->ReleaseMouse();
    Frame();
    // The release is handled before the move that came with it.
    EXPECT_EQ(trace.Joined(), "A:Down A:Up A:Exit B:Enter");

    // The right button presses but clicks only for handlers that take it.
    trace.Clear();
    input->ClickMouse(1);
    Frame();
    EXPECT_EQ(trace.Joined(), "B:Down B:Up B:Click");
}

TEST_F(PointerEventTest, DragStartsPastTheThresholdAndEndsThePress) {
    Image* list = Panel("List", {0, 0}, {300, 300});
    list->gameObject()->AddComponent<DragProbe>(&trace);
    Image* item = Panel("Item", {0, 0}, {100, 100}, list->rectTransform());
    Probe(item);
    MoveTo({0, 0});
    trace.Clear();
    input->PressMouse();
    Frame();
    // 5 pixels from the press stay within the threshold, so no BeginDrag follows; the move to 30
    // below passes it.
    input->MoveMouse(Screen({0, 5}));
    Frame();
    EXPECT_EQ(trace.Joined(), "Item:Down List:InitDrag");
    input->MoveMouse(Screen({0, 30}));
    Frame();
    input->MoveMouse(Screen({0, 45}));
    Frame();
    // A move that comes with the release is not dragged: the release ends the drag first.
    input->MoveMouse(Screen({0, 60}));
    input->ReleaseMouse();
    Frame();
    // The press goes to Item and the drag to its parent List. Item:Up comes with BeginDrag, so the
    // final release brings Item neither an Up nor a Click. Drop precedes EndDrag, and Item:Exit is
    // last because (0, 60) lies outside Item, which reaches only 50 from the centre.
    EXPECT_EQ(trace.Joined(), "Item:Down List:InitDrag List:BeginDrag Item:Up List:Drag List:Drag List:Drop "
                              "List:EndDrag Item:Exit");
}

TEST_F(PointerEventTest, ScrollGoesToTheNearestScrollHandler) {
    Image* view = Panel("View", {0, 0}, {300, 300});
    auto* drag = view->gameObject()->AddComponent<DragProbe>(&trace);
    Panel("Row", {0, 0}, {100, 20}, view->rectTransform());
    MoveTo({0, 0});
    input->Scroll({0, 3});
    Frame();
    // Row is in front but handles no scroll, so the event climbs to its parent.
    EXPECT_EQ(trace.Joined(), "View:Scroll");
    ExpectNear(drag->lastScroll, {0, 3});
}

TEST_F(PointerEventTest, TouchesAreSeparatePointers) {
    // Otherwise the mouse would be a further pointer whose events could mix into the trace.
    input->SetMousePresent(false);
    Image* left = Panel("Left", {-200, 0}, {100, 100});
    Image* right = Panel("Right", {200, 0}, {100, 100});
    Probe(left);
    Probe(right);
    input->TouchDown(0, Screen({-200, 0}));
    input->TouchDown(1, Screen({200, 0}));
    Frame();
    EXPECT_EQ(trace.Joined(), "Left:Enter Left:Down Right:Enter Right:Down");
    trace.Clear();
    input->TouchUp(1);
    Frame();
    // A lifted finger also leaves the panel, unlike a released mouse button. The touch on Left
    // goes on unaffected.
    EXPECT_EQ(trace.Joined(), "Right:Up Right:Click Right:Exit");
    EXPECT_TRUE(module->IsPointerOverGameObject(0));
    EXPECT_FALSE(module->IsPointerOverGameObject(1));
}

TEST_F(PointerEventTest, PressingBesideTheSelectionClearsIt) {
    auto* buttonRect = Box("Button", {-100, 0}, {80, 40});
    buttonRect->gameObject()->AddComponent<Image>();
    auto* button = buttonRect->gameObject()->AddComponent<Button>();
    Panel("Backdrop", {100, 0}, {80, 40});
    MoveTo({-100, 0});
    input->ClickMouse();
    Frame();
    EXPECT_EQ(eventSystem->currentSelectedGameObject(), button->gameObject());
    MoveTo({100, 0});
    input->ClickMouse();
    Frame();
    // Backdrop is hit but holds no selectable control, so the press clears the selection.
    EXPECT_EQ(eventSystem->currentSelectedGameObject(), nullptr);
}

TEST_F(PointerEventTest, AThrowingHandlerIsLoggedAndTheOthersRun) {
    Image* panel = Panel("Panel", {0, 0}, {100, 100});
    EventProbe* thrower = Probe(panel);
    thrower->onClick = [] { throw InvalidOperationException("handler failed"); };
    EventProbe* second = Probe(panel);
    int secondClicks = 0;
    second->onClick = [&] { ++secondClicks; };
    MoveTo({0, 0});
    input->ClickMouse();
    Frame();
    // Both probes sit on the same object. The exception has to be caught around the single
    // handler: if it stopped the dispatch, the second probe would miss its click.
    EXPECT_EQ(secondClicks, 1);
    EXPECT_TRUE(log.Contains(LogType::Exception, "handler failed"));
}

} // namespace
} // namespace ui_test
