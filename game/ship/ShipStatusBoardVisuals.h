#pragma once
// The two bars of an in-world status board during the Play state: the hull damage and the
// travel progress, shown as the height (local y scale) of two fill rectangles. The travel bar
// is not clamped, so past the destination it overfills; a travel fraction that is not a
// finite number shows an empty bar.
#include "engine/core/Behaviour.h"
#include "engine/core/Ref.h"
#include "engine/math/Vector3.h"

namespace engine::ui {
class RectTransform;
}

namespace Orvane::Ship {

class ShipSystem;

class ShipStatusBoardVisuals : public engine::Behaviour {
    ENGINE_COMPONENT(ShipStatusBoardVisuals)
public:
    // ---- authored
    engine::Vector3 damageLevel{1, 1, 1};
    engine::Vector3 distance{1, 1, 1};
    engine::Ref<engine::ui::RectTransform> damageMask, distanceMask;

    // ---- runtime
    engine::Ref<ShipSystem> shipData;

    // Sets both bars from the hull's health share and the travel fraction.
    void ShowBars(float healthPercent, double travelFraction);

    void Reflect(engine::FieldVisitor& v) override;

protected:
    void Start() override;
    void FixedUpdate() override;
};

} // namespace Orvane::Ship
