#include "game/ship/ShipStatusBoardVisuals.h"

#include "engine/core/FieldCodecs.h"
#include "engine/core/Transform.h"
#include "engine/ui/RectTransform.h"
#include "game/ship/ShipDamageVisualManager.h"
#include "game/ship/ShipSystem.h"

#include <cmath>

namespace Orvane::Ship {

void ShipStatusBoardVisuals::Start() {
    // The ship's singleton is recorded once the session spawns it, which can come after the
    // board's start; a board without one waits for it.
    shipData = ShipSystem::Instance();
}

void ShipStatusBoardVisuals::FixedUpdate() {
    if (!ShipDamageVisualManager::IsPlayStateActive()) return;
    if (!shipData) shipData = ShipSystem::Instance();
    const ShipSystem* ship = shipData.Get();
    if (!ship) return;
    ShowBars(ship->GetShipHealthPercent(), ship->GetDistanceToDestinationPercent());
}

void ShipStatusBoardVisuals::ShowBars(float healthPercent, double travelFraction) {
    damageLevel.y = 1.0f - healthPercent;
    const auto travel = static_cast<float>(travelFraction);
    distance.y = std::isfinite(travel) ? travel : 0.0f;
    if (auto* mask = damageMask.Get()) mask->transform()->SetLocalScale(damageLevel);
    if (auto* mask = distanceMask.Get()) mask->transform()->SetLocalScale(distance);
}

void ShipStatusBoardVisuals::Reflect(engine::FieldVisitor& v) {
    v("damageLevel", damageLevel);
    v("distance", distance);
    v("damageMask", damageMask);
    v("distanceMask", distanceMask);
}

} // namespace Orvane::Ship
