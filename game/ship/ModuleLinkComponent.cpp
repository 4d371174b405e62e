/*
 * Links a room's door animator to the networked closed switch, and makes the link known to the
 * room's volume so that the volume can drive it.
 */
#include "game/ship/ModuleLinkComponent.h"

#include "engine/core/FieldCodecs.h"
#include "engine/render/animation/Animator.h"
#include "game/ship/EnvironmentManager.h"
#include "game/ship/RoomEnvironmentProcessor.h"

namespace Orvane::Map {

int ModuleLinkComponent::IsClosedHash() {
    static const int hash = engine::render::Animator::StringToHash("IsClosed");
    return hash;
}

void ModuleLinkComponent::SetDoorsClosed(bool value) {
    // The value must be written first, because the handler reads it back from IsClosed.
    IsClosed = value;
    OnIsClosedChanged();
}

void ModuleLinkComponent::OnIsClosedChanged() {
    if (auto* animator = DoorAnimator.Get()) animator->SetBool(IsClosedHash(), IsClosed.Get());
}

void ModuleLinkComponent::Spawned() {
    auto* manager = Interactable::EnvironmentManager::Instance();
    // Without a room, manager or matching volume the link stays unregistered; nothing here
    // retries.
    if (!Room || !manager) return;
    if (RoomEnvironmentProcessor* room = manager->RoomForRoom(Room.Get())) room->RegisterModuleLinkComponent(this);
}

void ModuleLinkComponent::Reflect(engine::FieldVisitor& v) {
    v("Room", Room);
    v("DoorAnimator", DoorAnimator);
}

} // namespace Orvane::Map
