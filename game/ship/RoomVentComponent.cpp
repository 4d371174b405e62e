/*
 * Drives the vent switch and its reactions: SetActive stores the state and runs the same handler
 * the networked field is bound to.
 */
#include "game/ship/RoomVentComponent.h"

#include "engine/core/EventListFields.h"
#include "engine/core/FieldCodecs.h"
#include "game/ship/PointForceProcessor.h"

namespace Orvane::Map {

void RoomVentComponent::SetActive(bool value) {
    IsActive = value;
    OnIsActiveChanged();
    // The force volume is switched here, not in the handler, which only raises the event lists.
    if (auto* force = PointForceProcessor.Get()) force->IsActive = value;
}

void RoomVentComponent::OnIsActiveChanged() {
    if (IsActive.Get())
        OnActive.Invoke();
    else
        OnInactive.Invoke();
}

void RoomVentComponent::Reflect(engine::FieldVisitor& v) {
    v("PointForceProcessor", PointForceProcessor);
    v("OnActive", OnActive);
    v("OnInactive", OnInactive);
}

} // namespace Orvane::Map
