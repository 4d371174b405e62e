#pragma once
// View groups and views on a headless UI tree, with a view group manager. Views start
// hidden (inactive) and record their events into the trace as "view:Event".
#include "UICommonFixture.h"

#include "engine/ui/CanvasGroup.h"
#include "game/uicommon/ViewGroupManager.h"
#include "game/uicommon/ViewGroupUIController.h"
#include "game/uicommon/ViewUIController.h"

#include <string>
#include <vector>

namespace uicommon_test {

class ViewFixture : public UICommonFixture {
protected:
    using View = KestrumGames::UI::Common::ViewUIController;
    using Group = Orvane::UICommon::ViewGroupUIController;

    ViewFixture() {
        manager = engine::GameObject::Create("ViewGroupManager")
                      ->AddComponent<Orvane::UICommon::ViewGroupManager>();
    }

    // A hidden view; with a group, it is appended to the group's views (set up the group
    // with Activate afterwards).
    View* MakeView(const std::string& name, Group* group = nullptr, float showTime = 0, float hideTime = 0) {
        auto* go = UIObject(name, group ? group->gameObject() : nullptr);
        auto* view = go->AddComponent<View>();
        view->DefaultStateIsShown = false;
        if (showTime > 0) view->ShowAnimation = Preset(showTime);
        if (hideTime > 0) view->HideAnimation = Preset(hideTime);
        for (auto [event, label] : {std::pair{&view->OnWillShow, "WillShow"}, {&view->OnDidShow, "DidShow"},
                                    {&view->OnNextViewWillShow, "NextViewWillShow"}, {&view->OnWillHide, "WillHide"},
                                    {&view->OnDidHide, "DidHide"}}) {
            std::string what = label;
            event->AddListener(engine::Unowned([this, name, what] { trace.Add(name, what); }));
        }
        if (group) group->Views.emplace_back(view);
        return view;
    }
    // An inactive group; views are added by MakeView, then Activate(group).
    Group* MakeGroup(const std::string& name, bool focusable, int priority = 0) {
        auto* go = UIObject(name);
        auto* group = go->AddComponent<Group>();
        group->isInputFocusable = focusable;
        group->inputStealingPriority = priority;
        if (focusable) group->canvasGroup = go->AddComponent<engine::ui::CanvasGroup>();
        return group;
    }
    static void Activate(Group* group) { group->gameObject()->SetActive(true); }

    Orvane::UICommon::ViewGroupManager* manager = nullptr;
};

} // namespace uicommon_test
