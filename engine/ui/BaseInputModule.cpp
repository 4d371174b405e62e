/*
 * Shared plumbing for input modules: finding the event system on the same object, picking a move
 * direction, and tracking which objects the pointer is over. Enabling or disabling a module makes
 * the event system update its modules. Pointer tracking lives in the event data passed in:
 * pointerEnter is the current target, and hovered lists the objects entered and not yet left.
 */
#include "engine/ui/BaseInputModule.h"

#include "engine/core/Transform.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/ExecuteEvents.h"

#include <algorithm>
#include <cmath>

namespace engine::ui {

BaseInputModule::BaseInputModule() = default;
BaseInputModule::~BaseInputModule() = default;

const std::vector<UITextEvent>& BaseInputModule::textEvents() const {
    static const std::vector<UITextEvent> none;
    return none;
}

EventSystem* BaseInputModule::eventSystem() const { return GetComponent<EventSystem>(); }

void BaseInputModule::OnEnable() {
    if (auto* es = eventSystem()) es->UpdateModules();
}

void BaseInputModule::OnDisable() {
    if (auto* es = eventSystem()) es->UpdateModules();
}

MoveDirection BaseInputModule::DetermineMoveDirection(float x, float y, float deadZone) {
    // Comparing squares avoids a root. With a dead zone of 0.6, (0.4, 0.3) gives 0.25 < 0.36 and
    // so None; (0.5, 0.5) gives 0.5 and passes, and the tie takes the vertical branch: Up.
    if (Vector2(x, y).sqrMagnitude() < deadZone * deadZone) return MoveDirection::None;
    if (std::fabs(x) > std::fabs(y)) return x > 0 ? MoveDirection::Right : MoveDirection::Left;
    return y > 0 ? MoveDirection::Up : MoveDirection::Down;
}

RaycastResult BaseInputModule::FindFirstRaycast(const std::vector<RaycastResult>& candidates) {
    for (auto& c : candidates)
        if (c.gameObject.IsAlive()) return c;
    return RaycastResult();
}

GameObject* BaseInputModule::FindCommonRoot(GameObject* a, GameObject* b) {
    if (!a || !b) return nullptr;
    for (GameObject* x = a; x; x = x->parentObject())
        for (GameObject* y = b; y; y = y->parentObject())
            if (x == y) return x;
    return nullptr;
}

BaseEventData& BaseInputModule::GetBaseEventData() { return eventSystem()->GetBaseEventData(); }

AxisEventData& BaseInputModule::GetAxisEventData(float x, float y, float moveDeadZone) {
    // One event object is reused, so a reference returned earlier shows the new values after the
    // next call.
    if (!axisEventData_ || axisEventData_->eventSystem() != eventSystem())
        axisEventData_ = std::make_unique<AxisEventData>(eventSystem());
    axisEventData_->Reset();
    axisEventData_->moveVector = Vector2(x, y);
    axisEventData_->moveDir = DetermineMoveDirection(x, y, moveDeadZone);
    return *axisEventData_;
}

void BaseInputModule::HandlePointerExitAndEnter(PointerEventData& data, GameObject* newEnterTarget) {
    // Nothing to enter, or the old target is gone: leave everything.
    if (!newEnterTarget || !data.pointerEnter) {
        // Iterates over a copy, since an exit handler may change hovered.
        auto hovered = data.hovered;
        for (auto& h : hovered) ExecuteEvents::Execute(h.Get(), data, ExecuteEvents::pointerExitHandler);
        data.hovered.clear();
        if (!newEnterTarget) {
            data.pointerEnter = nullptr;
            return;
        }
    }
    if (data.pointerEnter.Get() == newEnterTarget) return;

    // Moving between two siblings exits one and enters the other, while their parent gets neither
    // event. If the old target is gone the root is null, so the new target and all its parents are
    // entered.
    GameObject* commonRoot = FindCommonRoot(data.pointerEnter.Get(), newEnterTarget);
    if (GameObject* old = data.pointerEnter.Get()) {
        for (GameObject* go = old; go && go != commonRoot; go = go->parentObject()) {
            ExecuteEvents::Execute(go, data, ExecuteEvents::pointerExitHandler);
            std::erase_if(data.hovered, [&](const Ref<GameObject>& r) { return !r || r.Get() == go; });
        }
    }
    data.pointerEnter = newEnterTarget;
    for (GameObject* go = newEnterTarget; go && go != commonRoot; go = go->parentObject()) {
        ExecuteEvents::Execute(go, data, ExecuteEvents::pointerEnterHandler);
        data.hovered.emplace_back(go);
    }
}

} // namespace engine::ui
