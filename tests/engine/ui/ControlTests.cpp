/*
 * Drives toggles, sliders, scrollbars and scroll views through simulated pointer and navigation
 * input as well as direct setters, then compares values, events and anchors. Input calls only set
 * up the device state, and the following Frame() lets the event system act on it, so each step of
 * a press, drag and release gets its own frame. Pointer positions are given from the screen centre
 * and turned into pixels by Screen(). The slider and scroll view fixtures build their widget in
 * the constructor and record its events in a vector for the tests to inspect.
 */
#include "UiFixture.h"

#include "engine/base/Exceptions.h"
#include "engine/ui/CanvasRenderer.h"
#include "engine/ui/Mask.h"
#include "engine/ui/ScrollRect.h"
#include "engine/ui/Scrollbar.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Toggle.h"

#include <cmath>
#include <vector>

namespace ui_test {
namespace {

class ControlTest : public UiFixture {
protected:
    // Runs before the constructors of derived fixtures, so the widgets they build have not been
    // through a frame when a test begins.
    ControlTest() { Frame(); }
    // Moves the pointer and clicks within one frame. The offset is from the centre, so {100, 0}
    // hits a box placed at (100, 0).
    void ClickAt(Vector2 fromCenter) {
        input->MoveMouse(Screen(fromCenter));
        input->ClickMouse();
        Frame();
    }
};

TEST_F(ControlTest, ToggleGroupKeepsOneOn) {
    auto* groupGo = Box("Group", {0, 0}, {10, 10})->gameObject();
    auto* group = groupGo->AddComponent<ToggleGroup>();
    std::vector<Toggle*> toggles;
    std::vector<std::string> events;
    for (int i = 0; i < 3; ++i) {
        // The centres are at x = -100, 0 and 100 and the boxes are 40 wide, so a click at one
        // centre cannot touch a neighbour.
        auto* rt = Box("T" + std::to_string(i), {-100.0f + 100 * i, 0}, {40, 40});
        rt->gameObject()->AddComponent<Image>();
        auto* t = rt->gameObject()->AddComponent<Toggle>();
        // The index is captured by value because the loop variable is gone when the event fires.
        // The listener is attached before SetGroup, so events from joining the group are recorded
        // as well and have to be cleared below.
        t->onValueChanged.AddListener(engine::Unowned([&events, i](bool on) { events.push_back(std::to_string(i) + (on ? "+" : "-")); }));
        t->SetGroup(group);
        toggles.push_back(t);
    }
    auto states = [&] {
        std::string s;
        for (auto* t : toggles) s += t->isOn() ? '1' : '0';
        return s;
    };
    EXPECT_EQ(states(), "100"); // the first to join a group with none on is switched on
    events.clear();
    ClickAt({100, 0});
    EXPECT_EQ(states(), "001");
    // The toggle that was on reports off before the new one reports on.
    EXPECT_EQ(events, (std::vector<std::string>{"0-", "2+"}));
    ClickAt({100, 0}); // the last one on stays on
    EXPECT_EQ(states(), "001");
    ClickAt({-100, 0});

    group->allowSwitchOff = true;
    // The click before this one left the first toggle on, so with switching off allowed this one
    // leaves none on.
    ClickAt({-100, 0});
    EXPECT_EQ(states(), "000");
    EXPECT_FALSE(group->AnyTogglesOn());
    group->allowSwitchOff = false;
    // Clearing allowSwitchOff changes no toggle by itself. This call restores the rule by
    // switching on the first member.
    group->EnsureValidState();
    EXPECT_EQ(states(), "100");
    events.clear();
    // False suppresses the events. The call also leaves none on although allowSwitchOff is false,
    // so the rule does not hold again until something restores it.
    group->SetAllTogglesOff(false);
    EXPECT_EQ(states(), "000");
    EXPECT_TRUE(events.empty());
    toggles[1]->SetIsOnWithoutNotify(true);
    EXPECT_EQ(group->GetFirstActiveToggle(), toggles[1]);
    EXPECT_TRUE(events.empty());

    auto* strangerRt = Box("Stranger", {0, 200}, {10, 10});
    auto* stranger = strangerRt->gameObject()->AddComponent<Toggle>();
    // Only members may report to the group. This toggle never joined, so the call throws.
    EXPECT_THROW(group->NotifyToggleOn(stranger), ArgumentException);
}

TEST_F(ControlTest, ToggleGraphicShowsTheState) {
    auto* rt = Box("Check", {0, 0}, {40, 40});
    rt->gameObject()->AddComponent<Image>();
    auto* mark = Panel("Mark", {0, 0}, {20, 20}, rt);
    auto* toggle = rt->gameObject()->AddComponent<Toggle>();
    // Assigned before the first frame, because that is when the toggle brings its graphic in line
    // with the state.
    toggle->graphic = mark;
    Frame(); // its start shows the state at once
    // Without a transition the alpha changes inside SetIsOn, so it is read with no frame in
    // between. The fade below takes 0.1 seconds: half the alpha after 0.05 and all of it after
    // another 0.05.
    toggle->toggleTransition = Toggle::ToggleTransition::None;
    toggle->SetIsOn(false);
    EXPECT_EQ(mark->canvasRenderer()->GetAlpha(), 0);
    toggle->toggleTransition = Toggle::ToggleTransition::Fade;
    toggle->SetIsOn(true);
    Frame(0.05f);
    EXPECT_NEAR(mark->canvasRenderer()->GetAlpha(), 0.5f, 1e-3f);
    Frame(0.05f);
    EXPECT_EQ(mark->canvasRenderer()->GetAlpha(), 1);
}

class SliderTest : public ControlTest {
protected:
    // The slider shows its value by moving the anchors of the fill and handle, which are fractions
    // of their parents. Both areas are therefore stretched over the full 200 px. The range is 0 to
    // 10, and the listener is added last so that the setup records no values.
    SliderTest() {
        auto* rt = Box("Slider", {0, 0}, {200, 20});
        rt->gameObject()->AddComponent<Image>();
        auto* fillArea = Box("Fill Area", {0, 0}, {0, 0}, rt);
        fillArea->SetAnchorMin({0, 0});
        fillArea->SetAnchorMax({1, 1});
        fill = Box("Fill", {0, 0}, {0, 0}, fillArea);
        auto* handleArea = Box("Handle Slide Area", {0, 0}, {0, 0}, rt);
        handleArea->SetAnchorMin({0, 0});
        handleArea->SetAnchorMax({1, 1});
        handle = Box("Handle", {0, 0}, {20, 0}, handleArea);
        handle->gameObject()->AddComponent<Image>();
        slider = rt->gameObject()->AddComponent<Slider>();
        slider->SetFillRect(fill);
        slider->SetHandleRect(handle);
        slider->SetMaxValue(10);
        slider->onValueChanged.AddListener(engine::Unowned([this](float v) { values.push_back(v); }));
    }
    Slider* slider = nullptr;
    RectTransform* fill = nullptr;
    RectTransform* handle = nullptr;
    std::vector<float> values;
};

TEST_F(SliderTest, ValueIsClampedRoundedAndShown) {
    // 12 is clamped to 10 and reported as 10. Setting 10 again changes nothing, so only one event
    // is expected.
    slider->SetValue(12);
    slider->SetValue(10);
    EXPECT_EQ(values, std::vector<float>{10});
    slider->SetValue(2.5f);
    EXPECT_FLOAT_EQ(slider->normalizedValue(), 0.25f);
    EXPECT_FLOAT_EQ(fill->anchorMax().x, 0.25f);
    EXPECT_FLOAT_EQ(handle->anchorMin().x, 0.25f);
    EXPECT_FLOAT_EQ(handle->anchorMax().x, 0.25f);
    // Switching to whole numbers rounds the current 2.5 at once.
    slider->SetWholeNumbers(true);
    EXPECT_FLOAT_EQ(slider->value(), 2); // halves go to even
    slider->SetValue(3.5f);
    EXPECT_FLOAT_EQ(slider->value(), 4);
    values.clear();
    slider->SetValueWithoutNotify(7);
    EXPECT_TRUE(values.empty());
    EXPECT_FLOAT_EQ(slider->value(), 7);
    slider->SetDirection(Slider::Direction::RightToLeft);
    // From right to left the fill grows from the right edge: 7 of 10 covers 0.3 to 1.
    EXPECT_FLOAT_EQ(fill->anchorMin().x, 0.3f);
    EXPECT_FLOAT_EQ(fill->anchorMax().x, 1);
    // Minimum and maximum are now both 10. The value is pulled up from 7, and the normalized value
    // is 0 instead of a division by zero.
    slider->SetMinValue(10);
    EXPECT_FLOAT_EQ(slider->value(), 10);
    EXPECT_FLOAT_EQ(slider->normalizedValue(), 0); // empty range
}

TEST_F(SliderTest, PointerPressAndDragSetTheValue) {
    // A press on the track jumps to the pointer: x = 50 is 150 px along the 200 px track, so 0.75
    // of the range, or 7.5. Dragging to -50 gives 50 / 200, or 2.5.
    input->MoveMouse(Screen({50, 0}));
    input->PressMouse();
    Frame();
    EXPECT_FLOAT_EQ(slider->value(), 7.5f);
    input->MoveMouse(Screen({-50, 0}));
    Frame();
    EXPECT_FLOAT_EQ(slider->value(), 2.5f);
    input->ReleaseMouse();
    Frame();
    // Grabbing the handle off its centre keeps that offset while dragging.
    input->MoveMouse(Screen({-45, 0}));
    input->PressMouse();
    Frame();
    // At 2.5 the handle is centred on x = -50 and covers -60 to -40, so -45 grabs it 5 px off
    // centre and must not move it. The drag to 55 then puts its centre at 50, which is 7.5.
    EXPECT_FLOAT_EQ(slider->value(), 2.5f);
    input->MoveMouse(Screen({55, 0}));
    Frame();
    EXPECT_FLOAT_EQ(slider->value(), 7.5f);
    input->ReleaseMouse();
    Frame();
    // The press has selected the slider, which is why the navigation input below reaches it.
    EXPECT_EQ(eventSystem->currentSelectedGameObject(), slider->gameObject());
    // Moving along the axis steps a tenth of the range.
    input->SetNavigate({1, 0});
    Frame();
    EXPECT_FLOAT_EQ(slider->value(), 8.5f);
    slider->SetInteractable(false);
    slider->Select();
    // Lets the navigation go back to neutral for a frame, so the next push counts as a new one and
    // not as the old one still held.
    input->SetNavigate({0, 0});
    Frame();
    input->SetNavigate({1, 0});
    Frame();
    EXPECT_FLOAT_EQ(slider->value(), 8.5f);
}

TEST_F(ControlTest, ScrollbarStepsPagesAndDrags) {
    auto* bar = Box("Bar", {0, 0}, {200, 20});
    bar->gameObject()->AddComponent<Image>();
    auto* area = Box("Sliding Area", {0, 0}, {0, 0}, bar);
    area->SetAnchorMin({0, 0});
    area->SetAnchorMax({1, 1});
    auto* handle = Box("Handle", {0, 0}, {0, 0}, area);
    handle->gameObject()->AddComponent<Image>();
    auto* scrollbar = bar->gameObject()->AddComponent<Scrollbar>();
    scrollbar->SetHandleRect(handle);
    scrollbar->SetSize(0.2f);
    // The size is the handle's share of the track: 0.2 of 200 px is 40 px, which leaves 160 px to
    // move in.
    EXPECT_FLOAT_EQ(handle->anchorMin().x, 0);
    EXPECT_FLOAT_EQ(handle->anchorMax().x, 0.2f);
    scrollbar->SetNumberOfSteps(5);
    scrollbar->SetValue(0.3f);
    // Five steps allow 0, 0.25, 0.5, 0.75 and 1, and 0.3 is nearest to 0.25. Zero steps makes the
    // value continuous again.
    EXPECT_FLOAT_EQ(scrollbar->value(), 0.25f);
    scrollbar->SetNumberOfSteps(0);
    scrollbar->SetValue(0);

    // Holding beside the handle pages towards the pointer, one page a frame, and stops under it.
    input->MoveMouse(Screen({90, 0}));
    input->PressMouse();
    std::vector<float> seen;
    for (int i = 0; i < 6; ++i) {
        Frame();
        // Rounded to tenths so that small float errors from repeated adding do not break the exact
        // comparison.
        seen.push_back(std::round(scrollbar->value() * 10) / 10);
    }
    EXPECT_EQ(seen, (std::vector<float>{0.2f, 0.4f, 0.6f, 0.8f, 1.0f, 1.0f}));
    input->ReleaseMouse();
    Frame();

    // Dragging the handle moves it with the pointer: 160 px of free track span the values.
    input->MoveMouse(Screen({80, 0}));
    input->PressMouse();
    Frame();
    input->MoveMouse(Screen({0, 0}));
    Frame();
    EXPECT_NEAR(scrollbar->value(), 0.5f, 1e-4f);
    input->ReleaseMouse();
    Frame();
}

class ScrollViewTest : public ControlTest {
protected:
    // The content is 600 high in a 200 high view, so 400 can scroll. Its anchors and pivot are at
    // the top, which makes anchoredPosition.y the distance scrolled down, from 0 to 400. Clamped
    // movement without inertia keeps the results exact, and tests that need other behaviour switch
    // it on.
    ScrollViewTest() {
        view = Box("Scroll View", {0, 0}, {200, 200});
        view->gameObject()->AddComponent<Image>();
        viewport = Box("Viewport", {0, 0}, {0, 0}, view);
        viewport->SetAnchorMin({0, 0});
        viewport->SetAnchorMax({1, 1});
        viewport->gameObject()->AddComponent<RectMask2D>();
        content = Box("Content", {0, 0}, {0, 600}, viewport);
        content->SetAnchorMin({0, 1});
        content->SetAnchorMax({1, 1});
        content->SetPivot({0.5f, 1});
        content->SetAnchoredPosition({0, 0});
        scroll = view->gameObject()->AddComponent<ScrollRect>();
        scroll->SetContent(content);
        scroll->SetViewport(viewport);
        scroll->horizontal = false;
        scroll->movementType = ScrollRect::MovementType::Clamped;
        scroll->inertia = false;
        scroll->onValueChanged.AddListener(engine::Unowned([this](Vector2 p) { positions.push_back(p.y); }));
    }
    RectTransform* view = nullptr;
    RectTransform* viewport = nullptr;
    RectTransform* content = nullptr;
    ScrollRect* scroll = nullptr;
    std::vector<float> positions;
};

TEST_F(ScrollViewTest, NormalizedPositionMapsToTheContentOffset) {
    EXPECT_FLOAT_EQ(scroll->verticalNormalizedPosition(), 1); // top in view
    scroll->SetVerticalNormalizedPosition(0);
    // Normalized 1 is the top and 0 the bottom, so the offset is (1 - position) x 400: 400 for 0
    // and 300 for 0.25.
    EXPECT_NEAR(content->anchoredPosition().y, 400, 1e-3f);
    scroll->SetVerticalNormalizedPosition(0.25f);
    EXPECT_NEAR(content->anchoredPosition().y, 300, 1e-3f);
    EXPECT_NEAR(scroll->verticalNormalizedPosition(), 0.25f, 1e-5f);
    Frame();
    // Stops the test here if nothing was recorded, since back() on an empty vector is undefined.
    ASSERT_FALSE(positions.empty());
    EXPECT_NEAR(positions.back(), 0.25f, 1e-5f);
    // Content smaller than the view is counted as filling it: nothing to scroll, position 0.
    content->SetSizeDelta({0, 100});
    content->SetAnchoredPosition({0, 0});
    EXPECT_FLOAT_EQ(scroll->verticalNormalizedPosition(), 0);
}

TEST_F(ScrollViewTest, WheelAndDragMoveTheContentWithinItsEnds) {
    scroll->scrollSensitivity = 50;
    input->MoveMouse(Screen({0, 0}));
    // One notch down moves the content up by the sensitivity, 50. Two notches up would take it to
    // -50, which is clamped to 0.
    input->Scroll({0, -1});
    Frame();
    EXPECT_NEAR(content->anchoredPosition().y, 50, 1e-3f);
    input->Scroll({0, 2});
    Frame();
    EXPECT_NEAR(content->anchoredPosition().y, 0, 1e-3f); // clamped at the top

    input->PressMouse();
    Frame();
    // This move only passes the drag threshold, and the drag is counted from here. Going on to 130
    // therefore scrolls 100, and 700 would scroll 670 but stops at 400.
    input->MoveMouse(Screen({0, 30}));
    Frame();
    input->MoveMouse(Screen({0, 130}));
    Frame();
    // The drag counts from where it began, past the drag threshold.
    EXPECT_NEAR(content->anchoredPosition().y, 100, 1e-3f);
    input->MoveMouse(Screen({0, 700}));
    Frame();
    EXPECT_NEAR(content->anchoredPosition().y, 400, 1e-3f); // clamped at the bottom
    input->ReleaseMouse();
    Frame();
}

TEST_F(ScrollViewTest, ElasticEdgesSpringBackAndInertiaDecays) {
    scroll->movementType = ScrollRect::MovementType::Elastic;
    input->MoveMouse(Screen({0, 0}));
    input->PressMouse();
    Frame();
    // Starts the drag downwards while the content is already at the top, so all further movement
    // goes past the edge.
    input->MoveMouse(Screen({0, -20}));
    Frame();
    input->MoveMouse(Screen({0, -100}));
    Frame();
    float stretched = content->anchoredPosition().y;
    EXPECT_LT(stretched, 0);
    EXPECT_GT(stretched, -100); // rubber band gives less than the pointer moved
    input->ReleaseMouse();
    // After the release the content gets 60 frames to settle within half a unit of the edge.
    Frames(60);
    EXPECT_NEAR(content->anchoredPosition().y, 0, 0.5f);

    // Unrestricted movement keeps clamping and springing out of the inertia check.
    scroll->movementType = ScrollRect::MovementType::Unrestricted;
    scroll->inertia = true;
    scroll->SetVelocity({0, 100});
    float before = content->anchoredPosition().y;
    Frame(0.5f);
    // Velocity decays by a power of the elapsed seconds: 100 x 0.135^0.5 is about 36.7. The
    // content moves by the decayed velocity, about 36.7 x 0.5 = 18.4, not by the starting one.
    float kept = 100 * std::pow(0.135f, 0.5f);
    EXPECT_NEAR(scroll->velocity().y, kept, 1e-3f);
    EXPECT_NEAR(content->anchoredPosition().y - before, kept * 0.5f, 1e-3f);
}

TEST_F(ScrollViewTest, ScrollbarFollowsAndDrivesTheView) {
    auto* barRect = Box("Scrollbar", {150, 0}, {20, 200});
    auto* handle = Box("Handle", {0, 0}, {0, 0}, barRect);
    auto* bar = barRect->gameObject()->AddComponent<Scrollbar>();
    bar->SetHandleRect(handle);
    // Bottom to top makes the bar's value agree with the view's normalized position, where 1 is
    // the top.
    bar->SetDirection(Scrollbar::Direction::BottomToTop);
    scroll->SetVerticalScrollbar(bar);
    Frame();
    // The handle size is the visible share of the content, 200 / 600.
    EXPECT_NEAR(bar->size(), 1.0f / 3, 1e-4f);
    EXPECT_NEAR(bar->value(), 1, 1e-4f);
    bar->SetValue(0.5f);
    // Setting the bar moves the content at once. In the other direction, the bar catches up with
    // the view in the next frame.
    EXPECT_NEAR(content->anchoredPosition().y, 200, 1e-3f);
    scroll->SetVerticalNormalizedPosition(0);
    Frame();
    EXPECT_NEAR(bar->value(), 0, 1e-4f);
}

} // namespace
} // namespace ui_test
