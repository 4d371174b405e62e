/*
 * Keeps an ordered list of event systems, of which the first live one drives the UI each frame.
 * Its update lets the active input modules refresh, picks which of them is current and then has
 * that one process input. Modules come back here to raycast, which merges the hits of the
 * raycasters into one front-to-back order, and to change the selection, which tells the old and
 * the new object in turn.
 */
#include "engine/ui/EventSystem.h"

#include "engine/core/Application.h"
#include "engine/log/Log.h"
#include "engine/base/WorldLocal.h"
#include "engine/ui/BaseInputModule.h"
#include "engine/ui/BaseRaycaster.h"
#include "engine/ui/ExecuteEvents.h"

#include <algorithm>

namespace engine::ui {

namespace {

struct EventSystemList {
    std::vector<Ref<EventSystem>> enabled;
};

EventSystemList& Systems() { return WorldStatic<EventSystemList>(); }

// Front to back: camera depth, raycaster priorities, sorting, draw depth, distance.
bool InFront(const RaycastResult& a, const RaycastResult& b) {
    BaseRaycaster* ma = a.module.Get();
    BaseRaycaster* mb = b.module.Get();
    // Camera depth and the raycaster priorities differ only between raycasters, so hits of the
    // same one go straight to sorting layer and order. Camera depth is skipped when either
    // raycaster has no camera.
    if (ma != mb && ma && mb) {
        auto* ca = ma->eventCamera();
        auto* cb = mb->eventCamera();
        if (ca && cb && ca->depth != cb->depth) return ca->depth > cb->depth;
        if (ma->sortOrderPriority() != mb->sortOrderPriority()) return ma->sortOrderPriority() > mb->sortOrderPriority();
        if (ma->renderOrderPriority() != mb->renderOrderPriority())
            return ma->renderOrderPriority() > mb->renderOrderPriority();
    }
    if (a.sortingLayer != b.sortingLayer) return a.sortingLayer > b.sortingLayer;
    if (a.sortingOrder != b.sortingOrder) return a.sortingOrder > b.sortingOrder;
    // Depth is a draw order within one canvas, so it counts only under a shared root raycaster:
    // there depth 7 beats 3, while across different roots distance decides.
    if (a.depth != b.depth && ma && mb && ma->rootRaycaster() == mb->rootRaycaster()) return a.depth > b.depth;
    if (a.distance != b.distance) return a.distance < b.distance;
    return a.index < b.index;
}

} // namespace

EventSystem::EventSystem() = default;
EventSystem::~EventSystem() = default;

EventSystem* EventSystem::current() {
    for (auto& r : Systems().enabled)
        if (auto* es = r.Get()) return es;
    return nullptr;
}

void EventSystem::SetCurrent(EventSystem* eventSystem) {
    auto& list = Systems().enabled;
    if (!eventSystem) return;
    auto it = std::find_if(list.begin(), list.end(), [&](const Ref<EventSystem>& r) { return r.Get() == eventSystem; });
    // Taking the old entry out first avoids a duplicate: with A, B in the list, making B current
    // gives B, A.
    if (it != list.end()) list.erase(it);
    list.insert(list.begin(), Ref<EventSystem>(eventSystem));
}

BaseInputModule* EventSystem::currentInputModule() const { return currentInputModule_.Get(); }

bool EventSystem::isFocused() const { return Application::isFocused(); }

// The object is created once and shared by its callers, so a later call clears the used flag that
// an earlier caller may still want to read.
BaseEventData& EventSystem::GetBaseEventData() {
    if (!baseEventData_) baseEventData_ = std::make_unique<BaseEventData>(this);
    baseEventData_->Reset();
    return *baseEventData_;
}

void EventSystem::SetSelectedGameObject(GameObject* selected, BaseEventData* pointer) {
    // This check comes before the one for an unchanged selection, so a handler that selects during
    // a change is refused whatever it asks for.
    if (selecting_) {
        Debug::LogError("Attempting to select " + (selected ? selected->name() : std::string("null")) +
                            " while already selecting an object.",
                        this);
        return;
    }
    if (selected == currentSelected_.Get()) return;
    selecting_ = true;
    BaseEventData& data = pointer ? *pointer : GetBaseEventData();
    try {
        // The selection switches between the two events: going from A to B, the deselect handler
        // still reads A as selected and the select handler already reads B.
        ExecuteEvents::Execute(currentSelected_.Get(), data, ExecuteEvents::deselectHandler);
        currentSelected_ = selected;
        ExecuteEvents::Execute(currentSelected_.Get(), data, ExecuteEvents::selectHandler);
    } catch (...) {
        // Execute catches only std::exception, so anything else thrown by a handler arrives here;
        // without the reset, every later selection would be refused.
        selecting_ = false;
        throw;
    }
    selecting_ = false;
}

void EventSystem::RaycastAll(PointerEventData& eventData, std::vector<RaycastResult>& raycastResults) {
    raycastResults.clear();
    for (auto* raycaster : BaseRaycaster::allRaycasters()) raycaster->Raycast(eventData, raycastResults);
    // A stable sort keeps hits that compare equal in the order their raycasters added them.
    std::stable_sort(raycastResults.begin(), raycastResults.end(), InFront);
}

bool EventSystem::IsPointerOverGameObject(int pointerId) const {
    auto* module = currentInputModule();
    return module && module->IsPointerOverGameObject(pointerId);
}

void EventSystem::UpdateModules() {
    // Inactive modules are left out, so one that becomes active later is considered only after
    // this has run again.
    modules_.clear();
    for (auto* m : GetComponents<BaseInputModule>())
        if (m->IsActive()) modules_.emplace_back(m);
    // A module switched off stops being the current one (its pointers leave what they were over).
    if (auto* current = currentInputModule_.Get(); current && !current->IsActive()) ChangeEventModule(nullptr);
}

void EventSystem::ChangeEventModule(BaseInputModule* module) {
    if (currentInputModule_.Get() == module) return;
    if (auto* old = currentInputModule_.Get()) old->DeactivateModule();
    if (module) module->ActivateModule();
    // Assigned last, so currentInputModule() still answers the old module while that one shuts
    // down and the new one starts.
    currentInputModule_ = module;
}

void EventSystem::OnEnable() {
    auto& list = Systems().enabled;
    // Dropping this system's old entry along with dead ones keeps it listed once; it then joins at
    // the back, so enabling it does not displace a current system.
    std::erase_if(list, [&](const Ref<EventSystem>& r) { return !r || r.Get() == this; });
    list.emplace_back(this);
    UpdateModules();
}

void EventSystem::OnDisable() {
    if (auto* module = currentInputModule_.Get()) {
        module->DeactivateModule();
        currentInputModule_ = nullptr;
    }
    std::erase_if(Systems().enabled, [&](const Ref<EventSystem>& r) { return !r || r.Get() == this; });
}

void EventSystem::Update() {
    if (current() != this) return;
    // The loop runs over a copy because a module's update may lead to UpdateModules, which
    // rebuilds modules_.
    std::vector<BaseInputModule*> modules;
    for (auto& r : modules_)
        if (auto* m = r.Get(); m && m->IsActive()) modules.push_back(m);
    for (auto* m : modules) m->UpdateModule();

    bool changed = false;
    BaseInputModule* chosen = nullptr;
    // The first supported module that asks to be active wins, so order matters: if both the first
    // and second ask, the first takes over even from a running second.
    for (auto* m : modules)
        if (m->IsModuleSupported() && m->ShouldActivateModule()) {
            chosen = m;
            break;
        }
    if (chosen && currentInputModule_.Get() != chosen) {
        ChangeEventModule(chosen);
        changed = true;
    }
    // When no module asked and none is current, the first supported one serves as the default.
    if (!currentInputModule()) {
        for (auto* m : modules)
            if (m->IsModuleSupported()) {
                ChangeEventModule(m);
                changed = true;
                break;
            }
    }
    // A module that just took over starts processing on the next frame.
    if (!changed)
        if (auto* module = currentInputModule()) module->Process();
}

} // namespace engine::ui
