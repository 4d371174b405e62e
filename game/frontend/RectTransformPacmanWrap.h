#pragma once
// A zone whose edges wrap: an object that leaves on one side comes back on the other (fully
// outside first, at the boundary, or with its centre on a torus), optionally mirrored.
#include "engine/core/Behaviour.h"
#include "engine/core/Reflect.h"
#include "engine/core/Ref.h"
#include "engine/math/Rect.h"
#include "engine/math/Vector2.h"

namespace engine::ui {
class RectTransform;
}

namespace Orvane::Frontend {

class RectTransformPacmanWrap : public engine::Behaviour {
    ENGINE_COMPONENT(RectTransformPacmanWrap)

public:
    enum class TriggerMode : std::int32_t { FullyOutside = 0, BoundaryCross = 1, ToroidalCenter = 2 };
    static constexpr float EPSILON = 0.0001f;

    TriggerMode _TriggerMode = TriggerMode::FullyOutside;
    bool _WrapX = true;
    bool _WrapY = true;
    engine::Vector2 _Padding{0, 0};
    bool _SymmetricWrap = false;

    float _LeftBoundary = 0, _RightBoundary = 0, _BottomBoundary = 0, _TopBoundary = 0;
    float horizontalShiftAmount = 0, verticalShiftAmount = 0;
    bool didWrapHorizontally = false, didWrapVertically = false;

    // Moves `target` when it has left the zone; its bounds are taken in the zone's space.
    void TryWrap(engine::ui::RectTransform* target);
    // The shifts for an object with centre `c` and half-extents `e` in the zone's space.
    void ComputeShifts(engine::Vector2 c, engine::Vector2 e);

    void Reflect(engine::FieldVisitor& v) override;

protected:
    void Awake() override;

private:
    float AxisShift(float c, float e, float low, float high) const;
    engine::Ref<engine::ui::RectTransform> _RectTransform;
    engine::Rect _ParentRectangle;
};

} // namespace Orvane::Frontend
