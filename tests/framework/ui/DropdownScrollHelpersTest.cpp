/*
 * Checks two helpers for a dropdown's option list: one scrolls an option into view when it is
 * selected without the mouse, the other moves the selection from the scrollbar back to the option
 * that is switched on. The fixture builds a list with six options that is taller than its view,
 * and an EventSystem. The tests call the event handlers directly and then look at the content's
 * position or at the current selection.
 */
#include "engine/core/GameObject.h"
#include "engine/ui/EventData.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/ScrollRect.h"
#include "engine/ui/Toggle.h"
#include "framework/ui/DropdownScrollHelpers.h"
#include "tests/support/WorldFixture.h"

#include <gtest/gtest.h>

namespace {

using namespace engine;
using namespace engine::ui;
using namespace KestrumGames::UI::Common;

class DropdownHelpersTest : public testkit::WorldFixture {
protected:
    DropdownHelpersTest() {
        events = GameObject::Create("EventSystem")->AddComponent<EventSystem>();
        list = RectTransform::Create("List");
        list->SetSizeDelta(Vector2(100, 100));
        content = RectTransform::Create("Content", list);
        content->SetAnchorMin(Vector2(0, 1));
        content->SetAnchorMax(Vector2(1, 1));
        content->SetPivot(Vector2(0.5f, 1));
        content->SetSizeDelta(Vector2(0, 300));
        auto* scroll = list->gameObject()->AddComponent<ScrollRect>();
        scroll->SetContent(content);
        for (int i = 0; i < 6; ++i) {
            auto* option = RectTransform::Create("Option" + std::to_string(i), content);
            option->SetAnchorMin(Vector2(0, 1));
            option->SetAnchorMax(Vector2(1, 1));
            option->SetSizeDelta(Vector2(0, 50));
            // With a centred pivot, option i covers 50i to 50i + 50 below the content's top. The
            // view is 100 high, so it shows options 0 and 1, while option 4 starts at 200.
            option->SetAnchoredPosition(Vector2(0, -25.0f - 50.0f * static_cast<float>(i)));
            options.push_back(option);
        }
    }
    EventSystem* events = nullptr;
    RectTransform* list = nullptr;
    RectTransform* content = nullptr;
    std::vector<RectTransform*> options;
};

TEST_F(DropdownHelpersTest, OptionsReachedWithoutTheMouseScrollIntoView) {
    std::vector<DropdownItemAutoScroller*> scrollers;
    for (auto* o : options) scrollers.push_back(o->gameObject()->AddComponent<DropdownItemAutoScroller>());
    Frame();
    BaseEventData data(events);
    // Read after a frame has run with the scrollers added, so nothing that frame does to the
    // content counts as scrolling.
    const Vector2 start = content->anchoredPosition();
    scrollers[1]->OnSelect(data); // inside the view: nothing
    EXPECT_EQ(content->anchoredPosition(), start);

    PointerEventData pointer(events);
    scrollers[4]->OnPointerEnter(pointer);
    scrollers[4]->OnSelect(data); // under the mouse: nothing
    EXPECT_EQ(content->anchoredPosition(), start);
    // The same option gets the same select event before and after this exit, so the pointer state
    // alone decides whether it scrolls.
    scrollers[4]->OnPointerExit(pointer);
    scrollers[4]->OnSelect(data); // below the view: the content moves up
    EXPECT_GT(content->anchoredPosition().y, start.y);
}

TEST_F(DropdownHelpersTest, ScrollbarHandsTheSelectionBackToTheChosenOptionOneFrameLater) {
    for (size_t i = 0; i < options.size(); ++i) {
        auto* toggle = options[i]->gameObject()->AddComponent<Toggle>();
        toggle->SetIsOnWithoutNotify(i == 3);
    }
    auto* bar = RectTransform::Create("Scrollbar", list)->gameObject();
    auto* handler = bar->AddComponent<DropdownScrollbarDeselectionHandler>();
    Frame();
    events->SetSelectedGameObject(bar);
    BaseEventData data(events);
    handler->OnDeselect(data);
    // The handler is called by hand while the bar is still selected. The selection must not change
    // inside the call, only once the next frame has run.
    EXPECT_EQ(events->currentSelectedGameObject(), bar);
    Frame();
    EXPECT_EQ(events->currentSelectedGameObject(), options[3]->gameObject());
}

} // namespace
