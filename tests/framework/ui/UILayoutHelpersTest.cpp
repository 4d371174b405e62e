/*
 * Tests UI helpers in a live test world: scrolling a selected item into view, layout groups that
 * act on one axis, and components that switch other objects on and off. The scroll tests share a
 * fixture with a 200 by 200 region over larger content; they place an item with a chosen overhang,
 * select it, run a frame and compare the normalized scroll position. The other tests build their
 * objects in place.
 */
#include "engine/core/GameObject.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/LayoutElement.h"
#include "engine/ui/LayoutRebuilder.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/ScrollRect.h"
#include "framework/ui/OneAxisLayoutGroups.h"
#include "framework/ui/SceneObjectEnablers.h"
#include "framework/ui/ScrollToKeepSelectedVisible.h"
#include "tests/support/WorldFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace {

using namespace engine;
using namespace engine::ui;
using namespace KestrumGames::UI::Common;

class KeepSelectedVisibleTest : public testkit::WorldFixture {
protected:
    KeepSelectedVisibleTest() {
        events = GameObject::Create("EventSystem")->AddComponent<EventSystem>();
        auto* viewRect = RectTransform::Create("Scroll");
        viewRect->SetSizeDelta(Vector2(200, 200));
        viewport = RectTransform::Create("Viewport", viewRect);
        viewport->SetAnchorMin(Vector2(0, 0));
        viewport->SetAnchorMax(Vector2(1, 1));
        viewport->SetSizeDelta(Vector2(0, 0));
        content = RectTransform::Create("Content", viewport);
        content->SetAnchorMin(Vector2(0, 1));
        content->SetAnchorMax(Vector2(1, 1));
        content->SetPivot(Vector2(0.5f, 1));
        // The width is stretched from the 200 wide viewport, so 600 is added to it. What can
        // scroll is content minus region: 800 - 200 = 600 across and 1000 - 200 = 800 down, the
        // divisors the tests use.
        content->SetSizeDelta(Vector2(600, 1000)); // 800 wide, 1000 high
        scroll = viewRect->gameObject()->AddComponent<ScrollRect>();
        scroll->SetViewport(viewport);
        scroll->SetContent(content);
        keeper = viewRect->gameObject()->AddComponent<ScrollToKeepSelectedVisible>();
        keeper->autoScrollVisibilityRegion = viewport;
        Frame();
    }
    // An item under the content, moved so that its edges stick out of the region by
    // `dx` to the right and `dy` above (negative: left and below).
    GameObject* Item(const char* name, float dx, float dy) {
        auto* item = RectTransform::Create(name, content);
        item->SetSizeDelta(Vector2(50, 50));
        auto r = viewport->GetWorldCorners();
        auto c = item->GetWorldCorners();
        // Corner 0 is bottom left and corner 2 top right. A zero overhang puts the 50 wide item 10
        // inside the left or bottom edge, covering 10 to 60 of 200. Corners are read at the
        // current scroll position, so a test must set that position before it calls this.
        float shiftX = dx > 0 ? r[2].x + dx - c[2].x : dx < 0 ? r[0].x + dx - c[0].x : r[0].x + 10 - c[0].x;
        float shiftY = dy > 0 ? r[2].y + dy - c[2].y : dy < 0 ? r[0].y + dy - c[0].y : r[0].y + 10 - c[0].y;
        item->SetAnchoredPosition(item->anchoredPosition() + Vector2(shiftX, shiftY));
        return item->gameObject();
    }
    void Select(GameObject* go) {
        events->SetSelectedGameObject(go);
        Frame();
    }
    EventSystem* events = nullptr;
    RectTransform* viewport = nullptr;
    RectTransform* content = nullptr;
    ScrollRect* scroll = nullptr;
    ScrollToKeepSelectedVisible* keeper = nullptr;
};

TEST_F(KeepSelectedVisibleTest, ScrollsByTheOverhangOnlyWhenTheSelectionChanges) {
    scroll->horizontal = false;
    // Starting halfway leaves 400 to scroll either way, so the 30 is not cut off at an end.
    scroll->SetVerticalNormalizedPosition(0.5f);
    const float before = scroll->verticalNormalizedPosition();
    GameObject* above = Item("Above", 0, 30);
    Select(above);
    // 30 of 800 is 0.0375, so 0.5 becomes 0.5375; 1 is the top.
    EXPECT_NEAR(scroll->verticalNormalizedPosition(), before + 30.0f / 800.0f, 1e-4f);

    // The same selection again, and an item already inside: nothing moves.
    const float after = scroll->verticalNormalizedPosition();
    Frame();
    Select(Item("Inside", 0, 0));
    EXPECT_NEAR(scroll->verticalNormalizedPosition(), after, 1e-6f);
}

