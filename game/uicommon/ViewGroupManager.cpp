/*
 * Keeps a sorted list of registered view groups and picks the one to get input focus from its end.
 * UpdateCurrentFocus only records the choice in currentViewGroup; Update compares that with
 * previousViewGroup and tells both groups. Several changes between two updates therefore lead to
 * one handover, or to none if the choice ends where it began.
 */
#include "game/uicommon/ViewGroupManager.h"

#include "engine/core/GameObject.h"
#include "engine/log/Log.h"
#include "game/uicommon/ViewGroupUIController.h"

#include <algorithm>

namespace Orvane::UICommon {

ViewGroupUIController* ViewGroupManager::CurrentViewGroup() {
    auto* manager = Instance();
    return manager ? manager->currentViewGroup.Get() : nullptr;
}

void ViewGroupManager::RegisterFocusableViewGroup(ViewGroupUIController* newGroup) {
    auto* manager = Instance();
    if (!manager) {
        engine::Debug::LogWarning("ViewGroupManager instance not found!");
        return;
    }
    auto& stack = manager->viewGroupFocusStack;
    // One entry per group, so that a single unregister removes it completely.
    if (std::find(stack.begin(), stack.end(), newGroup) != stack.end()) {
        engine::Debug::LogWarning("A view group was registered multiple times! " + newGroup->gameObject()->name());
        return;
    }
    engine::Debug::Log("View group " + newGroup->gameObject()->name() + " has registered as focusable");
    stack.emplace_back(newGroup);
    // A group of priority 10 registered after another of 10 lands behind it, so the search from
    // the back tries it first. A destroyed group sorts as priority 0.
    std::stable_sort(stack.begin(), stack.end(), [](const auto& a, const auto& b) {
        return (a ? a->inputStealingPriority : 0) < (b ? b->inputStealingPriority : 0);
    });
    UpdateCurrentFocus();
}

void ViewGroupManager::UnregisterFocusableViewGroup(ViewGroupUIController* group) {
    auto* manager = Instance();
    if (!manager) return;
    auto& stack = manager->viewGroupFocusStack;
    auto it = std::find(stack.begin(), stack.end(), group);
    if (it == stack.end()) {
        engine::Debug::LogWarning("This view group isn't registered! " + group->gameObject()->name());
        return;
    }
    engine::Debug::Log("View group " + group->gameObject()->name() + " has unregistered as focusable");
    stack.erase(it);
    UpdateCurrentFocus();
}

void ViewGroupManager::UpdateCurrentFocus() {
    auto* manager = Instance();
    if (!manager) return;
    // Stays empty when no registered group has a view on screen.
    manager->currentViewGroup = nullptr;
    auto& stack = manager->viewGroupFocusStack;
    for (auto it = stack.rbegin(); it != stack.rend(); ++it)
        if (*it && (*it)->HasViewShowingOrShown()) {
            manager->currentViewGroup = *it;
            break;
        }
}

void ViewGroupManager::Update() {
    auto* current = currentViewGroup.Get();
    if (current == previousViewGroup.Get()) return;
    // The old group is told first, so it stops being interactable before the new one starts.
    if (auto* previous = previousViewGroup.Get()) previous->OnGroupUnFocussed();
    if (current) {
        current->OnGroupFocussed();
        engine::Debug::Log("ViewGroupManager: " + current->gameObject()->name() + " has taken input focus");
    }
    // Stores the group that was told, not the field, which the calls above may have changed; the
    // next update then picks up that change.
    previousViewGroup = current;
}

} // namespace Orvane::UICommon
