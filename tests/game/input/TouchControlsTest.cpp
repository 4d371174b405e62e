/*
 * Drives on-screen buttons, a drag field and sticks with simulated fingers, and checks the values
 * they send to gamepad controls. Each control is set up on an inactive object of an 800 x 600
 * canvas and then activated, so that it starts with its settings in place. Touch queues one touch
 * event and runs a frame; the control that takes the finger locks it in the shared input manager,
 * and its gamepad value is read after one more frame. Lifting the finger must give back the locks
 * and bring the value to zero.
 */
#include "GameInputFixture.h"

#include "engine/input/EnhancedTouch.h"
#include "engine/render/Screen.h"
#include "engine/ui/BaseRaycaster.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "game/input/KstOnScreenButton.h"
#include "game/input/KstOnScreenDragField.h"
#include "game/input/KstOnScreenStick.h"

using namespace engine;
using namespace engine::input;
using game_input_test::GameInputFixture;
using Orvane::Input::AxisOptions;
using Orvane::Input::InputManager;
using Orvane::Input::KstOnScreenButton;
using Orvane::Input::KstOnScreenDragField;
using Orvane::Input::KstOnScreenStick;
using Orvane::Input::StickType;

namespace {

// An 800 x 600 overlay canvas; boxes are placed by their centre relative to the screen centre.
class TouchControlsTest : public GameInputFixture {
protected:
    TouchControlsTest() {
        render::Screen::SetSize(800, 600);
        render::Screen::SetDpi(160);
        MakeManager();
        canvasRect = ui::RectTransform::Create("Canvas");
        canvasRect->gameObject()->AddComponent<ui::Canvas>();
        canvasRect->gameObject()->AddComponent<ui::GraphicRaycaster>();
        GameObject::Create("EventSystem")->AddComponent<ui::EventSystem>();
    }
    // The dpi is global state: the 160 set above, or the 0 that one test sets, would otherwise
    // carry over into later tests of the same process.
    ~TouchControlsTest() override { render::Screen::SetDpi(96); }

    // A null parent means the canvas. Boxes made later lie in front of earlier siblings, so the
    // order of the calls decides which control a finger meets first. A stick's ring and knob pass
    // false for image, which leaves its area as the only part with a graphic.
    ui::RectTransform* Box(const std::string& name, Vector2 center, Vector2 size, ui::RectTransform* parent = nullptr,
                           bool image = true) {
        auto* rt = ui::RectTransform::Create(name, parent ? parent : canvasRect);
        rt->SetSizeDelta(size);
        rt->SetAnchoredPosition(center);
        if (image) rt->gameObject()->AddComponent<ui::Image>();
        return rt;
    }
    // Controls are made on an inactive object so that their path is set before they enable.
    template <class T>
    T* Control(ui::RectTransform* rect, const std::string& path) {
        // The object is still inactive on return: the caller sets the remaining fields and then
        // activates it.
        rect->gameObject()->SetActive(false);
        auto* control = rect->gameObject()->AddComponent<T>();
        control->SetControlPath(path);
        return control;
    }
    // Returns an active button of 100 x 100 pixels, so one centred at x = 150 covers 100 to 200.
    // The listeners are added after activation and write entries such as "Jump:pressed" to the
    // fixture's trace, which keeps the order of events across buttons.
    KstOnScreenButton* Button(const std::string& name, Vector2 center, const std::string& path) {
        auto* b = Control<KstOnScreenButton>(Box(name, center, {100, 100}), path);
        b->gameObject()->SetActive(true);
        b->onPressed.AddListener(engine::Unowned([this, name] { trace.Add(name, "pressed"); }));
        b->onReleased.AddListener(engine::Unowned([this, name] { trace.Add(name, "released"); }));
        b->onInteractableDisabled.AddListener(engine::Unowned([this, name] { trace.Add(name, "disabled"); }));
        return b;
    }
    // Half the screen size is added, so {-150, 0} becomes pixel (250, 300). The constant must stay
    // in step with the size set in the constructor.
    static Vector2 Screen(Vector2 fromCenter) { return Vector2(400, 300) + fromCenter; }
    // The frame runs inside the call, so press and release events are in the trace on return.
    // Reading the value of the gamepad control takes one more Frame, which the tests run
    // themselves.
    void Touch(int id, TouchPhase phase, Vector2 fromCenter) {
        touchscreen->QueueTouchEvent(id, phase, Screen(fromCenter));
        Frame();
    }
    // A missing control reads as -1, which no test expects, so the comparison fails instead of the
    // test crashing on a null pointer.
    static float Value(const InputControl* control) {
        return control ? control->ReadUnprocessedValueAsInputValue().v[0] : -1.0f;
    }
    static Vector2 Value2(const InputControl* control) {
        return control ? control->ReadUnprocessedValueAsInputValue().AsVector2() : Vector2(-1, -1);
    }