TEST_F(KeepSelectedVisibleTest, HorizontalOverhangOnEitherSide) {
    scroll->vertical = false;
    scroll->SetHorizontalNormalizedPosition(0.5f);
    const float before = scroll->horizontalNormalizedPosition();
    Select(Item("Right", 40, 0));
    EXPECT_NEAR(scroll->horizontalNormalizedPosition(), before + 40.0f / 600.0f, 1e-4f);
    const float mid = scroll->horizontalNormalizedPosition();
    // Placed against the region as the first scroll left it, so the overhang is 20 whatever moved
    // before.
    Select(Item("Left", -20, 0));
    EXPECT_NEAR(scroll->horizontalNormalizedPosition(), mid - 20.0f / 600.0f, 1e-4f);
}

TEST_F(KeepSelectedVisibleTest, ContentAsLongAsTheRegionSkipsTheScroll) {
    // Content and region are both 200 high, leaving a scroll range of 0; dividing the overhang of
    // 30 by it would not give a finite position.
    content->SetSizeDelta(Vector2(0, 200));
    scroll->horizontal = false;
    Select(Item("Tall", 0, 30));
    EXPECT_TRUE(std::isfinite(scroll->verticalNormalizedPosition()));
}

class OneAxisLayoutTest : public testkit::WorldFixture {};

TEST_F(OneAxisLayoutTest, EachGroupLaysOutOnlyItsAxis) {
    for (bool horizontalOnly : {true, false}) {
        auto* group = RectTransform::Create("Group");
        group->SetSizeDelta(Vector2(300, 400));
        // The conditional needs one pointer type for two sibling classes, so one branch is cast to
        // the base and the other converts to it.
        HorizontalOrVerticalLayoutGroup* layout =
            horizontalOnly ? static_cast<HorizontalOrVerticalLayoutGroup*>(group->gameObject()->AddComponent<HorizontalOnlyLayoutGroup>())
                           : group->gameObject()->AddComponent<VerticalOnlyLayoutGroup>();
        layout->SetSpacing(10);
        auto* a = RectTransform::Create("A", group);
        auto* b = RectTransform::Create("B", group);
        for (auto* child : {a, b}) {
            child->SetSizeDelta(Vector2(20, 30));
            auto* e = child->gameObject()->AddComponent<LayoutElement>();
            e->SetPreferredHeight(50);
        }
        const Vector2 untouched = b->anchoredPosition();
        LayoutRebuilder::ForceRebuildLayoutImmediate(group);
        if (horizontalOnly) {
            // Two children side by side with a spacing of 10 would get 145 each; the full 300
            // shows that the width is not shared out.
            EXPECT_EQ(a->rect().width, 300.0f); // stretched across the width
            EXPECT_EQ(b->rect().height, 30.0f); // heights left alone
            EXPECT_EQ(b->anchoredPosition().y, untouched.y);
        } else {
            // The preferred heights and the spacing take 50 + 50 + 10 = 110, and half of the
            // remaining 290 goes to each child: 195 each, and 195 * 2 + 10 fills the 400.
            EXPECT_EQ(a->rect().height, 50.0f + (400.0f - 110.0f) / 2); // force-expanded down the stack
            EXPECT_EQ(a->rect().width, 20.0f);                           // widths left alone
            EXPECT_LT(b->anchoredPosition().y, a->anchoredPosition().y);
        }
    }
}

class EnablersTest : public testkit::WorldFixture {};

TEST_F(EnablersTest, LinkedObjectsFollowTheirOwner) {
    auto* linked = GameObject::Create("Linked");
    auto* owner = GameObject::Create("Owner");
    auto* link = owner->AddComponent<LinkSceneObjectState>();
    link->linkedObjects = {linked};
    link->disableLinkedObjectsOnDisable = true;
    owner->SetActive(false);
    EXPECT_FALSE(linked->activeSelf());
    owner->SetActive(true);
    EXPECT_FALSE(linked->activeSelf()); // enabling is a separate choice
    link->enableLinkedObjectsOnEnable = true;
    // The owner is already active, so it goes off and on again to give the new flag an enable to
    // act on.
    owner->SetActive(false);
    owner->SetActive(true);
    EXPECT_TRUE(linked->activeSelf());
}

TEST_F(EnablersTest, PlatformEnablerShowsTheDesktopSet) {
    auto* on = GameObject::Create("On");
    auto* off = GameObject::Create("Off");
    auto* holder = GameObject::Create("Holder");
    // Inactive while its fields are filled in, so the enabler first becomes active with its flags
    // and lists set.
    holder->SetActive(false);
    auto* enabler = holder->AddComponent<PlatformBasedEnabler>();
    enabler->enabledOnAndroid = true;
    enabler->objectsWhileOnSelectedPlatforms = {on};
    enabler->objectsWhileNotOnSelectedPlatforms = {off};
    holder->SetActive(true);
    EXPECT_FALSE(on->activeSelf());
    EXPECT_TRUE(off->activeSelf());
    holder->SetActive(false);
    enabler->enabledOnSteam = true;
    holder->SetActive(true);
    EXPECT_TRUE(on->activeSelf());
    EXPECT_FALSE(off->activeSelf());
}

} // namespace
