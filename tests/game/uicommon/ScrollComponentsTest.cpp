// The gamepad's side of scroll views: the stick scrolls in real time and hands focus back to a
// visible item when released; switching the displayed device to the gamepad refocuses a
// visible item.
#include "engine/core/PlayerPrefs.h"
#include "engine/core/Time.h"
#include "engine/input/Gamepad.h"
#include "engine/input/InputSystem.h"
#include "engine/ui/Button.h"
#include "engine/ui/ScrollRect.h"
#include "game/input/InputGuards.h"
#include "game/input/InputManager.h"
#include "game/input/InputProcessors.h"
#include "game/uicommon/AnimatedSelectableController.h"
#include "game/uicommon/ReselectScrollViewOnSwitchToGamepad.h"
#include "game/uicommon/ScrollRectStickScroller.h"
#include "tests/engine/input/InputFixture.h"
#include "tests/game/uicommon/UICommonFixture.h"

#include <vector>

using namespace engine;
using namespace KestrumGames::UI::Common;
using namespace Orvane::UICommon;
using engine::ui::RectTransform;
using engine::ui::ScrollRect;
using Orvane::Input::InputGuards;
using Orvane::Input::InputManager;

namespace {

// Builds a real scroll view with measured items, because the expected selections follow from which
// items lie inside the viewport. The view stays inactive until a test has added the component it
// is about, so that component wakes together with the finished list.
class ScrollComponentsTest : public uicommon_test::UICommonFixture {
protected:
    ScrollComponentsTest() {
        Orvane::Input::RegisterInputProcessors();
        PlayerPrefs::UseInMemoryStore();
        pad = input.AddDevice<input::Gamepad>("", input_test::Native("Pad"));
        manager = GameObject::Create("Input")->AddComponent<InputManager>();
        // A 200 × 200 view over a 200 × 1000 list of ten 100-high items, scrolled to the top.
        auto* view = UIObject("View");
        auto* viewRect = RectTransform::Of(view);
        viewRect->SetSizeDelta(Vector2(200, 200));
        viewport = RectTransform::Create("Viewport", viewRect);
        // Anchors at opposite corners with no extra size make the viewport fill the 200 × 200
        // view.
        viewport->SetAnchorMin(Vector2(0, 0));
        viewport->SetAnchorMax(Vector2(1, 1));
        viewport->SetSizeDelta(Vector2(0, 0));
        content = RectTransform::Create("Content", viewport);
        // Anchored and pivoted at the top edge, so the 1000 units of height hang down from the
        // viewport's top. That leaves 800 units to scroll, where position 1 is the top and 0 the
        // bottom.
        content->SetAnchorMin(Vector2(0, 1));
        content->SetAnchorMax(Vector2(1, 1));
        content->SetPivot(Vector2(0.5f, 1));
        content->SetSizeDelta(Vector2(0, 1000));
        for (int i = 0; i < 10; ++i) {
            auto* item = UIObject("Item" + std::to_string(i), content->gameObject());
            auto* rect = RectTransform::Of(item);
            rect->SetAnchorMin(Vector2(0.5f, 1));
            rect->SetAnchorMax(Vector2(0.5f, 1));
            rect->SetPivot(Vector2(0.5f, 1));
            rect->SetSizeDelta(Vector2(100, 90));
            // Item i covers 100i + 5 to 100i + 95 below the top of the list. At the top, items 0
            // and 1 are in view (5 to 195); at the bottom, items 8 and 9 (805 to 995).
            rect->SetAnchoredPosition(Vector2(0, -100.0f * static_cast<float>(i) - 5));
            item->AddComponent<ui::Button>();
            item->AddComponent<AnimatedSelectableController>();
            // Active in itself, but still asleep under the inactive view until a test activates
            // that.
            item->SetActive(true);
            items.push_back(item);
        }
        scroll = view->AddComponent<ScrollRect>();
        scroll->horizontal = false;
        scroll->SetViewport(viewport);
        scroll->SetContent(content);
        scroll->scrollSensitivity = 0.5f;
    }
    GameObject* Selected() const { return eventSystem->currentSelectedGameObject(); }

