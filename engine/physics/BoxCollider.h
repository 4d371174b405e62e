#pragma once
#include "engine/physics/Collider.h"

namespace engine::physics {

class BoxCollider : public Collider {
    ENGINE_COMPONENT(BoxCollider)
public:
    Vector3 center() const { return center_; }
    void SetCenter(Vector3 value);
    // Full size along the local axes; negative components count by their magnitude.
    Vector3 size() const { return size_; }
    void SetSize(Vector3 value);

    ColliderShape shape() const override;
    void Reflect(FieldVisitor& v) override;

private:
    Vector3 center_;
    Vector3 size_ = Vector3::one;
};

} // namespace engine::physics
