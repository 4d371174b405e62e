#pragma once
// Decides which view group holds input focus: the registered focusable group of highest
// priority that has a view on screen. Deciding is immediate; applying it (canvas groups,
// navigation focus, the focus events) happens in the manager's next frame. The static
// entry points do nothing, or answer none, while no manager exists.
#include "engine/core/Ref.h"
#include "game/utilities/Singleton.h"

#include <vector>

namespace Orvane::UICommon {

class ViewGroupUIController;

class ViewGroupManager : public Utils::Singleton<ViewGroupManager> {
    ENGINE_COMPONENT(ViewGroupManager)
public:
    bool IsPersistentSingleton() const override { return true; }

    static ViewGroupUIController* CurrentViewGroup();
    static void RegisterFocusableViewGroup(ViewGroupUIController* newGroup);
    static void UnregisterFocusableViewGroup(ViewGroupUIController* group);
    static void UpdateCurrentFocus();

    engine::Ref<ViewGroupUIController> currentViewGroup;
    engine::Ref<ViewGroupUIController> previousViewGroup;
    // Sorted ascending by priority; equal priorities keep their registration order.
    std::vector<engine::Ref<ViewGroupUIController>> viewGroupFocusStack;

protected:
    void Update() override;
};

} // namespace Orvane::UICommon