    input::InputSystem& input = input::InputSystem::Of(world);
    std::shared_ptr<input::Gamepad> pad;
    InputManager* manager = nullptr;
    RectTransform* viewport = nullptr;
    RectTransform* content = nullptr;
    ScrollRect* scroll = nullptr;
    // In list order from the top, so an index gives an item's place.
    std::vector<GameObject*> items;
};

TEST_F(ScrollComponentsTest, TheStickScrollsInRealTimeAndHandsFocusBackOnRelease) {
    auto* scroller = scroll->gameObject()->AddComponent<ScrollRectStickScroller>();
    scroller->scrollSpeedMultiplier = 2.0f; // sensitivity 0.5 × 2: the whole range per real second
    scroll->gameObject()->SetActive(true);
    Frame();
    // Set after the first frame, so the scroll starts from exactly 1.
    scroll->SetVerticalNormalizedPosition(1);
    eventSystem->SetSelectedGameObject(items[0]);
    Time::SetTimeScale(0.25f); // the game's time scale takes no part

    pad->QueueAxisEvent(input::GamepadAxis::RightStickY, -1.0f);
    // One range per second for 0.25 s moves the position from 1 to 0.75. Had the time scale of
    // 0.25 counted, it would have stopped at about 0.94.
    Frame(0.25f);
    EXPECT_NEAR(scroll->normalizedPosition().y, 0.75f, 1e-3f);
    // Inertia is off while the stick drives the view and comes back on release.
    EXPECT_FALSE(scroll->inertia);
    EXPECT_TRUE(scroller->wasUsingInput);

    InputGuards::SetIsUiDropdownOpen(true);
    Frame(0.25f);
    EXPECT_NEAR(scroll->normalizedPosition().y, 0.75f, 1e-3f) << "paused while a dropdown is open";
    // The guard is static and would otherwise keep the stick paused in the steps that follow.
    InputGuards::SetIsUiDropdownOpen(false);

    // Four frames could move a full range, but 0.75 is left, so the position has to be clamped at
    // 0.
    Frames(4, 0.25f);
    EXPECT_FLOAT_EQ(scroll->normalizedPosition().y, 0.0f) << "stops at the end";
    // Item 0 is far out of sight by now, yet the selection stays put as long as the stick is held.
    EXPECT_EQ(Selected(), items[0]);

    pad->QueueAxisEvent(input::GamepadAxis::RightStickY, 0.0f);
    Frame(0.02f);
    EXPECT_TRUE(scroll->inertia);
    EXPECT_FALSE(scroller->wasUsingInput);
    EXPECT_EQ(Selected(), items[8]) << "the top-most item now visible";
    // The time scale is static as well, so it is put back for later tests.
    Time::SetTimeScale(1);
}

TEST_F(ScrollComponentsTest, SwitchingToTheGamepadRefocusesAVisibleItem) {
    auto* reselect = scroll->gameObject()->AddComponent<ReselectScrollViewOnSwitchToGamepad>();
    scroll->gameObject()->SetActive(true);
    Frame();
    // Item 5 lies 505 to 595 down the list, while the view shows the first 200.
    eventSystem->SetSelectedGameObject(items[5]); // scrolled out of sight
    // The event is raised by hand, so no real device has to be switched.
    manager->OnDisplayedInputDeviceTypeChanged.Invoke(InputManager::InputDeviceType::Touchscreen);
    EXPECT_EQ(Selected(), items[5]) << "touch does nothing";
    manager->OnDisplayedInputDeviceTypeChanged.Invoke(InputManager::InputDeviceType::Gamepad);
    EXPECT_EQ(Selected(), items[0]);
    // Item 1 ends at 195, just inside the 200 high view, so the selection has no reason to move.
    eventSystem->SetSelectedGameObject(items[1]); // visible: kept
    manager->OnDisplayedInputDeviceTypeChanged.Invoke(InputManager::InputDeviceType::Gamepad);
    EXPECT_EQ(Selected(), items[1]);

    Object::Destroy(reselect);
    // Runs a frame so that the destruction has taken effect before the event is raised again.
    Frame();
    eventSystem->SetSelectedGameObject(items[5]);
    manager->OnDisplayedInputDeviceTypeChanged.Invoke(InputManager::InputDeviceType::Gamepad);
    EXPECT_EQ(Selected(), items[5]) << "unsubscribed when destroyed";
}

} // namespace
