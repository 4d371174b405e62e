/*
 * Hit-tests a finger against the UI through one reused pointer event and result list. The pointer
 * event is made in Start; if no event system exists by then, every touch test answers false.
 */
#include "game/input/KstOnScreenControl.h"

#include "engine/core/GameObject.h"
#include "engine/input/EnhancedTouch.h"
#include "engine/ui/EventSystem.h"

namespace Orvane::Input {

void KstOnScreenControl::Start() {
    if (auto* eventSystem = engine::ui::EventSystem::current())
        pointerEventData = std::make_unique<engine::ui::PointerEventData>(eventSystem);
}

bool KstOnScreenControl::IsFingerTouchingControl(const engine::input::Finger* finger) {
    auto* eventSystem = engine::ui::EventSystem::current();
    if (!pointerEventData || !finger || !eventSystem) return false;
    pointerEventData->position = finger->screenPosition();
    raycastResults.clear();
    eventSystem->RaycastAll(*pointerEventData, raycastResults);
    for (const auto& result : raycastResults) {
        if (!result.isValid()) continue;
        auto* go = result.gameObject.Get();
        // The first hit that carries an on-screen control decides. With hits label, A, B the label
        // is skipped, A gets true and B false.
        if (go && go->GetComponent<KstOnScreenControl>()) return go == gameObject();
    }
    return false;
}

} // namespace Orvane::Input
