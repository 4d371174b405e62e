/*
 * Answers an event's questions by asking its event system at the moment of the call, so a handler
 * sees the selection and input module as they are now, not as they were when the event was made.
 * When the reference to the event system yields nothing, the answers are null and selecting does
 * nothing.
 */
#include "engine/ui/EventData.h"

#include "engine/ui/BaseInputModule.h"
#include "engine/ui/BaseRaycaster.h"
#include "engine/ui/EventSystem.h"

namespace engine::ui {

bool RaycastResult::isValid() const { return module.IsAlive() && gameObject.IsAlive(); }

BaseEventData::BaseEventData(EventSystem* eventSystem) : eventSystem_(eventSystem) {}

EventSystem* BaseEventData::eventSystem() const { return eventSystem_.Get(); }

BaseInputModule* BaseEventData::currentInputModule() const {
    auto* es = eventSystem();
    return es ? es->currentInputModule() : nullptr;
}

GameObject* BaseEventData::selectedObject() const {
    auto* es = eventSystem();
    return es ? es->currentSelectedGameObject() : nullptr;
}

void BaseEventData::SetSelectedObject(GameObject* go) {
    if (auto* es = eventSystem()) es->SetSelectedGameObject(go, this);
}

void PointerEventData::SetPointerPress(GameObject* go) {
    // Passing the same object again leaves lastPress_ alone: after A then B, a second B still
    // gives A as the last press.
    if (pointerPress_.Get() == go) return;
    lastPress_ = pointerPress_;
    pointerPress_ = go;
}

render::Camera* PointerEventData::enterEventCamera() const {
    auto* m = pointerCurrentRaycast.module.Get();
    return m ? m->eventCamera() : nullptr;
}

render::Camera* PointerEventData::pressEventCamera() const {
    auto* m = pointerPressRaycast.module.Get();
    return m ? m->eventCamera() : nullptr;
}

} // namespace engine::ui
