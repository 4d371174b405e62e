#pragma once
// A room's vents: a networked switch, the vent's force volume that pushes only while the vents
// run, and the designer's reactions to the switch.
#include "engine/core/EventList.h"
#include "engine/core/Ref.h"
#include "engine/net/NetworkBehaviour.h"
#include "engine/net/Networked.h"

namespace Orvane::Map {

class PointForceProcessor;

class RoomVentComponent : public engine::net::NetworkBehaviour {
    ENGINE_COMPONENT(RoomVentComponent)
public:
    engine::net::Networked<bool> IsActive{this, "IsActive", false, &RoomVentComponent::OnIsActiveChanged};
    engine::Ref<::Orvane::Map::PointForceProcessor> PointForceProcessor;
    engine::EventList<> OnActive;
    engine::EventList<> OnInactive;

    // Writes the switch, reacts at once and switches the force volume with it.
    void SetActive(bool value);

    void Reflect(engine::FieldVisitor& v) override;

private:
    void OnIsActiveChanged();
};

} // namespace Orvane::Map