    ui::RectTransform* canvasRect = nullptr;
    // Member initialisers run before the constructor body, so the touchscreen is already there
    // when MakeManager is called.
    std::shared_ptr<Touchscreen> touchscreen = Add<Touchscreen>("Screen");
};

TEST_F(TouchControlsTest, OnlyTheFrontMostControlTakesTheFingerAndALabelDoesNotBlock) {
    auto* back = Button("Back", {0, 0}, "<Gamepad>/buttonNorth");
    auto* front = Button("Front", {20, 0}, "<Gamepad>/buttonSouth");
    Box("Label", {10, 0}, {40, 40}); // in front of both
    Frame();
    // x = 10 lies inside Back (-50 to 50), Front (-30 to 70) and the label (-10 to 30), so the
    // outcome depends on depth order and on the label having no control.
    Touch(1, TouchPhase::Began, {10, 0});
    EXPECT_EQ(trace.Joined(), "Front:pressed");
    ASSERT_NE(front->CurrentFinger(), nullptr);
    EXPECT_EQ(back->CurrentFinger(), nullptr);
    EXPECT_TRUE(InputManager::IsFingerLocked(front->CurrentFinger()));
    Frame();
    EXPECT_EQ(Value(front->control()), 1.0f);
    EXPECT_EQ(InputManager::CurrentDisplayedDeviceType(), game_input_test::Kind::Touchscreen);

    Touch(1, TouchPhase::Ended, {10, 0});
    Frame();
    EXPECT_EQ(trace.Joined(), "Front:pressed Front:released");
    EXPECT_EQ(Value(front->control()), 0.0f);
    // Both the finger lock and the device lock are counted; one left behind would keep affecting
    // input after the finger is gone.
    EXPECT_TRUE(manager->LockedFingers().empty());
    EXPECT_EQ(manager->deviceUpdateLockCount(), 0);
}

TEST_F(TouchControlsTest, SlidingFingersPressAndReleaseByTheButtonsSettings) {
    auto* left = Button("Left", {-150, 0}, "<Gamepad>/buttonWest");
    auto* right = Button("Right", {150, 0}, "<Gamepad>/buttonEast");
    right->enableDragOverToPress = true;
    // With this set, Left stays pressed while the finger is away from it and is released only when
    // the finger lifts, even though that happens over Right.
    left->disableDragOffToRelease = true;
    Frame();
    Touch(1, TouchPhase::Began, {-150, 0});
    Touch(1, TouchPhase::Moved, {150, 0}); // locked by Left: Right ignores it; Left keeps it
    EXPECT_EQ(trace.Joined(), "Left:pressed");
    Touch(1, TouchPhase::Ended, {150, 0});
    EXPECT_EQ(trace.Joined(), "Left:pressed Left:released");

    // Left covers -200 to -100 and Right 100 to 200, so this finger starts unlocked and is free to
    // be taken by Right when it slides over.
    Touch(2, TouchPhase::Began, {0, 0}); // on no control
    Touch(2, TouchPhase::Moved, {150, 0});
    EXPECT_EQ(trace.Joined(), "Left:pressed Left:released Right:pressed");
    // Turning the setting off in mid-press shows that it governs only how a press starts: sliding
    // off still releases the button.
    right->enableDragOverToPress = false;
    Touch(2, TouchPhase::Moved, {300, 0}); // off the button: released
    EXPECT_EQ(trace.Joined(), "Left:pressed Left:released Right:pressed Right:released");
}

TEST_F(TouchControlsTest, MakingAPressedButtonNonInteractableReleasesIt) {
    auto* button = Button("Jump", {0, 0}, "<Gamepad>/buttonSouth");
    Frame();
    Touch(1, TouchPhase::Began, {0, 0});
    Frame();
    ASSERT_EQ(Value(button->control()), 1.0f);
    trace.Clear();
    // The finger is still down and no Ended event follows, so the release has to come from the
    // button itself. Listeners hear "disabled" before "released".
    button->SetInteractable(false);
    Frame();
    EXPECT_EQ(trace.Joined(), "Jump:disabled Jump:released");
    EXPECT_EQ(Value(button->control()), 0.0f);
    EXPECT_FALSE(button->IsEnhancedTouchEnabled());
}

TEST_F(TouchControlsTest, APassthroughButtonHandsItsFingerToTheDragField) {
    // The field fills the whole screen and is made before the button, so the button lies in front
    // and gets the finger first.
    auto* fieldRect = Box("Field", {0, 0}, {800, 600});
    auto* field = Control<KstOnScreenDragField>(fieldRect, "<Gamepad>/rightStick");
    field->gameObject()->SetActive(true);
    auto* button = Button("Fire", {100, 0}, "<Gamepad>/rightTrigger");
    button->allowPassthroughOnScreenDragField = true;
    button->onScreenDragField = field;
    Frame();
    Touch(1, TouchPhase::Began, {100, 0});
    ASSERT_NE(button->CurrentFinger(), nullptr);
    EXPECT_EQ(field->CurrentFinger(), button->CurrentFinger());
    EXPECT_EQ(manager->LockedFingers().size(), 2u); // each holds its own lock
    // 16 px at 160 dpi is 0.1 inch: x 1000 sensitivity, once.
    Touch(1, TouchPhase::Moved, {116, 0});
    Frame();
    EXPECT_NEAR(Value2(field->control()).x, 100.0f, 1e-3f);
    Frame();
    EXPECT_EQ(Value2(field->control()), Vector2::zero); // a per-frame delta
    // A screen without dpi falls back to a usable one instead of an infinite value.
    render::Screen::SetDpi(0);
    // Another 16 px step, from 116 to 132, gives 100 again, so the fallback counts as 160 dpi
    // here; dividing by the real dpi of 0 would give infinity.
    Touch(1, TouchPhase::Moved, {132, 0});
    Frame();
    EXPECT_NEAR(Value2(field->control()).x, 100.0f, 1e-3f);

    Touch(1, TouchPhase::Ended, {132, 0});
    EXPECT_EQ(field->CurrentFinger(), nullptr);
    EXPECT_TRUE(manager->LockedFingers().empty());
    EXPECT_EQ(manager->deviceUpdateLockCount(), 0);
    EXPECT_EQ(log.Count(LogType::Error), 0u);
}

class StickTest : public TouchControlsTest {
protected:
    // A 400 x 400 touch area with a 100 x 100 ring at its centre, anchored at the area's
    // lower left corner.
    void MakeRing(ui::RectTransform* area) {
        ring = Box("Ring", {200, 200}, {100, 100}, area, false);
        // The anchored position is measured from the anchors, so it is set again once they have
        // moved to the corner. (200, 200) is then the middle of the 400 x 400 area.
        ring->SetAnchorMin({0, 0});
        ring->SetAnchorMax({0, 0});
        ring->SetAnchoredPosition({200, 200});
        // As a child of the ring, the knob has an anchored position that is its offset from the
        // ring's centre. The ring is 100 wide, so full deflection is 50.
        knob = Box("Knob", {0, 0}, {40, 40}, ring, false);
    }
    KstOnScreenStick* MakeStick(StickType type, AxisOptions axes = AxisOptions::Both, float deadZone = 0) {
        auto* area = Box("Stick", {0, 0}, {400, 400});
        auto* stick = Control<KstOnScreenStick>(area, "<Gamepad>/leftStick");
        MakeRing(area);
        stick->background = ring;
        stick->handle = knob;
        stick->stickType = type;
        stick->axisOptions = axes;
        stick->deadZone = deadZone;
        // Activation comes last because a stick that enables without its background and handle
        // reports errors and takes no fingers.
        area->gameObject()->SetActive(true);
        Frame();
        return stick;
    }
    ui::RectTransform* ring = nullptr;
    ui::RectTransform* knob = nullptr;
};

TEST_F(StickTest, DeadZoneRimAndDynamicRing) {
    auto* stick = MakeStick(StickType::Dynamic, AxisOptions::Both, 0.2f);
    Touch(1, TouchPhase::Began, {0, 0});
    ASSERT_NE(stick->CurrentFinger(), nullptr);
    EXPECT_EQ(ring->anchoredPosition(), Vector2(200, 200)); // the ring jumped under the finger
    struct Case {
        Vector2 finger;
        Vector2 handle;
    };
    // The radius is 50, so a dead zone of 0.2 covers 10 px and the 5 px move gives nothing. At 25
    // px the value is the plain 0.5; rescaling the range beyond the dead zone would give 0.375 and
    // put the knob at 18.75.
    const Case cases[] = {
        {{5, 0}, {0, 0}},     // inside the dead zone
        {{25, 0}, {25, 0}},   // half way: not rescaled
        {{0, -40}, {0, -40}}, // 0.8 down
    };
    for (const auto& c : cases) {
        Touch(1, TouchPhase::Moved, c.finger);
        EXPECT_NEAR(knob->anchoredPosition().x, c.handle.x, 1e-3f) << c.finger.ToString();
        EXPECT_NEAR(knob->anchoredPosition().y, c.handle.y, 1e-3f) << c.finger.ToString();
    }
    Frame();
    EXPECT_NEAR(Value2(stick->control()).y, -0.8f, 1e-4f);
    // The finger is 100 px from the ring's centre: the knob stops at 50 and the ring takes up the
    // other 50, going from 200 to 250.
    Touch(1, TouchPhase::Moved, {100, 0}); // twice the radius: a unit vector, the ring follows by 50
    EXPECT_NEAR(knob->anchoredPosition().x, 50, 1e-3f);
    EXPECT_NEAR(ring->anchoredPosition().x, 250, 1e-3f);
    Frame();
    EXPECT_NEAR(Value2(stick->control()).x, 1.0f, 1e-4f);
    Touch(1, TouchPhase::Ended, {100, 0});
    Frame();
    EXPECT_EQ(knob->anchoredPosition(), Vector2::zero);
    EXPECT_EQ(Value2(stick->control()), Vector2::zero);
    EXPECT_TRUE(manager->LockedFingers().empty());
}

TEST_F(StickTest, AHorizontalStickSendsNoVerticalValue) {
    auto* stick = MakeStick(StickType::Fixed, AxisOptions::Horizontal);
    EXPECT_EQ(stick->EnabledAxis(), Vector2(1, 0));
    Touch(1, TouchPhase::Began, {0, 0});
    // The finger is about 49.2 px from the centre, just inside the radius of 50, so x arrives
    // unclamped as 20 and only the axis option removes y.
    Touch(1, TouchPhase::Moved, {20, 45});
    EXPECT_NEAR(knob->anchoredPosition().x, 20, 1e-3f);
    EXPECT_EQ(knob->anchoredPosition().y, 0);
    EXPECT_EQ(ring->anchoredPosition(), Vector2(200, 200)); // a fixed ring stays
}

TEST_F(StickTest, AHiddenRingShowsOnTouchAndHidesAfterTheDelay) {
    auto* area = Box("Stick", {0, 0}, {400, 400});
    auto* stick = Control<KstOnScreenStick>(area, "<Gamepad>/leftStick");
    MakeRing(area);
    auto* placeholder = GameObject::Create("Placeholder");
    stick->background = ring;
    stick->handle = knob;
    stick->hideWhenInactive = true;
    stick->secondsUntilInactive = 0.5f;
    stick->objectWhileStickHidden = placeholder;
    // MakeStick is not used because the hiding options also have to be set before this activation;
    // the ring is then hidden from the first frame.
    area->gameObject()->SetActive(true);
    Frame();
    EXPECT_FALSE(ring->gameObject()->activeSelf());
    EXPECT_TRUE(placeholder->activeSelf());
    Touch(1, TouchPhase::Began, {0, 0});
    EXPECT_TRUE(ring->gameObject()->activeSelf());
    EXPECT_FALSE(placeholder->activeSelf());
    Touch(1, TouchPhase::Ended, {0, 0});
    // Two frames of 0.2 s make 0.4 s, still under the delay of 0.5 s; the third frame passes it.
    Frames(2, 0.2f);
    EXPECT_TRUE(ring->gameObject()->activeSelf());
    Frame(0.2f);
    EXPECT_FALSE(ring->gameObject()->activeSelf());
    EXPECT_TRUE(placeholder->activeSelf());
}

TEST_F(StickTest, AMisbuiltStickIsReportedAndIgnoresFingers) {
    auto* area = Box("Stick", {0, 0}, {400, 400});
    // Unlike the other sticks, this one is added to an active object, so it enables with no
    // background or handle and logs both errors before a frame has run.
    auto* stick = area->gameObject()->AddComponent<KstOnScreenStick>();
    stick->SetControlPath("<Gamepad>/leftStick");
    EXPECT_TRUE(log.Contains(LogType::Error, "Background is not set for OnScreenStick"));
    EXPECT_TRUE(log.Contains(LogType::Error, "Handle is not set for OnScreenStick"));
    Frame();
    Touch(1, TouchPhase::Began, {0, 0});
    EXPECT_EQ(stick->CurrentFinger(), nullptr);
    EXPECT_TRUE(manager->LockedFingers().empty());
}

} // namespace
