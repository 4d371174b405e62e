#pragma once
// A capsule along one local axis: `height` end to end (never less than the diameter), the
// radius scaled by the larger of the two other axes' scale.
#include "engine/physics/Collider.h"

#include <utility>

namespace engine::physics {

class CapsuleCollider : public Collider {
    ENGINE_COMPONENT(CapsuleCollider)
public:
    Vector3 center() const { return center_; }
    void SetCenter(Vector3 value);
    float radius() const { return radius_; }
    // Raises ArgumentOutOfRangeException for a negative or non-finite value.
    void SetRadius(float value);
    float height() const { return height_; }
    void SetHeight(float value);
    // 0 = x, 1 = y, 2 = z; raises ArgumentOutOfRangeException otherwise.
    int direction() const { return direction_; }
    void SetDirection(int value);

    // World centres of the two end spheres (the first on the axis' positive side).
    std::pair<Vector3, Vector3> GetWorldEndPoints() const;
    // The radius after the transform's scale.
    float worldRadius() const;

    ColliderShape shape() const override;
    void Reflect(FieldVisitor& v) override;

private:
    Vector3 center_;
    float radius_ = 0.5f;
    float height_ = 2.0f;
    int direction_ = 1;
};

} // namespace engine::physics
